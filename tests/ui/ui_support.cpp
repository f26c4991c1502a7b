/*
 * Prepares and inspects what the window tests work on. The fixture writes a table, lets a
 * short-lived form register it through a scripted file answer, and only then creates the form
 * under test, which finds the table in the registry. RegisterTable therefore comes before
 * CreateForm, and a test that registers another table must create its form anew. Canvas calls and
 * file requests are logged for later comparison.
 */
#include "ui_support.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include "text/cp1251.h"
#include "text/dos_win.h"

#include "ui/widgets/image_list.h"
#include "ui/widgets/screen.h"

namespace uitest {

// The edges are logged as given, as in "fill 0,0,12,13", so the last two numbers are right and
// bottom, not width and height.
void RecordingCanvas::FillRect(const widgets::TRect& r) {
    Log.push_back("fill " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
                  std::to_string(r.Bottom));
}

void RecordingCanvas::TextOut(int x, int y, const QString& text) {
    Log.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + text.toStdString());
}

void RecordingCanvas::Draw(int x, int y, const widgets::TImageList& images, int index) {
    Log.push_back("draw " + images.Name().toStdString() + "[" + std::to_string(index) + "] " + std::to_string(x) + "," +
                  std::to_string(y));
}

std::optional<QString> ScriptedDialogs::OpenFile(const widgets::OpenFileRequest& request) {
    FileRequests.push_back(request);
    std::optional<QString> answer;
    if (!FileAnswers.empty()) {
        // The swap leaves an empty optional in the queue, which is then dropped. With no answers
        // queued the result stays empty, which means cancelled.
        answer.swap(FileAnswers.front());
        FileAnswers.pop_front();
    }
    if (answer) *answer = QDir::fromNativeSeparators(*answer);
    return answer;
}

testkit::DbfRow Row(std::initializer_list<const char*> utf8Values) {
    testkit::DbfRow row;
    // Two steps lead to the DOS bytes: UTF-8 to code page 1251, then to 866. Values must fit code
    // page 1251, as the first result is used unchecked.
    for (const char* v : utf8Values) row.values.push_back(text::WinToDos(*text::Utf8ToCp1251(v)));
    return row;
}

// Tests depend on these values and on their unsorted order. Houses such as 12, 2 and 5 on one
// street tell text order from number order.
testkit::DbfTable SmallPhoneBook() {
    testkit::DbfTable t;
    t.rows = {
        Row({"2345678", "Иванов И.И.", "Мира", "1", "5"}),       Row({"2345111", "Петров П.П.", "Ленина", "12", "3"}),
        Row({"2000001", "Сидоров С.С.", "Мира", "3", "7"}),      Row({"2999999", "Иванова А.Б.", "Садовая", "12", "5"}),
        Row({"2111111", "Петренко В.В.", "Ленина", "1", "1"}),   Row({"2444444", "Абрамов А.А.", "Садовая", "2", "10"}),
        Row({"2333333", "Яковлев Я.Я.", "Мира", "10", "2"}),     Row({"2222222", "Петухов Е.Е.", "Ленина", "7", "9"}),
        Row({"2123456", "Иванченко О.О.", "Садовая", "5", "4"}), Row({"2654321", "Борисов Б.Б.", "Мира", "1", "6"}),
    };
    return t;
}

QLabel* ShownNote() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible()) return qobject_cast<QLabel*>(w);
    return nullptr;
}

void ExpectNoteWithinWindow(const QWidget& window, const QWidget& field) {
    QLabel* note = ShownNote();
    ASSERT_NE(note, nullptr);
    const QRect at = note->geometry();
    EXPECT_TRUE(window.geometry().contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    // The note is a top-level widget with its place in screen coordinates, so the field is mapped
    // to them too.
    const QRect fieldAt(field.mapToGlobal(QPoint(0, 0)), field.size());
    // QRect's bottom() is the last row inside: a field at 100, 20 high, ends at 119, and a note
    // under it starts at 120.
    EXPECT_TRUE(at.top() == fieldAt.bottom() + 1 || at.bottom() + 1 == fieldAt.top()) << at.top();
    EXPECT_EQ(note->font(), field.font());
    EXPECT_TRUE(note->wordWrap());
    EXPECT_GE(at.height(), note->heightForWidth(at.width()));  // no line cut off
    const int oneLine = note->fontMetrics().horizontalAdvance(note->text());
    // Text wider than the window on one line must have wrapped to at least two.
    if (oneLine > window.width()) {
        EXPECT_GE(at.height(), 2 * note->fontMetrics().height());
    }
}

void FormTest::SetUp() {
    RegisterTable(SmallPhoneBook());
    CreateForm(96);
}

void FormTest::RegisterTable(const testkit::DbfTable& table, const std::string& name) {
    tablePath = folder.Table(name);
    table.WriteTo(tablePath);
    form.reset();
    folder.ClearRegistry();
    widgets::SetScreenPixelsPerInch(96);
    // Exactly one answer, for the file question of the first start below.
    dialogs.FileAnswers = {QString::fromStdString(tablePath)};
    { ui::TForm1 firstStart; }
    dialogs.Messages.clear();
    dialogs.FileRequests.clear();
    dialogs.FileAnswers.clear();
}

void FormTest::CreateForm(int pixelsPerInch) {
    // The old form goes first; assigning alone would build the new one while the old still
    // existed, and under a changed density.
    form.reset();
    widgets::SetScreenPixelsPerInch(pixelsPerInch);
    form = std::make_unique<ui::TForm1>();
}

void FormTest::TearDown() {
    // The form goes before the density chosen for it is withdrawn.
    form.reset();
    widgets::SetScreenPixelsPerInch(std::nullopt);
}

void FormTest::ShowActive() {
    form->show();
    form->activateWindow();
    // Activation comes through the event loop, so it is awaited. A failure returns only from this
    // method; the caller goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

}  // namespace uitest
