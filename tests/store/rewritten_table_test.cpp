// Another program writes a table of another layout into the file the store
// holds open (the same file, as `cat new.dbf > book.dbf` does): every change
// is refused as for a replaced table, and nothing is written.
#include "store_fixture.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;

testkit::DbfTable OtherLayout() {
    testkit::DbfTable t;
    t.fields = {{"TEL", 12}, {"FIO", 40}, {"UL", 30}, {"DOM", 6}, {"KV", 5}};
    t.rows = {{{"1234567890AB", "Long surname of forty letters ..........", "Street", "12", "3"}},
              {{"999", "Second", "", "", ""}}};
    return t;
}

TEST_F(StoreTest, AChangeOfATableRewrittenWithAnotherLayoutIsRefusedAndWritesNothing) {
    const TBaseRec second = Rec("102", "Борисов", "", "", "", 2);
    const struct {
        const char* what;
        std::function<void(TBase&)> run;
    } cases[] = {
        {"update", [](TBase& b) { b.UpdateRec(Rec("777", "Новиков", "", "", "", 2)); }},
        {"update through a found entry", [&](TBase& b) { b.UpdateRec(Rec("777", "Новиков", "", "", "", 2), second); }},
        {"write at the current record", [](TBase& b) { b.SeekRec(1), b.WriteRec(Rec("777", "Новиков")); }},
        {"delete", [](TBase& b) { b.DeleteRec(1); }},
        {"delete through a found entry", [&](TBase& b) { b.DeleteRec(second); }},
        {"append", [](TBase& b) { b.AppendRec(Rec("200", "Жуков")); }},
        {"append a block", [](TBase& b) { b.AppendRecs(std::vector<TBaseRec>{Rec("201", "Зуев")}); }},
        {"an import's run", [](TBase& b) { TBase::AppendRun run(b); }},
        {"mend", [](TBase& b) { b.Mend(); }},
    };
    const testkit::DbfTable other = OtherLayout();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTable(FiveRows());
        other.WriteTo(path_);  // in place: the same file
        EXPECT_THROW(c.run(*base_), store::ETableReplaced);
        EXPECT_EQ(FileBytes(), other.Bytes());
    }
}

TEST_F(StoreTest, TheSameLayoutWrittenAgainIsChangedAsAlways) {
    OpenTable(FiveRows());
    testkit::DbfTable same = FiveRows();
    same.rows.pop_back();
    same.WriteTo(path_);
    base_->AppendRec(Rec("200", "Жуков"));
    same.rows.push_back(Row("200", "Жуков"));
    EXPECT_EQ(FileBytes(), same.Bytes());
}

}  // namespace
}  // namespace storetest
