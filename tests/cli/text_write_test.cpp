// Writing the rows of an export and a listing straight from the store's
// bytes: each code page 866 byte as the window shows it, and each cell as
// the cell-by-cell writer of a text table gives it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cli/row_block.h"
#include "cli/store_utf8.h"
#include "cli/text_write.h"
#include "text/cp1251.h"
#include "text/dos_win.h"

namespace {

using cli::RowBlock;
using cli::StoreRows;
using cli::TextFormat;
using Fields = std::array<std::string_view, store::kFieldCount>;

// What the window shows for the bytes: each one through 1251, one at a time.
std::string Shown(std::string_view dos) {
    std::string utf8;
    for (const char c : dos) utf8 += text::Cp1251ToUtf8(DosToWin(std::string(1, c)));
    return utf8;
}

std::string EveryByte() {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    return all;
}

TEST(StoreUtf8Test, EveryCodePage866ByteIsWhatTheWindowShows) {
    for (int b = 0; b < 256; ++b) {
        const std::string dos(1, static_cast<char>(b));
        EXPECT_EQ(cli::FromStore(dos), Shown(dos)) << "byte " << b;
    }
    EXPECT_EQ(cli::FromStore("\xA0\xE0\xF1\x80\x9F\xF0"), "арёАЯЁ");
    // All of them in one value: no byte's form overwrites another's.
    EXPECT_EQ(cli::FromStore(EveryByte()), Shown(EveryByte()));
}

// Five values given in the file's order, placed by store::FieldIndex.
template <typename ByIndex, typename Value>
ByIndex ByField(Value tel, Value fio, Value ul, Value dom, Value kv) {
    ByIndex by{};
    by[store::fiTel] = tel;
    by[store::fiFIO] = fio;
    by[store::fiUl] = ul;
    by[store::fiDom] = dom;
    by[store::fiKv] = kv;
    return by;
}

Fields Rec(std::string_view tel, std::string_view fio, std::string_view ul, std::string_view dom, std::string_view kv) {
    return ByField<Fields>(tel, fio, ul, dom, kv);
}

// The row as the writer of one cell at a time gives it: each value in UTF-8
// with its blanks put back, then quoted as its format wants.
std::string CellByCell(const Fields& fields, const StoreRows::Widths& widths, std::int32_t recNo, TextFormat format,
                       bool trim) {
    std::string row;
    for (std::size_t c = 0; c < store::kFieldCount; ++c) {
        const store::FieldIndex f = store::kFileOrder[c];
        std::string cell = Shown(fields[f]);
        if (!trim && fields[f].size() < widths[f]) cell.append(widths[f] - fields[f].size(), ' ');
        cli::AppendCell(row, cell, format, c == 0);
    }
    cli::AppendCell(row, std::to_string(recNo), format, false);
    cli::EndRow(row, format);
    return row;
}

StoreRows::Widths Widths(std::uint16_t tel, std::uint16_t fio, std::uint16_t ul, std::uint16_t dom, std::uint16_t kv) {
    return ByField<StoreRows::Widths>(tel, fio, ul, dom, kv);
}

TEST(StoreRowsTest, RowsAreWhatTheCellByCellWriterGives) {
    const StoreRows::Widths widths = Widths(8, 16, 12, 4, 3);
    const std::string every = EveryByte();
    const std::string high = every.substr(0x80), low = every.substr(0, 0x30);
    struct Case {
        const char* what;
        Fields fields;
        std::int32_t recNo;
    };
    const std::vector<Case> cases = {
        {"plain values, Cyrillic among them", Rec("2354257", "\x8F\xA5\xE2\xE0\xAE\xA2", "\x8C\xA8\xE0\xA0", "1", "2"),
         1},
        {"a comma", Rec("1", "\x8F\xA5\xE2\xE0\xAE\xA2, \x8F.", "", "", ""), 2},
        {"quotes, doubled", Rec("", "\"\xF0\xAB\xAA\xA8\xAD\" \x9E.", "\"\"", "\"", ""), 3},
        {"a line break and a carriage return", Rec("1\r2", "a\nb", "\r\n", "", ""), 4},
        {"a tab, quoted by neither", Rec("\t", "a\tb", "", "", ""), 5},
        {"full-width and empty values", Rec("12345678", "", "123456789012", "10\xA0", "100"), 6},
        {"values longer than their width", Rec("1234567890", "", "", "12345", ""), 7},
        {"every byte, with the signs of both formats", Rec("", every, high, "", low), 8},
        {"the largest record number", Rec("", "", "", "", ""), 2147483647},
    };
    for (const TextFormat format : {TextFormat::Csv, TextFormat::Tsv}) {
        for (const bool trim : {false, true}) {
            const StoreRows rows(format, widths, trim);
            RowBlock block;
            std::string expected;
            for (const Case& c : cases) {
                RowBlock one;
                rows.Append(c.fields, c.recNo, one);
                const std::string want = CellByCell(c.fields, widths, c.recNo, format, trim);
                EXPECT_EQ(one.Bytes(), want)
                    << c.what << (format == TextFormat::Csv ? ", csv" : ", tsv") << (trim ? ", trimmed" : "");
                rows.Append(c.fields, c.recNo, block);
                expected += want;
            }
            EXPECT_EQ(block.Bytes(), expected);  // one block of rows, grown on the way
        }
    }
}

TEST(StoreRowsTest, CellsAreQuotedWhereTheyMustBe) {
    const StoreRows::Widths widths = Widths(3, 4, 0, 0, 0);
    RowBlock block;
    StoreRows(TextFormat::Csv, widths, false).Append(Rec("1", "\"a\",", "", "", ""), 9, block);
    StoreRows(TextFormat::Tsv, widths, true).Append(Rec("1", "\"a\",", "", "", ""), 9, block);
    EXPECT_EQ(std::string(block.Bytes()), "1  ,\"\"\"a\"\",\",,,,9\r\n1\t\"a\",\t\t\t\t9\n");
}

}  // namespace
