// The About window, opened from the Info menu: scaled to the screen like
// the main window, shown modally, and its last place kept in the settings.
#include <memory>

#include "ui/dialogs/about.h"
#include "ui/globals.h"
#include "ui/screen_sizes.h"
#include "ui/telspr.h"

namespace ui {

namespace {

// The outer size, frame and caption included, height first.
void ScaleOuterSize(QWidget& window, double scale) {
    const QSize frame = window.frameGeometry().size() - window.size();
    const int height = ScaledSize(scale, window.frameGeometry().height());
    window.setFixedHeight(height - frame.height());
    const int width = ScaledSize(scale, window.frameGeometry().width());
    window.setFixedWidth(width - frame.width());
}

// Stores the window's place when the opening ends, however it ends.
class KeepAboutPlace {
public:
    explicit KeepAboutPlace(const QWidget& window) : window_(window) {}
    ~KeepAboutPlace() {
        Options.SetAboutTop(window_.y());
        Options.SetAboutLeft(window_.x());
    }
    KeepAboutPlace(const KeepAboutPlace&) = delete;
    KeepAboutPlace& operator=(const KeepAboutPlace&) = delete;

private:
    const QWidget& window_;
};

}  // namespace

// The window is freed, and its place kept, also when an error interrupts
// the scaling or the showing.
void TForm1::mmInfo_autorClick(QObject*) {
    const auto about = std::make_unique<dialogs::TForm2>(this);
    const KeepAboutPlace keepPlace(*about);
    // The window system's frame, where it tells it before the window is
    // shown, counts in the outer size and in the centring.
    about->winId();
    ScaleControls(about.get(), Scale);
    ScaleOuterSize(*about, Scale);
    // The remembered place goes first; the window then opens centred, as
    // it always has.
    about->move(Options.AboutLeft(), Options.AboutTop());
    about->CentreOnScreen();
    about->exec();
}

}  // namespace ui
