// Choosing the order of the listed entries from the sort box, the Sort menu,
// the grid's pop-up menu and the grid's headers: the same choice again
// reverses the direction, another keeps it, and the box and both menus move
// together.
#include <QMenu>
#include <QTest>

#include "ui/widgets/cursor.h"
#include "ui_support.h"

namespace uitest {
namespace {

using store::SortDir;

// Orders are named by an index throughout: 0 phone, 1 surname, 2 address, 3 no sorting. SortDir is
// -1 for ascending and 1 for descending; it lives outside the form, so the tests read and set it
// directly.
class SortSelectionTest : public FormTest {
protected:
    // A fatal failure here, such as a count other than ten, keeps the test body from running, so
    // the tests can rely on a full list.
    void SetUp() override {
        FormTest::SetUp();
        ShowActive();
        QTest::keyClick(form->DBFIO, Qt::Key_Return);  // lists all ten entries
        ASSERT_EQ(form->FoundCount, 10);
    }
    std::vector<QString> Column(int col) {
        std::vector<QString> cells;
        // Row 0 holds the headers, so entries run from 1 to FoundCount. RowCount would not do as
        // the limit: the grid keeps a row below the headers even with nothing listed.
        for (int r = 1; r <= form->FoundCount; ++r) cells.push_back(form->DBTable->Cells(col, r).trimmed());
        return cells;
    }
    // The header cell's middle, in the grid's coordinates.
    QPoint Header(int col) {
        const widgets::TRect r = form->DBTable->CellRect(col, 0);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void ClickHeader(int col, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(form->DBTable->viewport(), button, Qt::NoModifier, Header(col));
    }
    void ExpectChecked(int index) {
        // Both arrays follow the index order, so exactly one item in each menu must be checked,
        // and the printed i tells which one is wrong.
        const widgets::TMenuItem* main[] = {form->mmSort_tel, form->mmSort_fio, form->mmSort_adr, form->mmSort_no};
        const widgets::TMenuItem* popup[] = {form->pmSort_tel, form->pmSort_fio, form->pmSort_adr, form->pmSort_no};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(main[i]->isChecked(), i == index) << i;
            EXPECT_EQ(popup[i]->isChecked(), i == index) << i;
        }
    }
};

TEST_F(SortSelectionTest, EveryWayOfChoosingSortsAndTheSameChoiceReverses) {
    struct Way {
        const char* what;
        std::function<void(int index)> choose;
    };
    const Way ways[] = {
        {"sort box",
         [&](int i) {
             // Setting the index from code does not emit activated, which Qt keeps for the user's
             // own choice, so the signal is sent by hand. That also lets the same index be chosen
             // twice in a row.
             form->cbSort->setCurrentIndex(i);
             emit form->cbSort->activated(i);
         }},
        {"Sort menu",
         [&](int i) {
             widgets::TMenuItem* items[] = {form->mmSort_tel, form->mmSort_fio, form->mmSort_adr};
             items[i]->Action()->trigger();
         }},
        {"Ctrl+digit",
         [&](int i) {
             const Qt::Key keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3};
             // The keys go to the form, not to a menu item, so this works only while the window is
             // active, as SetUp leaves it.
             QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | keys[i]));
         }},
        {"pop-up menu",
         [&](int i) {
             widgets::TMenuItem* items[] = {form->pmSort_tel, form->pmSort_fio, form->pmSort_adr};
             items[i]->Action()->trigger();
         }},
        {"header", [&](int i) { ClickHeader(i); }},
    };
    // The ten phones of SmallPhoneBook in ascending order, written out by hand; a changed phone
    // there must be changed here too.
    const std::vector<QString> byPhone{"2000001", "2111111", "2123456", "2222222", "2333333",
                                       "2345111", "2345678", "2444444", "2654321", "2999999"};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        // Each way starts from no sorting and the ascending direction, whatever the way before it
        // left. The direction is set after the trigger because choosing an order already applied
        // would flip it. The first choose(0) then counts as a new order and must leave -1 alone.
        form->mmSort_no->Action()->trigger();
        SortDir = -1;
        form->cbSort->Tag = ui::TForm1::siNone;

        way.choose(0);
        EXPECT_EQ(SortDir, -1);
        EXPECT_EQ(Column(0), byPhone);
        EXPECT_EQ(form->cbSort->currentIndex(), 0);
        EXPECT_EQ(form->AppliedSort(), 0);
        ExpectChecked(0);

        way.choose(0);  // again: reversed
        EXPECT_EQ(SortDir, 1);
        EXPECT_EQ(Column(0), std::vector<QString>(byPhone.rbegin(), byPhone.rend()));

        way.choose(1);  // another order keeps the direction
        EXPECT_EQ(SortDir, 1);
        // Direction 1 carried over from the phones, so the surnames descend and the one beginning
        // with the alphabet's last letter comes first.
        EXPECT_EQ(Column(1).front(), QStringLiteral("Яковлев Я.Я."));
        ExpectChecked(1);

        way.choose(2);
        // Still descending: of the three streets Садовая sorts after Мира and Ленина, so it leads.
        EXPECT_EQ(Column(2).front(), QStringLiteral("Садовая"));
        EXPECT_EQ(Column(3).front(), QStringLiteral("5"));  // Садовая 5 before 2 and 12: descending bytes
        ExpectChecked(2);
    }
}

TEST_F(SortSelectionTest, NoSortingKeepsTheRowsAndStillReverses) {
    form->mmSort_tel->Action()->trigger();
    // The reference is taken from the grid itself; the steps below compare with it rather than
    // with a fixed list.
    const auto sorted = Column(0);
    form->mmSort_no->Action()->trigger();
    EXPECT_EQ(Column(0), sorted);
    EXPECT_EQ(SortDir, -1);
    form->mmSort_no->Action()->trigger();  // applied already: reversed, nothing moves
    EXPECT_EQ(SortDir, 1);
    EXPECT_EQ(Column(0), sorted);
    ExpectChecked(3);
    // The direction turned while nothing was sorted takes effect now: phones at -1, none at -1,
    // none again at 1, then phones at 1, which is the first list backwards.
    form->mmSort_tel->Action()->trigger();
    EXPECT_EQ(Column(0), std::vector<QString>(sorted.rbegin(), sorted.rend()));
}

// House and flat belong to the address, as the header's arrow shows.
TEST_F(SortSelectionTest, HeaderClicks) {
    struct Case {
        const char* what;
        int col;
        Qt::MouseButton button;
        int index;
        int dir;
    };
    // The cases run on one form and build on each other: the first applies the address at -1, the
    // second finds it applied and turns it to 1, the third must leave both as they are. Changing
    // their order changes the expected values.
    const Case cases[] = {
        {"house header chooses the address", 3, Qt::LeftButton, 2, -1},
        {"flat header on the address order reverses it", 4, Qt::LeftButton, 2, 1},
        {"a right click changes nothing", 0, Qt::RightButton, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClickHeader(c.col, c.button);
        // The right click opens the pop-up menu; it is closed so that it does not stay open during
        // the clicks below.
        if (c.button == Qt::RightButton) form->pmSort->Menu()->close();
        EXPECT_EQ(form->cbSort->currentIndex(), c.index);
        EXPECT_EQ(form->AppliedSort(), c.index);
        EXPECT_EQ(SortDir, c.dir);
    }
    // A click on a data row only selects it.
    const widgets::TRect row3 = form->DBTable->CellRect(0, 3);
    QTest::mouseClick(form->DBTable->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row3.Left + 5, row3.Top + 5));
    // Row 3 is the third entry, as the headers take row 0.
    EXPECT_EQ(form->DBTable->Row(), 3);
    EXPECT_EQ(form->AppliedSort(), 2);
    EXPECT_EQ(SortDir, 1);
    // While the box is disabled (an entry is being edited) headers do nothing.
    form->cbSort->setEnabled(false);
    // On an enabled box this click would choose the phones, index 0; the address must stay applied
    // instead.
    ClickHeader(0);
    EXPECT_EQ(form->AppliedSort(), 2);
}

// More than 200 listed entries show the hourglass while they are sorted.
TEST_F(SortSelectionTest, HourglassOnlyAbove200Entries) {
    // The two counts stand on either side of the limit: 200 must not show the hourglass, 201 must
    // show it once.
    for (const int count : {200, 201}) {
        SCOPED_TRACE(count);
        testkit::DbfTable t;
        // Phones fall from 9999, so the rows are written in the reverse of the order asked for and
        // the sort has to move them. The temporary string behind c_str() lives until the whole
        // statement ends, long enough for Row to convert it.
        for (int i = 0; i < count; ++i) t.rows.push_back(Row({std::to_string(9999 - i).c_str(), "А", "Б", "1", "1"}));
        RegisterTable(t, "big" + std::to_string(count) + ".dbf");
        // RegisterTable destroys the form that SetUp made and leaves none, so a new one is needed
        // before anything is shown.
        CreateForm(96);
        ShowActive();
        QTest::keyClick(form->DBFIO, Qt::Key_Return);
        ASSERT_EQ(form->FoundCount, count);
        // The counter is not reset between rounds, so only its growth across the sort is compared.
        const int before = widgets::HourGlassShowings();
        form->mmSort_tel->Action()->trigger();
        EXPECT_EQ(widgets::HourGlassShowings() - before, count > 200 ? 1 : 0);
        // The smallest phone must come first: 9800 for 200 entries, 9799 for 201.
        EXPECT_EQ(form->DBTable->Cells(0, 1).trimmed().toInt(), 9999 - count + 1);
    }
}

TEST_F(SortSelectionTest, WithNothingListedAChoiceMovesOnlyTheMarks) {
    form->btEraseClick(nullptr);
    // No surname in the small phone book begins with this letter, so the search finds nothing.
    form->DBFIO->setText(QStringLiteral("Щ"));
    QTest::keyClick(form->DBFIO, Qt::Key_Return);
    ASSERT_EQ(form->FoundCount, 0);
    form->mmSort_fio->Action()->trigger();
    // The first choice takes the surname order and keeps -1, the second turns it to 1, just as
    // with a full list.
    form->mmSort_fio->Action()->trigger();
    ExpectChecked(1);
    EXPECT_EQ(SortDir, 1);
    // The header row and one row below it, although FoundCount is 0.
    EXPECT_EQ(form->DBTable->RowCount(), 2);
}

}  // namespace
}  // namespace uitest
