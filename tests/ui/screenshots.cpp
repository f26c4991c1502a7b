// Saves pictures of the main window (as it opens, and listing found entries),
// of the About window and of the progress window, grabbed offscreen, for a
// reviewer to look at.
// Usage: abonix_ui_screenshots DIR
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "first_start_answers.h"
#include "store/base.h"
#include "twelve_entries.h"
#include "ui/dialogs/about.h"
#include "ui/dialogs/pbar.h"
#include "ui/program.h"
#include "ui/telspr.h"
#include "ui/widgets/application.h"
#include "ui/widgets/screen.h"
#include "user_folder.h"

namespace {

// Both image lists side by side, four times their size.
QImage ArtSheet(const ui::TForm1& form) {
    const int zoom = 4;
    QImage sheet(13 * zoom * 26, 21 * zoom * 2 + 8, QImage::Format_RGB32);
    sheet.fill(QColor(212, 208, 200));
    QPainter p(&sheet);
    for (int i = 0; i < form.ImageSortList.Count(); ++i)
        p.drawImage(QRect(i * 16 * zoom, 4, 13 * zoom, 13 * zoom), form.ImageSortList.Image(i));
    for (int i = 0; i < form.ImageListClock.Count(); ++i)
        p.drawImage(QRect(i * 17 * zoom, 21 * zoom + 8, 16 * zoom, 21 * zoom), form.ImageListClock.Image(i));
    return sheet;
}

bool Save(QWidget& w, const QString& path) {
    const bool ok = w.grab().toImage().save(path);
    std::printf("%s %s\n", ok ? "saved" : "could not save", path.toUtf8().constData());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::PrepareApplication();
    widgets::TApplication app(argc, argv);
    ui::SetUpApplication();
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(dir);
    bool ok = true;

    // A registry and a table of the run's own.
    uitest::UserFolder folder;
    const std::string table = folder.Table("demo.dbf");
    uitest::TwelveEntries().WriteTo(table);
    uitest::FirstStartAnswers answers(QString::fromStdString(table));

    ui::TForm1 form;
    form.show();
    // The clock at a time of its own, so that the pictures stay the same.
    form.Timer1->stop();
    form.ShowTimeText(QStringLiteral("9:05:03"));
    QApplication::processEvents();
    ok &= Save(form, dir + QStringLiteral("/main_window.png"));
    ok &= ArtSheet(form).save(dir + QStringLiteral("/artwork.png"));
    // The menus as they open at start: the Edit menu with its default item,
    // the Sort menu with its radio marks, and the two pop-up menus.
    for (auto [menu, name] : {std::pair{form.mmEdit->Menu(), "menu_edit"},
                              {form.mmSort->Menu(), "menu_sort"},
                              {form.mmFind->Menu(), "menu_find"},
                              {form.pmSort->Menu(), "popup_sort"},
                              {form.pmAll->Menu(), "popup_all"}}) {
        menu->adjustSize();
        ok &= Save(*menu, dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    // The window listing twelve entries, sorted by surname: the last column
    // gives way to the vertical scroll bar.
    form.mmSort_fio->Action()->trigger();
    form.btStartClick(form.btStart);  // five empty criteria: every entry
    QApplication::processEvents();
    ok &= Save(form, dir + QStringLiteral("/main_window_found.png"));
    // The same list with its last entry selected by the End key.
    form.DBTable->setFocus();
    {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(form.DBTable, &end);
    }
    QApplication::processEvents();
    ok &= Save(form, dir + QStringLiteral("/main_window_found_end.png"));
    {
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        QApplication::sendEvent(form.DBTable, &home);
    }

    // The window scaled for a screen of 120 pixels per inch.
    widgets::SetScreenPixelsPerInch(120);
    {
        ui::TForm1 scaled;
        scaled.show();
        QApplication::processEvents();
        ok &= Save(scaled, dir + QStringLiteral("/main_window_120dpi.png"));
    }
    widgets::SetScreenPixelsPerInch(std::nullopt);

    {
        dialogs::TForm2 about(&form);
        about.show();
        QApplication::processEvents();
        ok &= Save(about, dir + QStringLiteral("/about_window.png"));
    }

    dialogs::TForm3 progress(&form);
    progress.pb->SetMaxValue(1250);
    progress.pb->SetProgress(500);
    progress.ShowAndPaint();
    ok &= Save(progress, dir + QStringLiteral("/progress_window.png"));
    return ok ? 0 : 1;
}
