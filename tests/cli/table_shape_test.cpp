// Tables other programs leave in shapes of their own, through every command:
// a header that does not fit its file (read, never changed), end marks
// that pad a table to a block (the table ends at the first), and counts at
// the edge of 32 bits.
#include "cli_fixture.h"

#include <algorithm>
#include <filesystem>

namespace clitest {
namespace {

using testkit::DbfTable;

DbfTable TwentyRows() {
    DbfTable t;  // TEL 10, FIO 30, UL 30, DOM 6, KV 5: H 193, L 82, 1834 bytes
    for (int i = 1; i <= 20; ++i) t.rows.push_back(Row(std::to_string(100 + i), "Абонент", "Лесная", "1", ""));
    return t;
}

std::string WithHeaderLen(std::string bytes, unsigned headerLen) {
    bytes[8] = static_cast<char>(headerLen & 0xFF);
    bytes[9] = static_cast<char>(headerLen >> 8);
    return bytes;
}

std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class TableShapeTest : public CliTableTest {
protected:
    std::string table_ = dir_.File("phones.dbf");
};

// The table of 20 records whose header length says 65535: an append once
// went to offset 65536 and left the 20 records unreachable.
TEST_F(TableShapeTest, ChangeCommandsRefuseATableWhoseHeaderIsLongerThanTheFile) {
    const std::string bytes = WithHeaderLen(TwentyRows().Bytes(), 65535);
    Write("phones.dbf", bytes);
    Write("rows.csv", "555,Новый,Лесная,2,3\r\n");
    const std::vector<std::vector<std::string>> changes = {
        {"append", table_, "555", "Новый", "Лесная", "2", "3"},
        {"update", table_, "1", "555", "Новый", "Лесная", "2", "3"},
        {"delete", table_, "1"},
        {"delete", table_, "1", "--expect", "101", "Абонент", "Лесная", "1", ""},
        {"import", table_, dir_.File("rows.csv")},
    };
    for (const auto& args : changes) {
        SCOPED_TRACE(args[0] + " " + std::to_string(args.size()));
        const auto r = RunCli(args);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_TRUE(Has(r.err, "таблицу \"" + table_ +
                                   "\" можно только читать: длина заголовка 65535 больше длины "
                                   "всего файла (1834)"))
            << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Bytes(table_), bytes);
    }

    auto r = RunCli({"check", table_, "--repair"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.out, "смещение 8: длина заголовка 65535 больше всего файла (1834 байта)\n")) << r.out;
    EXPECT_FALSE(std::filesystem::exists(table_ + ".bak"));
    EXPECT_EQ(Bytes(table_), bytes);

    r = RunCli({"find", table_, "--count"});  // reading goes on as before
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0\n");
}

TEST_F(TableShapeTest, ADescriptorCutByTheHeaderLengthIsFoundAndTheTableNotChanged) {
    DbfTable t = TwentyRows();
    t.fields.push_back({"EXTRA", 4});
    t.headerLenDelta = -32;  // H = 193 for six descriptors
    t.WriteTo(table_);
    const std::string bytes = t.Bytes();
    auto r = RunCli({"append", table_, "555", "Новый", "", "", ""});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Has(r.err, "длина заголовка 193 не сходится с описаниями полей")) << r.err;
    r = RunCli({"check", table_});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.out, "смещение 192: длина заголовка 193 не сходится с описаниями полей")) << r.out;
    EXPECT_EQ(Bytes(table_), bytes);
    EXPECT_EQ(RunCli({"find", table_, "--count"}).out, "20\n");
}

// DOS tools pad a table with end marks to a whole block.
TEST_F(TableShapeTest, EndMarksPaddingATableEndItAtTheFirst) {
    DbfTable t = TwentyRows();
    t.trailer = std::string(2048 - t.Bytes().size(), '\x1A');
    t.WriteTo(table_);
    const std::string padded = t.Bytes();
    ASSERT_EQ(padded.size(), 2048u);

    auto r = RunCli({"find", table_, "--count"});
    EXPECT_EQ(r.out, "20\n") << r.err;
    r = RunCli({"export", table_});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out), 21u) << "the column names and 20 rows";
    r = RunCli({"info", table_});
    EXPECT_TRUE(Has(r.out, "Целых записей в файле: 20\n")) << r.out;

    r = RunCli({"check", table_});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "смещение 1834: после метки конца ещё 214 байт\nЗамечаний: 1.\n");

    r = RunCli({"check", table_, "--repair"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "Отрезано байт после метки конца: 214.\n")) << r.out;
    EXPECT_FALSE(Has(r.out, "Число записей в заголовке")) << r.out;
    EXPECT_TRUE(Has(r.out, "После исправления:\nТаблица в порядке: записей 20.\n")) << r.out;
    EXPECT_EQ(Bytes(table_), TwentyRows().Bytes());
    EXPECT_EQ(Bytes(table_ + ".bak"), padded);
}

TEST_F(TableShapeTest, InfoOnACountAtTheLargest32BitNumber) {
    DbfTable t = TwentyRows();
    t.countDelta = INT32_MAX - 20;
    t.WriteTo(table_);
    const auto r = RunCli({"info", table_});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Записей по заголовку: 2147483647\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "Метка конца: нет\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "Целых записей в файле: 20\n")) << r.out;
}

}  // namespace
}  // namespace clitest
