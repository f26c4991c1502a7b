// Prints where the main window puts its controls, so that the window on one
// system can be compared with the window on another (scripts/
// check-windows-window compares Linux offscreen with Windows under Wine, at
// 96 and at 120 pixels per inch). One line a fact, "key: values":
//   dpi, scale         the screen's pixels per inch and the window's scale
//   client W H         the client area below the menu bar
//   menubar X Y W H    the menu bar, in the window
//   window W H         the window's own size, menu bar and client area
//   frame L T R B      the system's frame around it (none offscreen)
//   control NAME X Y W H   each named control, in client-area pixels
//   grid ...           the grid's columns, rows, scroll bars and room for
//                      the cells as the window opens and while it lists
//                      every entry of a table of twelve
// Usage: abonix_window_places
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QScrollBar>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "first_start_answers.h"
#include "testkit/temp_dir.h"
#include "twelve_entries.h"
#include "ui/program.h"
#include "ui/telspr.h"
#include "ui/widgets/application.h"
#include "ui/widgets/screen.h"
#include "ui/widgets/user_dialogs.h"

namespace {

// The registration goes where no user's does: on Linux into a registry file
// in the run's folder; on Windows into a scratch key that stands in for
// HKEY_CURRENT_USER while the program runs and goes with it.
class ScratchRegistry {
public:
    explicit ScratchRegistry(const testkit::TempDir& dir) {
#ifdef _WIN32
        (void)dir;
        name_ = L"Software\\Abonix window places\\" + std::to_wstring(GetCurrentProcessId());
        if (RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key_, nullptr) != ERROR_SUCCESS ||
            RegOverridePredefKey(HKEY_CURRENT_USER, key_) != ERROR_SUCCESS) {
            std::fprintf(stderr, "abonix_window_places: no scratch key for the registration\n");
            std::exit(2);
        }
#else
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.File("config")));
#endif
    }
    ~ScratchRegistry() {
#ifdef _WIN32
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(key_);
        RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Abonix window places");
#endif
    }
    ScratchRegistry(const ScratchRegistry&) = delete;
    ScratchRegistry& operator=(const ScratchRegistry&) = delete;

private:
#ifdef _WIN32
    std::wstring name_;
    HKEY key_ = nullptr;
#endif
};

// A real window system shows the window a while after show(): the places
// are read once it is on the screen and its frame is known.
bool WaitUntilShown(QWidget& window) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (window.windowHandle() && window.windowHandle()->isExposed()) break;
    }
    // A few more rounds for the layouts and paints that follow the showing.
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return window.windowHandle() && window.windowHandle()->isExposed();
}

void PrintControls(const ui::TForm1& form) {
    QWidget* client = form.Client();
    for (QWidget* w : client->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_"))) continue;
        const QPoint at = w->mapTo(client, QPoint(0, 0));
        std::printf("control %s: %d %d %d %d%s\n", name.toUtf8().constData(), at.x(), at.y(), w->width(), w->height(),
                    w->isVisibleTo(client) ? "" : " hidden");
    }
}

void PrintGrid(const ui::TForm1& form, const char* state) {
    const widgets::TStringGrid& grid = *form.DBTable;
    std::printf("grid %s columns:", state);
    for (int c = 0; c < grid.ColCount(); ++c) std::printf(" %d", grid.ColWidths(c));
    std::printf("\n");
    std::printf("grid %s rows: %d %d\n", state, grid.RowHeights(0), grid.DefaultRowHeight());
    std::printf("grid %s scroll bars: vertical %s, horizontal %s\n", state,
                grid.verticalScrollBar()->isVisible() ? "shown" : "hidden",
                grid.horizontalScrollBar()->isVisible() ? "shown" : "hidden");
    std::printf("grid %s cells: %d %d, vertical scroll bar %d wide\n", state, grid.viewport()->width(),
                grid.viewport()->height(), grid.verticalScrollBar()->sizeHint().width());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
#ifndef _WIN32
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    }
    ui::PrepareApplication();
    widgets::TApplication app(argc, argv);
    ui::SetUpApplication();

    testkit::TempDir temp;
    const ScratchRegistry registry(temp);
    const std::string table = temp.File("places.dbf");
    uitest::TwelveEntries().WriteTo(table);
    uitest::FirstStartAnswers answers(QString::fromStdString(table));

    ui::TForm1 form;
    if (form.ProgramEnded()) return 1;
    form.show();
    const bool shown = WaitUntilShown(form);

    std::printf("dpi: %d\n", widgets::ScreenPixelsPerInch());
    std::printf("scale: %g\n", form.Scale);
    std::printf("client: %d %d\n", form.Client()->width(), form.Client()->height());
    const QRect bar = form.menuBar()->geometry();
    std::printf("menubar: %d %d %d %d\n", bar.x(), bar.y(), bar.width(), bar.height());
    std::printf("window: %d %d\n", form.width(), form.height());
    const QRect outer = form.frameGeometry();
    const QRect inner = form.geometry();
    std::printf("frame: %d %d %d %d\n", inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom());
    PrintControls(form);
    PrintGrid(form, "opened");

    form.btStartClick(form.btStart);  // five empty criteria: every entry
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("found: %d\n", form.FoundCount);
    PrintGrid(form, "listing");
    std::fflush(stdout);
    form.close();
    return shown ? 0 : 1;
}
