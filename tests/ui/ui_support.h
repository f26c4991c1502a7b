// What the window tests share: a canvas that records what is drawn on it,
// dialogs that answer from a script and record what was shown, and a
// fixture that creates the main window at a chosen screen density.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testkit/dbf_writer.h"
#include "testkit/temp_dir.h"
#include "ui/telspr.h"
#include "ui/widgets/canvas.h"
#include "ui/widgets/user_dialogs.h"
#include "user_folder.h"

// Failures show texts as text, not as their UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace uitest {

// Records every call as one line of text. Text is 6 pixels a character
// wide and 13 high, so that places can be worked out by hand.
class RecordingCanvas : public widgets::TCanvas {
public:
    static constexpr int kCharWidth = 6;
    static constexpr int kTextHeight = 13;

    void FillRect(const widgets::TRect& r) override;
    void TextOut(int x, int y, const QString& text) override;
    int TextWidth(const QString& text) override { return kCharWidth * static_cast<int>(text.size()); }
    int TextHeight(const QString&) override { return kTextHeight; }
    void Draw(int x, int y, const widgets::TImageList& images, int index) override;

    std::vector<std::string> Log;
};

struct ShownMessage {
    QString Caption;
    QString Text;
};

class ScriptedDialogs : public widgets::DialogProvider {
public:
    ScriptedDialogs() { widgets::SetUserDialogs(this); }
    ~ScriptedDialogs() override { widgets::SetUserDialogs(nullptr); }

    void Message(const QString& caption, const QString& text) override { Messages.push_back({caption, text}); }
    // Answers as Qt's file dialog does, with forward slashes on every system.
    std::optional<QString> OpenFile(const widgets::OpenFileRequest& request) override;

    std::vector<ShownMessage> Messages;
    std::vector<widgets::OpenFileRequest> FileRequests;
    std::deque<std::optional<QString>> FileAnswers;  // nothing: the user cancels
};

// A small phone book of ten entries in code page 866 (Cyrillic letters
// given in UTF-8 are converted), on three streets.
testkit::DbfTable SmallPhoneBook();
// Rows from UTF-8 values: phone, surname, street, house, flat.
testkit::DbfRow Row(std::initializer_list<const char*> utf8Values);

// The note beside a field that is on the screen (Qt's tip label), if any.
QLabel* ShownNote();
// Checks that the note on the screen stands within the window, wrapped to
// it, under or over the field, all its lines shown, in the field's font.
void ExpectNoteWithinWindow(const QWidget& window, const QWidget& field);

// The main window, created at a chosen number of pixels per inch, on a
// table registered by a first start that ran before the test.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void CreateForm(int pixelsPerInch);
    // Shows the window and makes it the active one, so that keys reach its shortcuts.
    void ShowActive();
    // Writes the table, registers it by a first start and forgets what that
    // start showed.
    void RegisterTable(const testkit::DbfTable& table, const std::string& name = "book.dbf");

    UserFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<ui::TForm1> form;
    std::string tablePath;
};

}  // namespace uitest
