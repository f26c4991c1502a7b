#include "ui_support.h"

#include <QTest>

#include "ui/widgets/image_list.h"
#include "ui/widgets/screen.h"

namespace uitest {

void TRecordingCanvas::FillRect(const widgets::TRect& r) {
    Log.push_back("fill " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
                  std::to_string(r.Bottom));
}

void TRecordingCanvas::TextOut(int x, int y, const QString& text) {
    Log.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + text.toStdString());
}

void TRecordingCanvas::Draw(int x, int y, const widgets::TImageList& images, int index) {
    Log.push_back("draw " + images.Name().toStdString() + "[" + std::to_string(index) + "] " + std::to_string(x) +
                  "," + std::to_string(y));
}

std::optional<QString> TScriptedDialogs::OpenFile(const widgets::TOpenFileRequest& request) {
    FileRequests.push_back(request);
    std::optional<QString> answer;
    if (!FileAnswers.empty()) {
        answer.swap(FileAnswers.front());
        FileAnswers.pop_front();
    }
    return answer;
}

void TFormTest::CreateForm(int pixelsPerInch) {
    form.reset();
    widgets::SetScreenPixelsPerInch(pixelsPerInch);
    form = std::make_unique<ui::TForm1>();
}

void TFormTest::TearDown() {
    form.reset();
    widgets::SetScreenPixelsPerInch(std::nullopt);
}

void TFormTest::ShowActive() {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

}  // namespace uitest
