// Reading records: the sequential-read contract, short files, tables
// without an end mark, and reads that must see the file as it is now.
#include "store_fixture.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;

DbfTable ThreeRows() {
    DbfTable t;
    t.rows = {Row("111", "Петров А.А.", "Ленина", "1", "2"), Row("222", "Сидоров", "Мира", "10", ""),
              Row("333", "Юдин", "Кирова", "9", "15", '*')};
    return t;
}

std::vector<TBaseRec> ReadSequentially(TBase& base) {
    std::vector<TBaseRec> recs;
    base.SeekRec(1);
    while (base.FCurRec() <= base.FRecCount()) {
        TBaseRec rec;
        base.ReadNext(rec);
        if (rec.RecNo) recs.push_back(rec);
    }
    return recs;
}

TEST_F(StoreTest, ReadNextAfterOpenDeliversRecordOneWithFieldsAtFullLength) {
    OpenTable(ThreeRows());
    TBaseRec rec;
    base_->ReadNext(rec);
    EXPECT_EQ(rec, (TBaseRec{Padded(Dos("111"), 10), Padded(Dos("Петров А.А."), 30), Padded(Dos("Ленина"), 30),
                             Padded("1", 6), Padded("2", 5), 1}));
    EXPECT_EQ(base_->FCurRec(), 2);
}

struct SequentialCase {
    const char* what;
    std::int32_t countDelta;
    bool endMark;
    std::int32_t delivered;
    std::int32_t countAfter;
};

TEST_F(StoreTest, SequentialReadStopsAtTheCountOrTheEndOfTheFile) {
    const SequentialCase cases[] = {
        {"count matches", 0, true, 3, 3},
        {"no end mark: the last record is still read", 0, false, 3, 3},
        {"header counts one more than the file holds", 1, true, 3, 3},
        {"header counts one more, no end mark", 1, false, 3, 3},
        // The record past the count is read, as a search reads it: the read
        // and the changes after it agree on the records there are.
        {"header counts one less", -1, true, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DbfTable t = ThreeRows();
        t.countDelta = c.countDelta;
        t.endMark = c.endMark;
        OpenTable(t);
        const auto recs = ReadSequentially(*base_);
        ASSERT_EQ(static_cast<std::int32_t>(recs.size()), c.delivered);
        for (std::int32_t i = 0; i < c.delivered; ++i) EXPECT_EQ(recs[i].RecNo, i + 1);
        EXPECT_EQ(recs.back().Kv, Padded(Dos(c.delivered == 3 ? "15" : ""), 5));
        EXPECT_EQ(base_->FRecCount(), c.countAfter);
        EXPECT_EQ(base_->FCurRec(), c.delivered + 1);
    }
}

TEST_F(StoreTest, ReadPastTheFileLeavesRecAndPositionAndLowersTheCount) {
    DbfTable t = ThreeRows();
    t.countDelta = 1;
    OpenTable(t);
    TBaseRec rec = Rec("keep", "me", "", "", "", 77);
    const TBaseRec before = rec;
    base_->ReadRec(4, rec);
    EXPECT_EQ(rec, before);
    EXPECT_EQ(base_->FCurRec(), 4);
    EXPECT_EQ(base_->FRecCount(), 3);
    EXPECT_EQ(FileBytes(), t.Bytes());  // the count in the file stays
}

TEST_F(StoreTest, ReadRecGivesItsNumberAndRecordsFlaggedDeletedReadLikeOthers) {
    OpenTable(ThreeRows());
    TBaseRec rec;
    base_->ReadRec(3, rec);
    EXPECT_EQ(rec.RecNo, 3);
    EXPECT_EQ(rec.FIO, Padded(Dos("Юдин"), 30));
    base_->ReadRec(1, rec);
    EXPECT_EQ(rec.RecNo, 1);
    EXPECT_EQ(base_->FCurRec(), 2);
}

TEST_F(StoreTest, ReadRecBelowOneIsRefusedWithoutTouchingAnything) {
    OpenTable(ThreeRows());
    TBaseRec rec;
    EXPECT_THROW(base_->ReadRec(0, rec), store::ERecordRange);
    EXPECT_THROW(base_->ReadRec(-5, rec), store::ERecordRange);
    EXPECT_EQ(base_->FRecCount(), 3);
    EXPECT_EQ(rec, TBaseRec{});
}

TEST_F(StoreTest, CopiesHandedOutAreIndependentOfLaterReads) {
    OpenTable(ThreeRows());
    TBaseRec first, second;
    base_->ReadNext(first);
    const TBaseRec kept = first;
    base_->ReadNext(second);
    EXPECT_EQ(first, kept);
}

// Nothing read survives into the next operation: a record changed by
// another program between two reads is read as it is now.
TEST_F(StoreTest, ReadsSeeChangesMadeByAnotherProgram) {
    OpenTable(ThreeRows());
    TBaseRec rec;
    base_->ReadRec(2, rec);
    platform::File other;
    ASSERT_EQ(other.Open(path_), 0);
    other.Seek(table_.HeaderLen() + table_.RecLen() * 1 + 1);
    other.Write("999", 3);
    other.Close();
    base_->ReadRec(2, rec);
    EXPECT_EQ(rec.Tel, Padded("999", 10));
    base_->SeekRec(1);
    base_->ReadNext(rec);
    base_->ReadNext(rec);
    EXPECT_EQ(rec.Tel, Padded("999", 10));
}

TEST_F(StoreTest, SequentialReadOfManyRecordsCrossesReadAheadBlocks) {
    DbfTable t;
    for (int i = 1; i <= 7000; ++i)
        t.rows.push_back(Row(std::to_string(i), std::string("F").append(std::to_string(i))));
    t.endMark = false;
    OpenTable(t);
    const auto recs = ReadSequentially(*base_);
    ASSERT_EQ(recs.size(), 7000u);
    for (int i = 0; i < 7000; ++i) {
        ASSERT_EQ(recs[i].Tel, Padded(std::to_string(i + 1), 10));
        ASSERT_EQ(recs[i].FIO, Padded(std::string("F").append(std::to_string(i + 1)), 30));
    }
}

// What info shows of a table whose count is at the edge of 32 bits: the
// place of the end mark after that many records lies past any file.
TEST_F(StoreTest, TheEndMarkOfACountAtTheLargestNumberIsLookedForIn64Bits) {
    for (const std::int32_t count : {INT32_MAX, INT32_MAX - 1}) {
        SCOPED_TRACE(count);
        DbfTable t = ThreeRows();
        t.countDelta = count - 3;
        OpenTable(t);
        EXPECT_EQ(base_->FRecCount(), count);
        EXPECT_FALSE(base_->EndMarkInPlace());
        EXPECT_EQ(base_->WholeRecordsInFile(), 3);
        EXPECT_EQ(base_->Find(TBaseRec{}), 3);
    }
}

}  // namespace
}  // namespace storetest
