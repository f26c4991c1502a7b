// A header that counts one record fewer than the file holds whole (an
// append killed before it wrote the count leaves it so, as may another
// dBase tool): every operation takes the whole records, as the searches do,
// so none overwrites or cuts the record past the count.
#include "store/table_check.h"
#include "store_fixture.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;

TEST_F(StoreTest, ACountOneShortIsTakenAsTheWholeRecordsByEveryOperation) {
    const TBaseRec fifth = Rec("105", "Дьяков", "", "", "", 5);
    const struct {
        const char* what;
        std::function<void(TBase&)> run;
    } cases[] = {
        {"nothing", [](TBase&) {}},
        {"update the record past the count", [](TBase& b) { b.UpdateRec(Rec("777", "Новиков", "", "", "", 5)); }},
        {"update it through a found entry",
         [&](TBase& b) { b.UpdateRec(Rec("777", "Новиков", "", "", "", 5), fifth); }},
        {"update another record", [](TBase& b) { b.UpdateRec(Rec("777", "Новиков", "", "", "", 2)); }},
        {"append", [](TBase& b) { b.AppendRec(Rec("200", "Жуков", "Лесная", "3", "4")); }},
        {"append a block",
         [](TBase& b) {
             b.AppendRecs(std::vector<TBaseRec>{Rec("201", "Зуев"), Rec("202", "Ильин")});
         }},
        {"delete a middle record", [](TBase& b) { b.DeleteRec(2); }},
        {"delete through a found entry", [](TBase& b) { b.DeleteRec(Rec("102", "Борисов", "", "", "", 2)); }},
        {"delete the record past the count", [](TBase& b) { b.DeleteRec(5); }},
        {"load the record past the count", [](TBase& b) { EXPECT_EQ(b.LoadOne(5), 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTable(FiveRows());
        c.run(*base_);
        const std::string sound = FileBytes();
        const std::int32_t soundCount = base_->FRecCount();

        testkit::DbfTable behind = FiveRows();
        behind.countDelta = -1;
        OpenTable(behind);
        EXPECT_EQ(base_->FRecCount(), 5);
        TBaseRec last;
        base_->ReadRec(5, last);
        EXPECT_EQ(last.RecNo, 5);
        EXPECT_EQ(last.Tel, Padded("105", 10));
        c.run(*base_);
        EXPECT_EQ(base_->FRecCount(), soundCount);
        if (std::string(c.what) != "nothing" && std::string(c.what) != "load the record past the count")
            EXPECT_EQ(FileBytes(), sound);  // the count written too
        else
            EXPECT_EQ(FileBytes(), behind.Bytes());  // a read writes nothing
    }
}

TEST_F(StoreTest, ACheckFindsTheCountOneShortAndTheMendSetsIt) {
    testkit::DbfTable behind = FiveRows();
    behind.countDelta = -1;
    OpenTable(behind);
    store::TableCheck check;
    ASSERT_EQ(store::CheckTable(path_, check), store::CheckStatus::Done);
    EXPECT_FALSE(check.Sound());
    EXPECT_TRUE(check.Mendable());
    EXPECT_EQ(check.wholeRecords, 5);
    const store::MendResult mend = base_->Mend();
    EXPECT_EQ(mend.oldCount, 4);
    EXPECT_EQ(mend.newCount, 5);
    EXPECT_EQ(FileBytes(), FiveRows().Bytes());
}

}  // namespace
}  // namespace storetest
