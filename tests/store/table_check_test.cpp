// The check of every record: which bytes are phone-book text, and on a
// table long enough to be checked in several runs, the findings one thread
// reading in file order lists (the first ones of each kind, the rest
// counted), whatever the cores the process may use.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "store/base.h"
#include "store/table_check.h"
#include "testkit/dbf_writer.h"
#include "testkit/temp_dir.h"
#include "threads_pinned.h"

namespace store {
// A finding as its fields, where a test tells what it got.
void PrintTo(const Finding& f, std::ostream* os) {
    *os << "{kind " << static_cast<int>(f.kind) << ", offset " << f.offset << ", " << f.a << ", " << f.b << ", " << f.c
        << "}";
}
}  // namespace store

namespace storetest {
namespace {

using store::Finding;
using store::FindingKind;
using testkit::DbfRow;
using testkit::DbfTable;

constexpr std::int64_t kH = 193, kL = 82;  // the default five fields
constexpr std::size_t kFieldLen[] = {10, 30, 30, 6, 5};
constexpr std::size_t kFieldAt[] = {1, 11, 41, 71, 77};  // in the record, flag at 0
constexpr store::FieldIndex kField[] = {store::fiTel, store::fiFIO, store::fiUl, store::fiDom, store::fiKv};

std::int64_t OffsetOf(std::int64_t recNo) { return kH + (recNo - 1) * kL; }

// Printable ASCII, А-Я а-п and р-я Ё ё of code page 866.
bool Text(unsigned b) { return (b >= 0x20 && b <= 0x7E) || (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1); }

// The value of a field holding `byte` at `at` among Latin letters.
std::string With(std::size_t len, std::size_t at, char byte) {
    std::string value(len, 'A');
    value[at] = byte;
    return value;
}

DbfRow RowWith(std::size_t field, std::size_t at, char byte) {
    DbfRow row;
    for (std::size_t f = 0; f < 5; ++f) row.values.push_back(f == field ? With(kFieldLen[f], at, byte) : "AAA");
    return row;
}

// The findings a check lists of the given ones, each kind's first `limit`,
// and how many it leaves unlisted.
struct Listed {
    std::vector<Finding> findings;
    std::array<std::int64_t, store::kFindingKinds> unlisted{};
};
Listed ListOf(const std::vector<Finding>& all, std::size_t limit) {
    Listed listed;
    std::map<FindingKind, std::size_t> seen;
    for (const Finding& f : all) {
        if (seen[f.kind]++ < limit)
            listed.findings.push_back(f);
        else
            ++listed.unlisted[static_cast<std::size_t>(f.kind)];
    }
    return listed;
}

class TableCheckTest : public ::testing::Test {
protected:
    store::TableCheck Check(const DbfTable& table, std::size_t limit) {
        table.WriteTo(path_);
        store::TableCheck check;
        EXPECT_EQ(store::CheckTable(path_, check, limit), store::CheckStatus::Done);
        return check;
    }

    testkit::TempDir dir_;
    std::string path_ = dir_.File("phones.dbf");
};

// Each byte value at each place of a word the check reads eight bytes at a
// time, and in the bytes after the last whole word, in every field.
TEST_F(TableCheckTest, EveryByteValueIsTextOrForeignWhereverItStands) {
    const struct {
        std::size_t field, at;
    } places[] = {{0, 0}, {0, 1}, {0, 2},  {0, 3},  {0, 4}, {0, 5}, {0, 6}, {0, 7},
                  {0, 9}, {1, 0}, {1, 29}, {2, 17}, {3, 5}, {4, 3}, {4, 4}};
    DbfTable table;
    std::vector<Finding> expected;
    for (unsigned b = 0; b < 256; ++b) {
        for (const auto& p : places) {
            table.rows.push_back(RowWith(p.field, p.at, static_cast<char>(b)));
            const auto recNo = static_cast<std::int64_t>(table.rows.size());
            if (!Text(b))
                expected.push_back({FindingKind::ForeignByte,
                                    OffsetOf(recNo) + static_cast<std::int64_t>(kFieldAt[p.field] + p.at), recNo, b,
                                    static_cast<std::int64_t>(kField[p.field])});
        }
    }
    const auto check = Check(table, 1'000'000);
    EXPECT_EQ(check.findings, expected);
}

// Past the length from which the records are checked on several threads.
constexpr int kRecords = 150'000;

// Every 997th record deleted, every 1,301st with an odd flag, every 577th
// with a foreign byte in a field and place of its own and one more in its
// last field, which must not be the one told unless it comes first.
struct LongTable {
    DbfTable table;
    std::vector<Finding> findings;  // all of them, in file order
};
LongTable Long(bool endMark, std::int32_t countDelta) {
    const char foreign[] = {'\x00', '\x1F', '\x7F', '\xB0', '\xDF', '\xF2', '\xFF'};
    LongTable t;
    t.table.endMark = endMark;
    t.table.countDelta = countDelta;
    if (countDelta != 0) t.findings.push_back({FindingKind::CountDiffers, 4, kRecords + countDelta, kRecords});
    t.table.rows.reserve(kRecords);
    for (int i = 1; i <= kRecords; ++i) {
        DbfRow row{{std::to_string(i), "Ivanov I.I.", "Lenina", std::to_string(i % 40), "12"}};
        const std::int64_t at = OffsetOf(i);
        if (i % 997 == 0) {
            row.flag = '*';
            t.findings.push_back({FindingKind::MarkedDeleted, at, i});
        } else if (i % 1301 == 0) {
            row.flag = '#';
            t.findings.push_back({FindingKind::OddFlag, at, i, '#'});
        }
        if (i % 577 == 0) {
            const std::size_t k = static_cast<std::size_t>(i / 577);
            const std::size_t field = k % 5, place = k % kFieldLen[field];
            const char byte = foreign[k % std::size(foreign)];
            row.values[field] = With(kFieldLen[field], place, byte);
            if (field != 4) row.values[4] = With(5, 4, '\x01');
            t.findings.push_back({FindingKind::ForeignByte, at + static_cast<std::int64_t>(kFieldAt[field] + place), i,
                                  static_cast<unsigned char>(byte), static_cast<std::int64_t>(kField[field])});
        }
        t.table.rows.push_back(std::move(row));
    }
    if (!endMark) t.findings.push_back({FindingKind::NoEndMark, OffsetOf(kRecords + 1), -1});
    return t;
}

TEST_F(TableCheckTest, ALongTableListsTheFindingsOfOneReadingInFileOrder) {
    const struct {
        const char* what;
        bool endMark;
        std::int32_t countDelta;
        std::size_t limit;
    } cases[] = {
        {"sound end, the first 20 of each kind", true, 0, 20},
        {"no end mark, count one more", false, 1, 20},
        {"count one less, every finding listed", true, -1, 1'000'000},
        {"one of each kind", true, 0, 1},
        {"none listed, all counted", true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LongTable t = Long(c.endMark, c.countDelta);
        const Listed expected = ListOf(t.findings, c.limit);
        const auto onEveryCore = Check(t.table, c.limit);
        EXPECT_EQ(onEveryCore.wholeRecords, kRecords);
        EXPECT_EQ(onEveryCore.findings, expected.findings);
        EXPECT_EQ(onEveryCore.unlisted, expected.unlisted);
        if (!OneCoreCanBePinned()) continue;
        PinnedToCores pinned;
        store::TableCheck onOneCore;
        EXPECT_EQ(store::CheckTable(path_, onOneCore, c.limit), store::CheckStatus::Done);
        EXPECT_EQ(onOneCore.findings, expected.findings);
        EXPECT_EQ(onOneCore.unlisted, expected.unlisted);
    }
}

}  // namespace
}  // namespace storetest
