// Reading fields without whole entries: one field of every record to the
// end, checked against a run of ReadNext over the same table, and a found
// entry's fields in place, checked against GetFound.
#include <array>
#include <thread>

#include "store_fixture.h"

namespace storetest {
namespace {

using store::SortDir;
using store::TBase;
using store::TBaseRec;

struct FieldRun {
    std::vector<std::string> streets;
    std::int32_t curRec = 0;
    std::int32_t recCount = 0;
};

// What a ReadNext loop from record `from` to the end reads and leaves.
FieldRun ByReadNext(TBase& base, std::int32_t from) {
    FieldRun run;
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

FieldRun ByFieldRead(TBase& base, std::int32_t from) {
    FieldRun run;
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
        const FieldRun expected = ByReadNext(*base_, c.from);
        OpenTable(c.table);
        const FieldRun got = ByFieldRead(*base_, c.from);
        EXPECT_EQ(got.streets, expected.streets);
        EXPECT_EQ(got.curRec, expected.curRec);
        EXPECT_EQ(got.recCount, expected.recCount);
        // The store reads on from there as after a ReadNext loop.
        TBaseRec rec;
        EXPECT_NO_THROW(base_->ReadRec(1, rec));
    }
}

// The read in runs, its runs' values joined in run order, with the runs it
// made and the progress it told last.
struct RunsRead {
    FieldRun run;
    unsigned made = 0;
    unsigned counted = 0;
    std::int64_t lastProgress = 0;
    bool progressFell = false;
};

RunsRead ByRuns(TBase& base, std::int32_t from) {
    RunsRead read;
    std::vector<std::vector<std::string>> runs;
    base.SeekRec(from);
    read.counted = base.ReadFieldToEndInRuns(
        store::fiUl,
        [&](unsigned count) {
            read.made = count;
            runs.resize(count);
        },
        [&](unsigned run, std::string_view street) { runs.at(run).emplace_back(street); },
        [&](std::int64_t records) {
            read.progressFell = read.progressFell || records < read.lastProgress;
            read.lastProgress = records;
        });
    for (unsigned r = 0; r < read.counted; ++r)
        read.run.streets.insert(read.run.streets.end(), runs[r].begin(), runs[r].end());
    read.run.curRec = base.FCurRec();
    read.run.recCount = base.FRecCount();
    return read;
}

TEST_F(StoreTest, ReadingOneFieldInRunsReadsAndLeavesWhatReadNextWould) {
    testkit::DbfTable longTable;
    for (int i = 0; i < 140000; ++i)
        longTable.rows.push_back(Row(std::to_string(i), "Ф", "Улица " + std::to_string(i * 7919 % 100003)));
    testkit::DbfTable countsMore = longTable;
    countsMore.countDelta = 5000;
    testkit::DbfTable cut = longTable;
    cut.endMark = false;
    cut.trailer = std::string(20, 'x');  // part of one more record
    const bool cores = std::thread::hardware_concurrency() > 1;
    const struct {
        const char* what;
        const testkit::DbfTable& table;
        std::int32_t from;
        bool inRuns;
    } cases[] = {
        {"a long table", longTable, 1, cores},
        {"from the 7001st", longTable, 7001, cores},
        {"the header counts 5000 more", countsMore, 1, cores},
        {"a cut record after the last", cut, 1, cores},
        {"too short what is left of it", longTable, 130000, false},
        {"five records", FiveRows(), 1, false},
        {"past the last", FiveRows(), 6, false},
        {"no records", testkit::DbfTable{}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTable(c.table);
        const FieldRun expected = ByReadNext(*base_, c.from);
        OpenTable(c.table);
        const RunsRead got = ByRuns(*base_, c.from);
        EXPECT_EQ(got.run.streets, expected.streets);
        EXPECT_EQ(got.run.curRec, expected.curRec);
        EXPECT_EQ(got.run.recCount, expected.recCount);
        EXPECT_EQ(got.made > 1, c.inRuns);
        EXPECT_EQ(got.counted, got.made);
        EXPECT_EQ(got.lastProgress, static_cast<std::int64_t>(expected.streets.size()));
        EXPECT_FALSE(got.progressFell);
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
            // The list keeps a field without its closing blanks; filled with
            // them to the field's length it is the copy's value.
            const auto whole = [&](store::FieldIndex f) {
                std::string value(fields[f]);
                EXPECT_TRUE(value.empty() || value.back() != ' ') << value;
                if (i >= 1 && i <= 5) value.resize(base_->FoundFieldLen(f), ' ');
                return value;
            };
            EXPECT_EQ(whole(store::fiTel), copy.Tel);
            EXPECT_EQ(whole(store::fiFIO), copy.FIO);
            EXPECT_EQ(whole(store::fiUl), copy.Ul);
            EXPECT_EQ(whole(store::fiDom), copy.Dom);
            EXPECT_EQ(whole(store::fiKv), copy.Kv);
        }
    }
    SortDir = -1;
}

}  // namespace
}  // namespace storetest
