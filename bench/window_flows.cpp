// abonix-bench-window: the window's long operations on one table, timed
// offscreen beside `cat TABLE > /dev/null`: a registration (every record
// read, the street list built), a selective search from the Search button
// to the filled grid, a search listing every record sorted by address, a
// re-sort of that list from the sort box, the grid's part of a re-sort
// (refilling and painting it), the End key in that grid, and a surname
// typed key by key with "Искать при вводе" on, each key from its event to
// the painted grid. Ends with the peak memory. With --until-quiet each case lasts until the last call that
// came in through the event loop after it (a screen reader's questions, by
// way of the accessibility bridge) is answered.
//
//   abonix-bench-window TABLE [--runs N] [--fio PREFIX] [--until-quiet] [--type SURNAME] [--type-sort INDEX]
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "store/base.h"
#include "timing.h"
#include "ui/globals.h"
#include "ui/program.h"
#include "ui/telspr.h"
#include "ui/widgets/application.h"
#include "ui/widgets/user_dialogs.h"

namespace {

constexpr const char* kUsage =
    "usage: abonix-bench-window TABLE [--runs N] [--fio PREFIX] [--until-quiet] [--type SURNAME] [--type-sort INDEX]\n";

// Answers the first start with the table and lets messages pass.
class WindowAnswers : public widgets::DialogProvider {
public:
    explicit WindowAnswers(QString table) : table_(std::move(table)) { widgets::SetUserDialogs(this); }
    ~WindowAnswers() override { widgets::SetUserDialogs(nullptr); }
    void Message(const QString&, const QString& text) override {
        std::cerr << "message: " << text.toStdString() << "\n";
    }
    std::optional<QString> OpenFile(const widgets::OpenFileRequest&) override { return table_; }

private:
    QString table_;
};

struct Line {
    explicit Line(std::string w) : what(std::move(w)) {}
    std::string what;
    bench::Times times;
    std::int64_t count = 0;
};

// Counts the calls that reach the window through its event loop from other
// threads: with the accessibility bridge on, each question a screen reader
// asks comes in this way from the D-Bus thread.
class CallCounter : public QObject {
public:
    CallCounter() { qApp->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) ++calls_;
        return false;
    }
    long long Calls() const { return calls_; }

private:
    long long calls_ = 0;
};

// From the start of `work` to the end of the last call it brought about:
// events are handled until no call has come for kQuiet. A screen reader
// asks the window about an action after the handler has returned, and
// meanwhile the window answers nobody else.
double TimeUntilQuiet(const CallCounter& counter, const std::function<void()>& work) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kQuiet = std::chrono::milliseconds(300);  // a reader answers an event far sooner
    const auto start = Clock::now();
    work();
    auto lastWork = Clock::now();
    while (Clock::now() - lastWork < kQuiet) {
        const long long before = counter.Calls();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (counter.Calls() != before) lastWork = Clock::now();
        QThread::usleep(200);
    }
    return std::chrono::duration<double>(lastWork - start).count();
}

// Counts the searches by the caption they show on the Search button.
class SearchCount : public QObject {
public:
    explicit SearchCount(QWidget& button) : button_(button) { button_.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && static_cast<QAbstractButton&>(button_).text() == QStringLiteral("Ищем"))
            ++searches;
        return false;
    }
    int searches = 0;

private:
    QWidget& button_;
};

// One typed character, as the window system hands it over, then the event
// loop until the search it asks for has run (the grid is painted inside it).
void TypeAndWaitForTheGrid(QWidget& field, QChar ch, SearchCount& count) {
    const int before = count.searches;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(&field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(&field, &release);
    while (count.searches == before) QCoreApplication::processEvents();
}

void PressKey(QWidget& widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
}

void Print(const std::vector<Line>& lines, const bench::Times& cat) {
    std::printf("%-44s %10s %10s %10s %8s %10s\n", "case", "median ms", "min ms", "max ms", "× cat", "count");
    std::printf("%-44s %10.1f %10.1f %10.1f %8s %10s\n", "cat TABLE > /dev/null", cat.Median() * 1e3, cat.Min() * 1e3,
                cat.Max() * 1e3, "1.00", "");
    for (const auto& l : lines)
        std::printf("%-44s %10.1f %10.1f %10.1f %8.2f %10lld\n", l.what.c_str(), l.times.Median() * 1e3,
                    l.times.Min() * 1e3, l.times.Max() * 1e3, l.times.Median() / cat.Median(),
                    static_cast<long long>(l.count));
}

}  // namespace

int main(int argc, char** argv) try {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string table;
    int runs = 5;
    QString fio = QStringLiteral("Пет");
    bool untilQuiet = false;
    QString typed = QStringLiteral("Петров");
    int typedSort = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (a == "--fio" && i + 1 < argc)
            fio = QString::fromUtf8(argv[++i]);
        else if (a == "--until-quiet")
            untilQuiet = true;
        else if (a == "--type" && i + 1 < argc)
            typed = QString::fromUtf8(argv[++i]);
        else if (a == "--type-sort" && i + 1 < argc)
            typedSort = std::atoi(argv[++i]);
        else if (table.empty() && !a.empty() && a[0] != '-')
            table = a;
        else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (table.empty() || runs < 1) {
        std::cerr << kUsage;
        return 2;
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    ui::PrepareApplication();
    widgets::TApplication app(argc, argv);
    ui::SetUpApplication();
    WindowAnswers answers(QString::fromStdString(table));
    ui::TForm1 form;  // the first start registers the table once, untimed
    form.show();
    CallCounter calls;
    const auto timeCase = [&](const std::function<void()>& work) {
        return untilQuiet ? TimeUntilQuiet(calls, work) : bench::TimeOnce(work);
    };
    // Before a case: what the untimed steps before it brought about is over.
    const auto settle = [&] {
        if (untilQuiet) TimeUntilQuiet(calls, [] {});
    };
    settle();  // the window shown, and a screen reader's first look at it

    std::vector<Line> lines{Line("registration (SelectBase)"),
                            Line("search " + fio.toStdString() + "… to the filled grid"),
                            Line("search all, by address, to the filled grid"),
                            Line("re-sort all from the sort box (by phone)"),
                            Line("the grid's part of it: refill and paint"),
                            Line("End in the grid, to the painted last row")};
    const std::size_t typedFirst = lines.size();
    for (int k = 0; k < typed.size(); ++k)
        lines.emplace_back("typed " + typed.left(k + 1).toStdString() + ", key to the painted grid");
    std::vector<int> narrowed(static_cast<std::size_t>(typed.size()), 0);
    SearchCount searches(*form.btStart);
    bench::Times cat;
    bench::TimeCat(table);
    for (int run = 0; run < runs; ++run) {
        cat.seconds.push_back(bench::TimeCat(table));
        lines[0].times.seconds.push_back(timeCase([&] { form.SelectBase(false, false); }));
        lines[0].count = ui::BaseInfo.StreetCount();

        form.btEraseClick(nullptr);
        form.cbSort->SetItemIndex(3);
        form.cbSort->Tag = 3;
        form.DBFIO->setText(fio);
        settle();
        lines[1].times.seconds.push_back(timeCase([&] { form.btStartClick(form.btStart); }));
        lines[1].count = form.FoundCount;

        form.btEraseClick(nullptr);
        form.cbSort->SetItemIndex(2);
        form.cbSort->Tag = 2;
        settle();
        lines[2].times.seconds.push_back(timeCase([&] { form.btStartClick(form.btStart); }));
        lines[2].count = form.FoundCount;

        form.cbSort->SetItemIndex(0);
        settle();
        lines[3].times.seconds.push_back(timeCase([&] { form.cbSortChange(form.cbSort); }));
        lines[3].count = form.FoundCount;

        // What the re-sort costs beyond SortFound: the grid shown anew and painted.
        lines[4].times.seconds.push_back(timeCase([&] { form.ShowFound(); }));
        lines[4].count = form.FoundCount;

        lines[5].times.seconds.push_back(timeCase([&] {
            PressKey(*form.DBTable, Qt::Key_End);
            form.DBTable->Repaint();
        }));
        lines[5].count = form.DBTable->Row();
        PressKey(*form.DBTable, Qt::Key_Home);

        form.btEraseClick(nullptr);
        form.cbSort->SetItemIndex(typedSort);
        form.cbSort->Tag = typedSort;
        if (!form.mmFind_astyped->isChecked()) form.mmFind_astyped->Click();
        form.DBFIO->setFocus();
        settle();
        for (int k = 0; k < typed.size(); ++k) {
            Line& line = lines[typedFirst + static_cast<std::size_t>(k)];
            line.times.seconds.push_back(timeCase([&] { TypeAndWaitForTheGrid(*form.DBFIO, typed[k], searches); }));
            line.count = form.FoundCount;
            narrowed[static_cast<std::size_t>(k)] += store::TelBase->LastFindNarrowed() ? 1 : 0;
        }
        form.mmFind_astyped->Click();
        settle();
    }
    const double tableMiB = static_cast<double>(std::filesystem::file_size(table)) / (1024.0 * 1024.0);
    std::printf("table %s: %.1f MiB, %d runs, interleaved%s; accessibility %s\n", table.c_str(), tableMiB, runs,
                untilQuiet ? ", each case to the last call it brought about" : "",
                QAccessible::isActive() ? "active" : "inactive");
    Print(lines, cat);
    std::printf("typed with sort index %d; runs in which each key narrowed the list, of %d:", typedSort, runs);
    for (int n : narrowed) std::printf(" %d", n);
    std::printf("\n");
    std::printf("peak memory %.0f MiB = %.2f × the table\n", bench::PeakRssMiB(), bench::PeakRssMiB() / tableMiB);
    return 0;
} catch (const std::exception& e) {
    std::cerr << "abonix-bench-window: " << e.what() << "\n";
    return 1;
}
