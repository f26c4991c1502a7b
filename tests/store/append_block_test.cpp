// Appending many records at once: the file must end up byte for byte as
// one AppendRec per record leaves it, whatever shape the table had.
#include "store_fixture.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;

DbfTable ThreeRows() {
    DbfTable t;
    t.rows = {Row("101", "Аникин"), Row("102", "Борисов", "", "", "", '*'), Row("103", "Васин")};
    return t;
}

// Values of every length up to past their fields, Cyrillic among them.
std::vector<TBaseRec> NewRecords(std::size_t count) {
    std::vector<TBaseRec> recs;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        std::string fio = "Ёлкин " + n;
        for (std::size_t k = 0; k < i % 37; ++k) fio += "Ж";
        recs.push_back(Rec(n + "-" + std::string(i % 13, '7'), fio, "ул. Мира", std::string(i % 8, '1'), n));
    }
    return recs;
}

std::string AppendedOneByOne(const DbfTable& table, const std::vector<TBaseRec>& recs, const testkit::TempDir& dir) {
    const std::string path = dir.File("one_by_one.dbf");
    table.WriteTo(path);
    TBase base;
    base.SetFileName(path);
    EXPECT_EQ(base.Open(), store::stDone);
    for (const auto& rec : recs) base.AppendRec(rec);
    base.Close();
    return testkit::ReadFileBytes(path);
}

TEST_F(StoreTest, BlockAppendLeavesTheBytesOfSingleAppends) {
    DbfTable noEndMark = ThreeRows();
    noEndMark.endMark = false;
    DbfTable trailer = ThreeRows();
    trailer.trailer = "old bytes after the end mark";
    DbfTable sixFields = ThreeRows();
    sixFields.fields.push_back({"NOTE", 8});
    DbfTable empty;
    const struct {
        const char* what;
        const DbfTable& table;
        std::size_t records;
    } cases[] = {
        {"empty table, one record", empty, 1},
        {"three records and a flag", ThreeRows(), 40},
        {"no end mark", noEndMark, 5},
        {"bytes after the end mark", trailer, 2},
        {"a sixth field, blanked", sixFields, 7},
        {"two blocks", ThreeRows(), 13'000},  // 1 MiB holds 12,787 records of 82 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TBaseRec> recs = NewRecords(c.records);
        const std::string expected = AppendedOneByOne(c.table, recs, dir_);
        OpenTable(c.table);
        base_->AppendRecs(recs);
        EXPECT_EQ(FileBytes(), expected);
        EXPECT_EQ(base_->FRecCount(), static_cast<std::int32_t>(c.table.rows.size() + c.records));
        EXPECT_GT(base_->FCurRec(), base_->FRecCount());
        TBaseRec last;
        base_->ReadRec(base_->FRecCount(), last);
        EXPECT_EQ(last.Tel, Padded(recs.back().Tel, 10));
    }
}

// A header that counts far more records than the file holds (here so many
// that the count would leave no room): the block goes right after the last
// whole record, as single appends go, and the count becomes what the file
// then holds.
TEST_F(StoreTest, BlockAppendGoesAfterTheRecordsTheFileHolds) {
    DbfTable t = ThreeRows();
    t.countDelta = INT32_MAX - 3 - 3;  // the header counts INT32_MAX - 3 records
    const std::vector<TBaseRec> recs = NewRecords(3);
    const std::string expected = AppendedOneByOne(t, recs, dir_);
    OpenTable(t);
    base_->AppendRecs(recs);
    EXPECT_EQ(FileBytes(), expected);
    EXPECT_EQ(base_->FRecCount(), 6);

    OpenTable(ThreeRows());
    base_->AppendRecs({});
    EXPECT_EQ(FileBytes(), ThreeRows().Bytes());
}

// A run holds the header lock from its start to its end; until Commit the
// header counts the records it had and the end mark follows them (a table
// that lacked it gets it), and a run that ends without Commit, or abandons
// its records, leaves the file byte for byte as it was, whatever shape the
// table had after its records.
TEST_F(StoreTest, AnAppendRunAddsAllItsRecordsOrNone) {
    DbfTable plain = ThreeRows();
    DbfTable noEndMark = ThreeRows();
    noEndMark.endMark = false;
    DbfTable trailer = ThreeRows();
    trailer.trailer = "old bytes after the end mark";
    for (const DbfTable* table : {&plain, &noEndMark, &trailer}) {
        for (const bool abandon : {false, true}) {
            SCOPED_TRACE(abandon);
            OpenTable(*table);
            const std::string before = FileBytes();
            platform::File other;
            ASSERT_EQ(other.Open(path_), 0);
            {
                TBase::AppendRun run(*base_);
                EXPECT_EQ(run.HeaderCount(), 3);
                EXPECT_EQ(run.WholeRecords(), 3);
                EXPECT_TRUE(other.LockedElsewhere(store::kHeaderLockOffset, 1));
                for (const TBaseRec& rec : NewRecords(20'000)) run.Add(rec);  // two blocks written
                TBase reader;
                reader.SetFileName(path_);
                ASSERT_EQ(reader.Open(), store::stDone);
                EXPECT_EQ(reader.FRecCount(), 3);
                EXPECT_TRUE(reader.EndMarkInPlace());  // where the records the run adds would begin
                if (abandon) {
                    EXPECT_TRUE(run.Abandon());
                    EXPECT_FALSE(other.LockedElsewhere(store::kHeaderLockOffset, 1));
                }
            }
            EXPECT_FALSE(other.LockedElsewhere(store::kHeaderLockOffset, 1));
            EXPECT_EQ(FileBytes(), before);
        }
    }
}

}  // namespace
}  // namespace storetest
