// What the window tests share: a canvas that records what is drawn on it,
// dialogs that answer from a script and record what was shown, and a
// fixture that creates the main window at a chosen screen density.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/telspr.h"
#include "ui/widgets/canvas.h"
#include "ui/widgets/user_dialogs.h"

namespace uitest {

// Records every call as one line of text. Text is 6 pixels a character
// wide and 13 high, so that places can be worked out by hand.
class TRecordingCanvas : public widgets::TCanvas {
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

struct TShownMessage {
    QString Caption;
    QString Text;
};

class TScriptedDialogs : public widgets::TUserDialogs {
public:
    TScriptedDialogs() { widgets::SetUserDialogs(this); }
    ~TScriptedDialogs() override { widgets::SetUserDialogs(nullptr); }

    void Message(const QString& caption, const QString& text) override { Messages.push_back({caption, text}); }
    std::optional<QString> OpenFile(const widgets::TOpenFileRequest& request) override;

    std::vector<TShownMessage> Messages;
    std::vector<widgets::TOpenFileRequest> FileRequests;
    std::deque<std::optional<QString>> FileAnswers;  // nothing: the user cancels
};

// The main window, created at a chosen number of pixels per inch.
class TFormTest : public ::testing::Test {
protected:
    void SetUp() override { CreateForm(96); }
    void TearDown() override;
    void CreateForm(int pixelsPerInch);
    // Shows the window and makes it the active one, so that keys reach its shortcuts.
    void ShowActive();

    TScriptedDialogs dialogs;
    std::unique_ptr<ui::TForm1> form;
};

}  // namespace uitest
