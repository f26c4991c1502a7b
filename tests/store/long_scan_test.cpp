// Tables long enough to be read by several threads, each a run of records:
// the found list must be what one thread reading in file order gives, with
// every shape of table end and every kind of criteria.
#include "store_fixture.h"
#include "threads_pinned.h"

namespace storetest {
namespace {

using store::TBaseRec;
using testkit::DbfTable;

constexpr int kRecords = 150000;  // past the length from which a search uses several threads

DbfTable Long(bool endMark) {
    DbfTable t;
    t.endMark = endMark;
    t.rows.reserve(kRecords);
    for (int i = 1; i <= kRecords; ++i)
        t.rows.push_back(Row(std::to_string(i),
                             i % 1000 == 0 ? "Петров"
                             : i % 7       ? "Иванов"
                                           : "Сидоров",
                             i % 3 ? "Ленина" : "Мира", std::to_string(i % 40), "", i % 11 ? ' ' : '*'));
    return t;
}

class LongScanTest : public StoreTest {
protected:
    // What a run of ReadNext gives: every record in file order, tested one by one.
    std::vector<TBaseRec> ReadInOrder(const std::string& fio, const std::string& ul) {
        std::vector<TBaseRec> found;
        TBaseRec rec;
        base_->SeekRec(1);
        for (std::int32_t n = 1; n <= base_->FRecCount(); ++n) {
            base_->ReadNext(rec);
            if (rec.FIO.compare(0, fio.size(), fio) == 0 && rec.Ul.compare(0, ul.size(), ul) == 0) found.push_back(rec);
        }
        return found;
    }

    // Surname and street criteria that find every record, many, a few and none.
    struct Criterion {
        const char* what;
        std::string fio, ul;
    };
    static std::vector<Criterion> Criteria() {
        return {
            {"every record", "", ""},    {"one in a thousand", Dos("Петров"), ""},
            {"most", Dos("Иванов"), ""}, {"two criteria", Dos("Сидоров"), Dos("Мира")},
            {"none", Dos("Яшин"), ""},
        };
    }

    std::vector<TBaseRec> Found() const {
        std::vector<TBaseRec> found(static_cast<std::size_t>(base_->FoundCount()));
        for (std::int32_t i = 1; i <= base_->FoundCount(); ++i) base_->GetFound(i, found[i - 1]);
        return found;
    }
};

TEST_F(LongScanTest, EveryRunOfRecordsLandsInFileOrder) {
    for (bool endMark : {true, false}) {
        SCOPED_TRACE(endMark ? "with the end mark" : "without the end mark: the last record one byte short");
        OpenTable(Long(endMark));
        for (const auto& c : Criteria()) {
            SCOPED_TRACE(c.what);
            TBaseRec criteria;
            criteria.FIO = c.fio;
            criteria.Ul = c.ul;
            const std::int32_t count = base_->Find(criteria);
            const auto found = Found();
            const auto expected = ReadInOrder(c.fio, c.ul);
            EXPECT_EQ(count, static_cast<std::int32_t>(expected.size()));
            EXPECT_TRUE(found == expected);  // not EXPECT_EQ: a mismatch would print 150,000 records
            EXPECT_EQ(base_->Count(criteria), count);
        }
        // 1, any, 3: ten phones of three digits, a hundred of four, a thousand of five, 5,000 of six.
        EXPECT_EQ(base_->FindExt(Rec("1?3")), 10 + 100 + 1000 + 5000);
    }
}

// A count of a long table is the number of records a reading in file order
// finds, on every core and on one.
TEST_F(LongScanTest, ACountOnEveryCoreIsTheCountOfOneReadingInOrder) {
    for (bool endMark : {true, false}) {
        SCOPED_TRACE(endMark ? "with the end mark" : "without the end mark: the last record one byte short");
        OpenTable(Long(endMark));
        for (const auto& c : Criteria()) {
            SCOPED_TRACE(c.what);
            TBaseRec criteria;
            criteria.FIO = c.fio;
            criteria.Ul = c.ul;
            const auto expected = static_cast<std::int32_t>(ReadInOrder(c.fio, c.ul).size());
            EXPECT_EQ(base_->Count(criteria), expected);
            if (!OneCoreCanBePinned()) continue;
            PinnedToCores pinned;
            EXPECT_EQ(base_->Count(criteria), expected);
        }
        EXPECT_EQ(base_->CountExt(Rec("1?3")), 10 + 100 + 1000 + 5000);
        EXPECT_EQ(base_->CountExt(Rec("14999?")), 1 + 10);  // 14999 and a blank, 149990 to 149999
    }
}

}  // namespace
}  // namespace storetest
