// A table the user may not write (mode 444, a read-only share; for root the
// immutable attribute as well): the window opens it for reading, registers
// and searches it as usual, shows a note beside the count, and keeps edit
// mode off with a message that says why. Nothing is written to the table.
#include "session_support.h"
#include "testkit/read_only_file.h"

namespace uitest {
namespace {

using store::TelBase;

class ReadOnlyTableTest : public SessionTest {
protected:
    bool EditingShown() const { return form->mmEdit_edit->isVisible(); }
    bool ToldReadOnly() const {
        for (const ShownMessage& m : dialogs.Messages)
            if (m.Text.contains(QStringLiteral("только для чтения"))) return true;
        return false;
    }
};

TEST_F(ReadOnlyTableTest, IsSearchedWithANoteAndEditModeStaysOff) {
    RegisterTable(SmallPhoneBook());
    CreateForm(96);
    EXPECT_FALSE(form->lbReadOnly->isVisible()) << "a writable table has no note";
    form.reset();

    const std::string bytes = testkit::ReadFileBytes(tablePath);
    testkit::ReadOnlyFile readOnly(tablePath);
    if (!readOnly.Works()) GTEST_SKIP() << "no way to make a file read-only for this user here";
    StartAgain();
    ASSERT_TRUE(TelBase->FOpen()) << readOnly.How();
    EXPECT_TRUE(TelBase->ReadOnly());
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 10  "));
    EXPECT_TRUE(form->lbReadOnly->isVisibleTo(form->pInfo));
    EXPECT_EQ(form->lbReadOnly->text(), QStringLiteral("(чтение)"));
    EXPECT_TRUE(form->lbReadOnly->toolTip().contains(QStringLiteral("только для чтения")));
    EXPECT_GE(form->lbReadOnly->x(), form->lbCZap->x() + form->lbCZap->width());
    // With the designed font the count ends near the panel's middle and the
    // note fits beside it; a font too wide for the count itself (as Wine's
    // fallback can be) says nothing of the note.
    if (form->lbCZap->geometry().right() < form->pInfo->width() * 2 / 3) {
        EXPECT_LT(form->lbReadOnly->geometry().right(), form->pInfo->width() - 2)
            << "inside the panel's bevels: the count at " << form->lbCZap->x() << "+" << form->lbCZap->width()
            << ", the note " << form->lbReadOnly->width() << " wide";
    }
    EXPECT_FALSE(ToldReadOnly()) << "nothing to tell until edit mode is chosen";

    SearchFio("Петров");
    EXPECT_GT(form->FoundCount, 0);

    form->mmEdit_on->Click();
    EXPECT_TRUE(ToldReadOnly());
    EXPECT_FALSE(EditingShown());
    EXPECT_TRUE(form->mmEdit_off->isChecked());
    EXPECT_FALSE(form->mmEdit_on->isChecked());
    EXPECT_EQ(testkit::ReadFileBytes(tablePath), bytes);
}

// Edit mode saved as on, then the table became read-only (moved to a
// share): the start keeps it off and says why.
TEST_F(ReadOnlyTableTest, EditModeSavedOnIsKeptOffAtTheNextStart) {
    RegisterTable(SmallPhoneBook());
    CreateForm(96);
    form->mmBase_opt->Click();
    form->mmEdit_on->Click();
    ASSERT_TRUE(EditingShown());
    form->close();
    form.reset();

    testkit::ReadOnlyFile readOnly(tablePath);
    if (!readOnly.Works()) GTEST_SKIP() << "no way to make a file read-only for this user here";
    dialogs.Messages.clear();
    StartAgain();
    EXPECT_TRUE(TelBase->ReadOnly());
    EXPECT_TRUE(ToldReadOnly());
    EXPECT_FALSE(EditingShown());
}

}  // namespace
}  // namespace uitest
