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

#include "store/base.h"
#include "testkit/dbf_writer.h"
#include "text/cp1251.h"
#include "text/tel_var.h"
#include "ui/dialogs/about.h"
#include "ui/dialogs/pbar.h"
#include "ui/program.h"
#include "ui/telspr.h"
#include "ui/widgets/application.h"
#include "ui/widgets/screen.h"
#include "user_folder.h"

namespace {

std::string Dos(const char* utf8) { return WinToDos(*text::Utf8ToCp1251(utf8)); }

testkit::DbfTable DemoTable() {
    testkit::DbfTable table;
    const char* rows[][5] = {
        {"2345601", "Петров А.И.", "Ленина", "12", "3"},   {"2345602", "Петрова Н.С.", "Мира", "5а", "17"},
        {"2345603", "Сидоров В.В.", "Садовая", "1", "1"},  {"2345604", "Иванов П.П.", "Ленина", "14", "44"},
        {"2345605", "Кузнецов Е.Г.", "Мира", "7", "2"},    {"2345606", "Смирнова О.Л.", "Садовая", "3", "12"},
        {"2345607", "Попов Д.А.", "Гагарина", "22", "8"},  {"2345608", "Васильев К.М.", "Ленина", "16", "30"},
        {"2345609", "Новикова Т.Р.", "Мира", "9", "5"},    {"2345610", "Фёдоров Ю.Б.", "Гагарина", "2", "61"},
        {"2345611", "Морозов С.Е.", "Садовая", "11", "9"}, {"2345612", "Волкова Л.Ф.", "Ленина", "20", "7"},
    };
    for (const auto& r : rows) table.rows.push_back({{Dos(r[0]), Dos(r[1]), Dos(r[2]), Dos(r[3]), Dos(r[4])}});
    return table;
}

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

// Answers the first start's file dialog with the demo table and lets the
// messages pass unseen.
class TAnswers : public widgets::TUserDialogs {
public:
    explicit TAnswers(QString table) : table_(std::move(table)) { widgets::SetUserDialogs(this); }
    ~TAnswers() override { widgets::SetUserDialogs(nullptr); }
    void Message(const QString&, const QString&) override {}
    std::optional<QString> OpenFile(const widgets::TOpenFileRequest&) override { return table_; }

private:
    QString table_;
};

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
    uitest::TUserFolder folder;
    const std::string table = folder.Table("demo.dbf");
    DemoTable().WriteTo(table);
    TAnswers answers(QString::fromStdString(table));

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
