// "Искать при вводе": with the mark on, every key typed into a criteria
// field lists the hits as Enter would, in the chosen order; keys that wait
// while a search runs cost one search more, for the text they leave; no
// search runs while an entry is being changed, nor for emptied fields.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <functional>
#include <vector>

#include "ui_support.h"

namespace uitest {
namespace {

using store::SortDir;

// One key event a character (keyClicks cannot send Cyrillic).
void Type(QWidget* w, const QString& text) {
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Lets the event loop run until no event waits: the search asked for runs.
void TakeInWaitingEvents() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Counts the searches by the caption they show on the Search button, and
// can act once the first of them has begun, as keys typed meanwhile would.
class SearchWatch : public QObject {
public:
    explicit SearchWatch(QWidget& button) : button_(button) { button_.installEventFilter(this); }
    ~SearchWatch() override { button_.removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && static_cast<QAbstractButton&>(button_).text() == QStringLiteral("Ищем")) {
            ++Searches;
            if (Searches == 1 && DuringFirst) DuringFirst();
        }
        return false;
    }
    int Searches = 0;
    std::function<void()> DuringFirst;

private:
    QWidget& button_;
};

class SearchAsTypedTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        ShowActive();
    }
    std::vector<QString> Listed(int col = 1) {
        std::vector<QString> cells;
        for (int r = 1; r <= form->FoundCount; ++r) cells.push_back(form->DBTable->Cells(col, r).trimmed());
        return cells;
    }
    // What Enter lists for the fields as they stand.
    std::vector<QString> ListedByEnter(QWidget* field, int col) {
        QTest::keyClick(field, Qt::Key_Return);
        return Listed(col);
    }
};

TEST_F(SearchAsTypedTest, TheMarkIsOffAtFirstAndEachClickTurnsIt) {
    EXPECT_FALSE(form->mmFind_astyped->isChecked());
    form->mmFind_astyped->Click();
    EXPECT_TRUE(form->mmFind_astyped->isChecked());
    form->mmFind_astyped->Click();
    EXPECT_FALSE(form->mmFind_astyped->isChecked());
}

TEST_F(SearchAsTypedTest, EveryKeyInEveryFieldListsWhatEnterWould) {
    struct Case {
        const char* what;
        QWidget* field;  // where the keys go; the street box hands them to its line
        QString text;
        int column;
        int sort;
    };
    const Case cases[] = {
        {"surname", form->DBFIO, QStringLiteral("Пет"), 1, ui::TForm1::siNone},
        {"surname, sorted by surname", form->DBFIO, QStringLiteral("Ив"), 1, ui::TForm1::siFIO},
        {"phone", form->DBTel, QStringLiteral("23"), 0, ui::TForm1::siTel},
        {"street, typed into the box", form->DBUl, QStringLiteral("Лен"), 2, ui::TForm1::siAdr},
        {"house", form->DBDom, QStringLiteral("1 "), 3, ui::TForm1::siNone},
        {"flat", form->DBKv, QStringLiteral("1"), 4, ui::TForm1::siNone},
    };
    form->mmFind_astyped->Click();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->btEraseClick(nullptr);
        form->cbSort->SetItemIndex(c.sort);
        form->cbSort->Tag = c.sort;
        c.field->setFocus();
        for (int typed = 1; typed <= c.text.size(); ++typed) {
            Type(c.field, c.text.mid(typed - 1, 1));
            TakeInWaitingEvents();
            const std::vector<QString> asTyped = Listed(c.column);
            const std::int32_t count = form->FoundCount;
            EXPECT_EQ(form->lbFind->text(), QStringLiteral("найдено: ") + QString::number(count) + "     ");
            EXPECT_EQ(asTyped, ListedByEnter(c.field, c.column)) << "after " << typed << " keys";
            EXPECT_GT(count, 0);
        }
    }
}

TEST_F(SearchAsTypedTest, WithTheMarkOffKeysOnlyType) {
    SearchWatch watch(*form->btStart);
    form->DBFIO->setFocus();
    Type(form->DBFIO, QStringLiteral("Пет"));
    TakeInWaitingEvents();
    EXPECT_EQ(watch.Searches, 0);
    EXPECT_EQ(form->FoundCount, 0);
    QTest::keyClick(form->DBFIO, Qt::Key_Return);  // Enter searches as ever
    EXPECT_EQ(form->FoundCount, 3);
}

TEST_F(SearchAsTypedTest, KeysWaitingOrTypedDuringASearchCostOneSearchMore) {
    form->mmFind_astyped->Click();
    SearchWatch watch(*form->btStart);
    form->DBFIO->setFocus();
    // Keys taken in before the loop runs again: one search, for all of them.
    Type(form->DBFIO, QStringLiteral("Пе"));
    TakeInWaitingEvents();
    EXPECT_EQ(watch.Searches, 1);
    EXPECT_EQ(form->FoundCount, 3);

    // Keys that arrive while a search runs are not lost: one more search
    // follows, for the text they leave, and none for the texts between.
    watch.Searches = 0;
    watch.DuringFirst = [&] {
        for (const char* ch : {"р", "о", "в"})
            QCoreApplication::postEvent(
                form->DBFIO, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(ch)));
    };
    Type(form->DBFIO, QStringLiteral("т"));
    TakeInWaitingEvents();
    EXPECT_EQ(form->DBFIO->text(), QStringLiteral("Петров"));
    EXPECT_EQ(watch.Searches, 2);
    EXPECT_EQ(Listed(), (std::vector<QString>{"Петров П.П."}));
}

TEST_F(SearchAsTypedTest, NoSearchWhileAnEntryIsChangedNorForEmptiedFields) {
    form->mmFind_astyped->Click();
    form->DBFIO->setFocus();
    Type(form->DBFIO, QStringLiteral("Пет"));
    TakeInWaitingEvents();
    ASSERT_EQ(form->FoundCount, 3);
    SearchWatch watch(*form->btStart);

    form->mmEdit_on->Click();
    form->mmEdit_edit->Click();  // the first listed entry's values fill the fields
    TakeInWaitingEvents();
    form->DBFIO->setFocus();
    Type(form->DBFIO, QStringLiteral("ин"));
    TakeInWaitingEvents();
    EXPECT_EQ(watch.Searches, 0);
    EXPECT_EQ(form->FoundCount, 3);

    form->mmEdit_undo->Click();  // the fields are emptied
    TakeInWaitingEvents();
    EXPECT_EQ(watch.Searches, 0);
    EXPECT_EQ(form->FoundCount, 3);

    // Erasing the last letter by hand leaves the list as it stands too.
    Type(form->DBFIO, QStringLiteral("П"));
    TakeInWaitingEvents();
    EXPECT_EQ(watch.Searches, 1);
    QTest::keyClick(form->DBFIO, Qt::Key_Backspace);
    TakeInWaitingEvents();
    EXPECT_EQ(watch.Searches, 1);
    EXPECT_EQ(form->FoundCount, 3);
}

}  // namespace
}  // namespace uitest
