// A table opened for reading only (OpenToRead), as a file the user may not
// write must be: it is read and searched as any other, and every change is
// refused before a byte is locked or written.
#include <functional>

#include "store_fixture.h"
#include "testkit/read_only_file.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;

// Runs each changing call of `TBase` from one table against a single store opened by `OpenToRead`,
// expecting `ETableReadOnly` and an untouched file. Since the store is shared by the whole loop, a
// refusal must also leave it fit for the next call. The other tests go through the mode itself:
// falling back to it after `Open` fails on a protected file, and leaving it by closing and opening
// for writing.
struct Change {
    const char* what;
    std::function<void(TBase&)> run;
};

const Change kChanges[] = {
    {"WriteRec",
     [](TBase& b) {
         // `WriteRec` writes at the current position, so one is set first; seeking is no change
         // and must not throw.
         b.SeekRec(1);
         b.WriteRec(Rec("999", "Новый"));
     }},
    {"UpdateRec", [](TBase& b) { b.UpdateRec(Rec("999", "Новый", "", "", "", 1)); }},
    {"UpdateRec through an entry",
     [](TBase& b) { b.UpdateRec(Rec("999", "Новый", "", "", "", 1), Rec("101", "Аникин", "", "", "", 1)); }},
    {"AppendRec", [](TBase& b) { b.AppendRec(Rec("999", "Новый")); }},
    {"AppendRecs",
     [](TBase& b) {
         const TBaseRec recs[] = {Rec("998"), Rec("999")};
         b.AppendRecs(recs);
     }},
    {"AppendRun", [](TBase& b) { TBase::AppendRun run(b); }},
    {"DeleteRec", [](TBase& b) { b.DeleteRec(1); }},
    {"DeleteRec through an entry", [](TBase& b) { b.DeleteRec(Rec("101", "Аникин", "", "", "", 1)); }},
    {"Mend", [](TBase& b) { b.Mend(); }},
    {"MarkCodePage866", [](TBase& b) { b.MarkCodePage866(); }},
    {"LockChanges", [](TBase& b) { b.LockChanges(); }},
};

class ReadOnlyTest : public StoreTest {
protected:
    void OpenToRead() {
        FiveRows().WriteTo(path_);
        base_ = std::make_unique<TBase>();
        base_->SetFileName(path_);
        ASSERT_EQ(base_->OpenToRead(), store::stDone);
    }
};

TEST_F(ReadOnlyTest, EveryChangeIsRefusedByNameWithNothingWritten) {
    OpenToRead();
    const std::string bytes = FileBytes();
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.what);
        // Caught by hand because the message is checked too; it must state the reason and name the
        // file.
        try {
            c.run(*base_);
            // Does not end the test, so the byte and count checks below still show what the change
            // did.
            ADD_FAILURE() << "the change went through";
        } catch (const store::ETableReadOnly& e) {
            EXPECT_NE(std::string(e.what()).find("только для чтения"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
        }
        EXPECT_EQ(FileBytes(), bytes);
        EXPECT_EQ(base_->FRecCount(), 5);
        // Reads go on after the refusal, under their own shared lock.
        EXPECT_EQ(base_->Find(Rec("10")), 5);
    }
}

TEST_F(ReadOnlyTest, ATableTheUserMayNotWriteIsReadAsAnyOther) {
    FiveRows().WriteTo(path_);
    testkit::ReadOnlyFile readOnly(path_);
    if (!readOnly.Works()) GTEST_SKIP() << "no way to make a file read-only for this user here";
    base_ = std::make_unique<TBase>();
    base_->SetFileName(path_);
    ASSERT_EQ(base_->Open(), store::stCannotOpen);
    // The same store is used with no `Close` between: a failed `Open` leaves it closed and ready
    // for another try.
    ASSERT_EQ(base_->OpenToRead(), store::stDone) << readOnly.How();
    EXPECT_TRUE(base_->ReadOnly());
    EXPECT_EQ(base_->FRecCount(), 5);
    EXPECT_EQ(base_->Find(Rec("", "Д")), 1);
    // Empty criteria match every record.
    EXPECT_EQ(base_->Count(TBaseRec{}), 5);
    TBaseRec rec;
    base_->ReadRec(2, rec);
    EXPECT_EQ(rec.RecNo, 2);
    EXPECT_EQ(base_->LoadOne(3), 1);
    EXPECT_THROW(base_->AppendRec(Rec("999", "Новый")), store::ETableReadOnly);
    EXPECT_EQ(base_->Close(), store::stDone);
    // The mode belongs to one opening and ends with `Close`.
    EXPECT_FALSE(base_->ReadOnly());
}

TEST_F(ReadOnlyTest, OpenForWritingAfterReadingOnlyChangesAgain) {
    OpenToRead();
    ASSERT_EQ(base_->Close(), store::stDone);
    ASSERT_EQ(base_->Open(), store::stDone);
    EXPECT_FALSE(base_->ReadOnly());
    base_->AppendRec(Rec("999", "Новый"));
    EXPECT_EQ(base_->FRecCount(), 6);
}

}  // namespace
}  // namespace storetest
