// Reading fields without whole entries: one field of every record to the
// end, checked against a run of ReadNext over the same table, and a found
// entry's fields in place, checked against GetFound.
#include <array>

#include "store_fixture.h"

namespace storetest {
namespace {

using store::SortDir;
using store::TBase;
using store::TBaseRec;

struct TRun {
    std::vector<std::string> streets;
    std::int32_t curRec = 0;
    std::int32_t recCount = 0;
};

// What a ReadNext loop from record `from` to the end reads and leaves.
TRun ByReadNext(TBase& base, std::int32_t from) {
    TRun run;
    base.SeekRec(from);
    TBaseRec rec;
    while (base.FCurRec() <= base.FRecCount()) {
        const std::int32_t before = base.FCurRec();
        base.ReadNext(rec);
        if (base.FCurRec() == before) continue;  // the end of a short file lowered the count
        run.streets.push_back(rec.Ul);
    }
    run.curRec = base.FCurRec();
    run.recCount = base.FRecCount();
    return run;
}

TRun ByFieldRead(TBase& base, std::int32_t from) {
    TRun run;
    base.SeekRec(from);
    base.ReadFieldToEnd(store::fiUl, [&](std::string_view street) { run.streets.emplace_back(street); });
    run.curRec = base.FCurRec();
    run.recCount = base.FRecCount();
    return run;
}

TEST_F(StoreTest, ReadingOneFieldToTheEndReadsAndLeavesWhatReadNextWould) {
    testkit::DbfTable many;
    for (int i = 0; i < 30000; ++i) many.rows.push_back(Row(std::to_string(i), "Ф", "Улица " + std::to_string(i % 97)));
    testkit::DbfTable countsMore = FiveRows();
    countsMore.countDelta = 3;
    testkit::DbfTable cut = FiveRows();
    cut.endMark = false;
    cut.trailer = std::string(20, 'x');  // part of a sixth record
    const struct {
        const char* what;
        const testkit::DbfTable& table;
        std::int32_t from;
    } cases[] = {
        {"five records, one flagged", FiveRows(), 1},
        {"from the third", FiveRows(), 3},
        {"no end mark", FiveRows(false), 1},
        {"the header counts three more", countsMore, 1},
        {"a cut record after the last", cut, 1},
        {"several blocks", many, 1},
        {"past the last", FiveRows(), 6},
        {"no records", testkit::DbfTable{}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTable(c.table);
        const TRun expected = ByReadNext(*base_, c.from);
        OpenTable(c.table);
        const TRun got = ByFieldRead(*base_, c.from);
        EXPECT_EQ(got.streets, expected.streets);
        EXPECT_EQ(got.curRec, expected.curRec);
        EXPECT_EQ(got.recCount, expected.recCount);
        // The store reads on from there as after a ReadNext loop.
        TBaseRec rec;
        EXPECT_NO_THROW(base_->ReadRec(1, rec));
    }
}

TEST_F(StoreTest, AFoundEntrysFieldsInPlaceAreThoseGetFoundCopies) {
    OpenTable(FiveRows());
    ASSERT_EQ(base_->Find(TBaseRec{}), 5);
    for (const int order : {3, int{store::skFIO}, int{store::skTel}}) {
        SortDir = 1;
        base_->SortFound(static_cast<std::uint8_t>(order));
        for (std::int32_t i = 0; i <= 6; ++i) {
            SCOPED_TRACE(i);
            TBaseRec copy;
            base_->GetFound(i, copy);
            std::array<std::string_view, 5> fields;
            base_->GetFoundFields(i, fields);
            base_->PrefetchFound(i);  // a hint, harmless anywhere
            EXPECT_EQ(fields[store::fiTel], copy.Tel);
            EXPECT_EQ(fields[store::fiFIO], copy.FIO);
            EXPECT_EQ(fields[store::fiUl], copy.Ul);
            EXPECT_EQ(fields[store::fiDom], copy.Dom);
            EXPECT_EQ(fields[store::fiKv], copy.Kv);
        }
    }
    SortDir = -1;
}

}  // namespace
}  // namespace storetest
