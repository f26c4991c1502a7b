// Registering the table and checking it at start-up, as a person meets it:
// first starts with and without the older key, registrations left by other
// versions or damaged, tables changed by other programs, the street list,
// and the "&Файл базы" command; each time the registry's bytes are compared
// with the layout the registration must have.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "registration/comma_text.h"
#include "registration_support.h"
#include "rename_over.h"
#include "text/cp1251.h"
#include "text/dos_win.h"
#include "ui/dialogs/pbar.h"
#include "ui/street_list.h"
#include "ui/table_place.h"
#include "ui/widgets/user_dialogs.h"

namespace uitest {
namespace {

using store::TBaseRec;
using store::TelBase;

TEST_F(RegistrationTest, FirstStartWelcomesAndRegistersTheTable) {
    struct Case {
        const char* what;
        bool olderKey;
        bool olderFileExists;
        std::vector<QString> messages;
        std::size_t dialogs;
    };
    const std::string table = WriteTable(SmallPhoneBook());
    const std::string missing = folder.Table("gone.dbf");
    const Case cases[] = {
        {"no older key: the user picks the table", false, false, {kWelcome}, 1},
        {"older key naming a table: no dialog", true, true, {kWelcome}, 0},
        {"older key naming no file: the user is asked", true, false, {kWelcome}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.ClearRegistry();
        if (c.olderKey) StoreString(kOlderKey, "Имя базы данных", c.olderFileExists ? table : missing);
        dialogs.Messages.clear();
        dialogs.FileRequests.clear();
        dialogs.FileAnswers = {Q(table)};
        Start();
        EXPECT_EQ(MessageTexts(), c.messages);
        ASSERT_EQ(dialogs.FileRequests.size(), c.dialogs);
        if (c.dialogs) {
            EXPECT_EQ(dialogs.FileRequests[0].Title, QStringLiteral("Выберете используемую базу"));
        }
        EXPECT_FALSE(ValueStored(kOlderKey, "Имя базы данных"));
        ExpectSmallBookRegistered(table);

        // A second start finds the registration and asks nothing.
        dialogs.Messages.clear();
        dialogs.FileRequests.clear();
        Start();
        EXPECT_TRUE(dialogs.Messages.empty());
        EXPECT_TRUE(dialogs.FileRequests.empty());
        ExpectSmallBookRegistered(table);
    }
}

// What the start-up shows for registrations it cannot use as they are, and
// what the registry holds afterwards.
TEST_F(RegistrationTest, StartUpMendsWhatItCannotUse) {
    const std::string table = WriteTable(SmallPhoneBook());
    const auto good = ExpectedIDBase(10, testkit::DbfTable::DefaultFields(), table, 3);
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::vector<QString> messages;
        std::size_t dialogs;
    };
    const Case cases[] = {
        {"another version: a first start, saved settings gone",
         [] {
             StoreString(kKey, "Version", "1.9.0.0");
             StoreBinary(kKey, "Option", std::vector<std::uint8_t>(32, 1));
         },
         {kWelcome},
         1},
        {"no IDBase: the file cannot be found",
         [] { DeleteStored("IDBase"); },
         {QStringLiteral("Не могу найти файл ")},
         1},
        {"IDBase too short: as if missing",
         [] { StoreBinary(kKey, "IDBase", std::vector<std::uint8_t>(100, 7)); },
         {QStringLiteral("Не могу найти файл ")},
         1},
        {"IDBase not binary: as if missing",
         [] { StoreString(kKey, "IDBase", "C:\\book.dbf"); },
         {QStringLiteral("Не могу найти файл ")},
         1},
        {"no Street: registered anew",
         [] { DeleteStored("Street"); },
         {QStringLiteral("Данные в реестре повреждены, сейчас произойдет их восстановление")},
         0},
        {"Street not a string: registered anew",
         [] {
             StoreBinary(kKey, "Street", {1, 2, 3});
         },
         {QStringLiteral("Данные в реестре повреждены, сейчас произойдет их восстановление")},
         0},
        {"IDBase with another count: registered anew",
         [&] {
             auto other = good;
             other[0] = 11;
             StoreBinary(kKey, "IDBase", other);
         },
         {QStringLiteral("Файл ") + Q(table) + QStringLiteral(" был обновлен")},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.ClearRegistry();
        dialogs.FileAnswers = {Q(table)};
        Start();
        c.damage();
        dialogs.Messages.clear();
        dialogs.FileRequests.clear();
        dialogs.FileAnswers = {Q(table)};
        Start();
        EXPECT_EQ(MessageTexts(), c.messages);
        EXPECT_EQ(dialogs.FileRequests.size(), c.dialogs);
        ExpectSmallBookRegistered(table);
        EXPECT_FALSE(ValueStored(kKey, "Option"));
    }
}

TEST_F(RegistrationTest, ATableChangedByAnotherProgramIsRegisteredAnew) {
    auto book = SmallPhoneBook();
    const std::string table = WriteTable(book);
    dialogs.FileAnswers = {Q(table)};
    Start();
    form.reset();

    book.rows.push_back(Row({"2000000", "Новиков Н.Н.", "Озёрная", "4", "8"}));
    book.WriteTo(table);
    dialogs.Messages.clear();
    Start();
    EXPECT_EQ(MessageTexts(),
              (std::vector<QString>{QStringLiteral("Файл ") + Q(table) + QStringLiteral(" был обновлен")}));
    EXPECT_EQ(Differences(StoredBinary("IDBase"), ExpectedIDBase(11, testkit::DbfTable::DefaultFields(), table, 4)),
              "");
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 11  "));
    EXPECT_EQ(form->DBUl->count(), 4);
}

// The street list: case ignored, the first form met stands, a blank street
// goes, and every value comes back from the registry as it went in.
TEST_F(RegistrationTest, StreetListKeepsTheFirstFormAndDropsTheBlankOne) {
    struct Case {
        const char* what;
        std::vector<const char*> streets;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"Мира, мира and blanks", {"Мира", "мира", ""}, {Street("Мира")}},
        {"a comma and quotes",
         {"Ленина, 2-я", "\"Заречная\"", "Ленина, 2-я"},
         {Street("\"Заречная\""), Street("Ленина, 2-я")}},
        {"no records", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::DbfTable t;
        for (const char* s : c.streets) t.rows.push_back(Row({"1", "А", s, "1", "1"}));
        const std::string table = WriteTable(t, "streets.dbf");
        folder.ClearRegistry();
        dialogs.FileAnswers = {Q(table)};
        Start();
        const auto n = static_cast<std::int32_t>(c.listed.size());
        const auto recs = static_cast<std::int32_t>(c.streets.size());
        EXPECT_EQ(
            Differences(StoredBinary("IDBase"), ExpectedIDBase(recs, testkit::DbfTable::DefaultFields(), table, n)),
            "");
        EXPECT_EQ(StoredString("Street"), text::Cp1251ToUtf8(registration::ToCommaText(c.listed)));
        EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: %1  ").arg(recs));
        ASSERT_EQ(form->DBUl->count(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(form->DBUl->itemText(i).toStdString(), text::Cp1251ToUtf8(c.listed[static_cast<std::size_t>(i)]));
    }
}

// Run from the build tree, the first dialog stands at the demo phone book,
// found from the program's folder wherever the tree lies.
TEST(TablePlaceTest, DemoTableFromTheBuildTreeHomeElsewhere) {
    testkit::TempDir dir;
    const QString top = QDir::fromNativeSeparators(Q(dir.File("build")));
    const QString program = top + QStringLiteral("/src/ui");
    const QString tree = QStringLiteral("../..");
    const QString demo = QStringLiteral("../../demo/phonebook.dbf");
    const QString demoTable = top + QStringLiteral("/demo/phonebook.dbf");
    std::filesystem::create_directories(program.toStdString());
    std::filesystem::create_directories((top + QStringLiteral("/demo")).toStdString());
    testkit::WriteFileBytes(demoTable.toStdString(), "");
    // Where the demo's place lies but no build tree is: an installed program.
    EXPECT_EQ(ui::FirstTablePlace(program, tree, demo), QDir::homePath());
    testkit::WriteFileBytes((top + QStringLiteral("/CMakeCache.txt")).toStdString(), "");
    EXPECT_EQ(ui::FirstTablePlace(program, tree, demo), demoTable);
    EXPECT_EQ(ui::FirstTablePlace(program + QStringLiteral("/../ui"), tree, demo), demoTable);
    EXPECT_EQ(ui::FirstTablePlace(Q(dir.Path()), tree, demo), QDir::homePath());  // installed elsewhere
    std::filesystem::remove(demoTable.toStdString());
    EXPECT_EQ(ui::FirstTablePlace(program, tree, demo), QDir::homePath());  // no demo table yet
    // The tree moved elsewhere: its program finds its own demo.
    const QString moved = QDir::fromNativeSeparators(Q(dir.File("moved")));
    std::filesystem::rename(top.toStdString(), moved.toStdString());
    testkit::WriteFileBytes((moved + QStringLiteral("/demo/phonebook.dbf")).toStdString(), "");
    EXPECT_EQ(ui::FirstTablePlace(moved + QStringLiteral("/src/ui"), tree, demo),
              moved + QStringLiteral("/demo/phonebook.dbf"));
}

TEST_F(RegistrationTest, FirstDialogOpensAtTheFirstTablePlace) {
    Start();
    ASSERT_EQ(dialogs.FileRequests.size(), 1u);
    EXPECT_EQ(dialogs.FileRequests[0].InitialDir, ui::FirstTablePlace());
    EXPECT_EQ(dialogs.FileRequests[0].FileName, QString());
}

// With a table in use the dialog opens in its folder with its name chosen;
// the first place is offered only without a table, or without its folder.
TEST(TablePlaceTest, TheDialogOpensAtTheTableInUse) {
    testkit::TempDir dir;
    const QString tables = QDir::fromNativeSeparators(Q(dir.File("tables")));
    std::filesystem::create_directories(dir.File("tables"));
    const QString table = tables + QStringLiteral("/book.dbf");
    testkit::WriteFileBytes(table.toStdString(), "");
    const QString first = QStringLiteral("/demo/phonebook.dbf");
    const struct {
        const char* what;
        QString inUse;
        QString initialDir;
        QString fileName;
    } cases[] = {
        {"no table yet", QString(), first, QString()},
        {"a table", table, tables, table},
        {"a table with a path the other way", QDir::toNativeSeparators(table), tables, table},
        {"a table gone from its folder", tables + QStringLiteral("/gone.dbf"), tables, QString()},
        {"a table whose folder is gone", QDir::fromNativeSeparators(Q(dir.File("gone"))) + QStringLiteral("/book.dbf"),
         first, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::TablePlace place = ui::DialogPlace(c.inUse, first);
        EXPECT_EQ(QDir::fromNativeSeparators(place.initialDir), c.initialDir);
        EXPECT_EQ(QDir::fromNativeSeparators(place.fileName), c.fileName);
    }
}

// "&Файл базы" opens at the table in use however it came to be used: chosen
// in the dialog, named on the command line, or registered by an earlier run.
TEST_F(RegistrationTest, TheFileDialogOpensAtTheTableInUseNotTheDemo) {
    const std::string first = WriteTable(SmallPhoneBook());
    std::filesystem::create_directories(folder.Table("other"));
    const std::string second = WriteTable(SmallPhoneBook(), "other/second.dbf");
    std::filesystem::create_directories(folder.Table("third"));
    const std::string third = WriteTable(SmallPhoneBook(), "third/third.dbf");
    const auto folderOf = [](const std::string& path) { return QFileInfo(Q(path)).absolutePath(); };
    const auto expectAt = [&](const std::string& table) {
        ASSERT_FALSE(dialogs.FileRequests.empty());
        const widgets::OpenFileRequest& request = dialogs.FileRequests.back();
        EXPECT_EQ(QDir::fromNativeSeparators(request.InitialDir), folderOf(table));
        EXPECT_EQ(QDir::fromNativeSeparators(request.FileName), QDir::fromNativeSeparators(Q(table)));
    };

    dialogs.FileAnswers = {Q(first)};
    Start();
    dialogs.FileAnswers = {Q(second)};
    form->mmBase_fileopen->Action()->trigger();  // chosen in the dialog
    form->mmBase_fileopen->Action()->trigger();  // cancelled
    SCOPED_TRACE("after choosing another table");
    expectAt(second);
    EXPECT_EQ(MessageTexts(), std::vector<QString>{kWelcome});

    form.reset();
    dialogs.FileRequests.clear();
    Start();
    EXPECT_TRUE(dialogs.FileRequests.empty());
    form->mmBase_fileopen->Action()->trigger();
    SCOPED_TRACE("in a new run");
    expectAt(second);

    form.reset();
    dialogs.FileRequests.clear();
    Start(third);
    EXPECT_TRUE(dialogs.FileRequests.empty());
    form->mmBase_fileopen->Action()->trigger();
    SCOPED_TRACE("named on the command line");
    expectAt(third);
    EXPECT_EQ(dialogs.FileRequests.size(), 1u);
    EXPECT_TRUE(TelBase->FOpen());
}

TEST(StreetCollatorTest, RussianOrderWithCaseIgnored) {
    const QCollator c = ui::StreetCollator();
    EXPECT_EQ(c.compare(QStringLiteral("Мира"), QStringLiteral("мира")), 0);
    EXPECT_LT(c.compare(QStringLiteral("Ёлочная"), QStringLiteral("Жукова")), 0);
    EXPECT_LT(c.compare(QStringLiteral("ленина"), QStringLiteral("Мира")), 0);
    EXPECT_LT(c.compare(QStringLiteral("   "), QStringLiteral("Абая")), 0);
}

TEST_F(RegistrationTest, ChoosingTableFromTheMenu) {
    const std::string first = WriteTable(SmallPhoneBook());
    testkit::DbfTable other;
    other.rows = {Row({"1", "Юрьев", "Парковая", "1", "1"}), Row({"2", "Юдин", "Парковая", "2", "2"})};
    const std::string second = WriteTable(other, "other.dbf");
    dialogs.FileAnswers = {Q(first)};
    Start();
    form->FoundCount = TelBase->Find(TBaseRec{});
    form->DBTable->SetRowCount(form->FoundCount + 1);
    form->ShowFound();
    const auto before = StoredBinary("IDBase");

    // Cancelled: the table used before is opened again and nothing else changes.
    dialogs.Messages.clear();
    form->mmBase_fileopen->Action()->trigger();
    EXPECT_TRUE(dialogs.Messages.empty());
    // The dialog remembers the last choice (in Qt's form or the system's).
    EXPECT_EQ(QDir::fromNativeSeparators(dialogs.FileRequests.back().FileName), QDir::fromNativeSeparators(Q(first)));
    EXPECT_EQ(StoredBinary("IDBase"), before);
    EXPECT_TRUE(TelBase->FOpen());
    EXPECT_EQ(form->FoundCount, 10);
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 10  "));

    // Another table: its registration, and nothing left of the old one's hits.
    dialogs.FileAnswers = {Q(second)};
    form->mmBase_fileopen->Action()->trigger();
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(Differences(StoredBinary("IDBase"), ExpectedIDBase(2, testkit::DbfTable::DefaultFields(), second, 1)),
              "");
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 2  "));
    EXPECT_EQ(form->DBUl->count(), 1);
    EXPECT_EQ(form->FoundCount, 0);
    EXPECT_EQ(form->DBTable->RowCount(), 2);
    EXPECT_EQ(form->DBTable->Cells(1, 1), QString());
    EXPECT_EQ(form->lbFind->text(), QStringLiteral("найдено: 0"));
}

// A table named on the command line, as the file manager passes it: the
// same as choosing it with "&Файл базы", and at a first start it stands in
// for the dialog.
TEST_F(RegistrationTest, ATableNamedOnTheCommandLineIsStartedOn) {
    const std::string first = WriteTable(SmallPhoneBook());
    testkit::DbfTable other;
    other.rows = {Row({"1", "Юрьев", "Парковая", "1", "1"}), Row({"2", "Юдин", "Парковая", "2", "2"})};
    const std::string second = WriteTable(other, "other.dbf");

    // The first start: the welcome box and nothing else, no dialog.
    Start(first);
    EXPECT_EQ(MessageTexts(), std::vector<QString>{kWelcome});
    EXPECT_TRUE(dialogs.FileRequests.empty());
    ExpectSmallBookRegistered(first);

    // Another table than the registered one: registered, nothing asked.
    dialogs.Messages.clear();
    Start(second);
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_TRUE(dialogs.FileRequests.empty());
    EXPECT_EQ(Differences(StoredBinary("IDBase"), ExpectedIDBase(2, testkit::DbfTable::DefaultFields(), second, 1)),
              "");
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 2  "));
    EXPECT_EQ(TelBase->FFileName(), second);

    // The registered one, named relative to the current folder: the
    // registration stays as it is, by its full path.
    const auto registered = StoredBinary("IDBase");
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(Q(folder.Table(".")));
    Start("other.dbf");
    QDir::setCurrent(cwd);
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(StoredBinary("IDBase"), registered);
    EXPECT_EQ(TelBase->FFileName(), second);

    // A name that names no file is told, and the registered table opens.
    const std::string missing = folder.Table("нет.dbf");
    Start(missing);
    EXPECT_EQ(MessageTexts(),
              std::vector<QString>{QStringLiteral("Файл ") + Q(missing) + QStringLiteral(" не существует")});
    EXPECT_EQ(StoredBinary("IDBase"), registered);
    EXPECT_EQ(TelBase->FFileName(), second);

    // A file that is no table: told, nothing registered, the registered table opens.
    const std::string notTable = folder.Table("notes.dbf");
    testkit::WriteFileBytes(notTable, "not a table at all");
    dialogs.Messages.clear();
    Start(notTable);
    const auto texts = MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("не удаётся открыть как телефонную базу")));
    EXPECT_EQ(StoredBinary("IDBase"), registered);
    EXPECT_TRUE(TelBase->FOpen());
    EXPECT_EQ(TelBase->FFileName(), second);
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 2  "));
    EXPECT_TRUE(dialogs.FileRequests.empty());
}

// At a first start a name that names no file is told, and the dialog asks.
TEST_F(RegistrationTest, AMissingTableOnTheCommandLineAtTheFirstStartLeavesTheChoiceToTheDialog) {
    const std::string table = WriteTable(SmallPhoneBook());
    const std::string missing = folder.Table("нет.dbf");
    dialogs.FileAnswers = {Q(table)};
    Start(missing);
    EXPECT_EQ(MessageTexts(), (std::vector<QString>{
                                  kWelcome, QStringLiteral("Файл ") + Q(missing) + QStringLiteral(" не существует")}));
    EXPECT_EQ(dialogs.FileRequests.size(), 1u);
    ExpectSmallBookRegistered(table);
}

// What a chosen name can be, and what the dialog does about it.
TEST_F(RegistrationTest, TheDialogComesAgainUntilATableIsChosen) {
    const std::string table = WriteTable(SmallPhoneBook());
    const std::string missing = folder.Table("нет.dbf");
    const std::string longName = folder.Table(std::string(250, 'a') + ".dbf");
    testkit::DbfTable().WriteTo(longName);
    dialogs.FileAnswers = {Q(missing), std::nullopt, Q(longName), Q(table)};
    Start();
    ASSERT_EQ(dialogs.FileRequests.size(), 4u);
    const auto texts = MessageTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], kWelcome);
    EXPECT_EQ(texts[1], QStringLiteral("Файл ") + Q(missing) + QStringLiteral(" не существует"));
    // A cancel takes the name chosen before, which still names no file.
    EXPECT_EQ(texts[2], texts[1]);
    EXPECT_TRUE(texts[3].contains(QStringLiteral("длиннее 255 байт")));
    ExpectSmallBookRegistered(table);
}

// Cancelling with nothing chosen ever ends the program and writes nothing.
TEST_F(RegistrationTest, CancelWithoutAnyTableEndsTheProgram) {
    Start();
    EXPECT_TRUE(form->ProgramEnded());
    EXPECT_EQ(MessageTexts(), std::vector<QString>{kWelcome});
    EXPECT_FALSE(ValueStored(kKey, "Version"));
    EXPECT_FALSE(ValueStored(kKey, "IDBase"));

    // Registered before, but the file is gone: the same.
    const std::string table = WriteTable(SmallPhoneBook());
    dialogs.FileAnswers = {Q(table)};
    Start();
    ASSERT_FALSE(form->ProgramEnded());
    form.reset();
    const auto registered = StoredBinary("IDBase");
    std::filesystem::remove(table);
    dialogs.Messages.clear();
    Start();
    EXPECT_TRUE(form->ProgramEnded());
    EXPECT_EQ(MessageTexts(), std::vector<QString>{QStringLiteral("Не могу найти файл ") + Q(table)});
    EXPECT_EQ(StoredBinary("IDBase"), registered);
}

// Where Qt's settings went before any test moved them.
const QByteArray kConfigHomeAtStart = qgetenv("XDG_CONFIG_HOME");

// The files in a folder and below it, for a failure message.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.push_back(entry.path().string());
    return files;
}

// Through Qt's own message box and file dialog, as a person meets them:
// the welcome box is closed and the dialog cancelled. Nothing at all is
// written: neither the settings (nor the settings file's lock) nor the file
// dialog's own record of its history, which Qt keeps beside every Qt
// program's settings: in files on Linux, in the registry on Windows.
TEST_F(RegistrationTest, CancellingTheFirstDialogWritesNothing) {
    const std::string config = folder.Table("config");
    std::filesystem::create_directories(config);
    const std::string registryBefore = folder.RegistryContents();
    // Qt settles where its settings go once per process; the test names it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(config));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Q(config));
    widgets::SetUserDialogs(nullptr);
    std::vector<QString> seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.push_back(box->text());
            box->accept();
        } else if (auto* fileDialog = qobject_cast<QFileDialog*>(modal)) {
            seen.push_back(fileDialog->windowTitle());
            fileDialog->reject();
        }
    });
    answer.start(20);
    Start();
    answer.stop();
    widgets::SetUserDialogs(&dialogs);
    const QString configAtStart = kConfigHomeAtStart.isEmpty() ? QDir::homePath() + QStringLiteral("/.config")
                                                               : QString::fromLocal8Bit(kConfigHomeAtStart);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configAtStart);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configAtStart);
    EXPECT_TRUE(form->ProgramEnded());
    EXPECT_EQ(seen, (std::vector<QString>{kWelcome, QStringLiteral("Выберете используемую базу")}));
    EXPECT_EQ(FilesBelow(config), std::vector<std::string>{});
    EXPECT_EQ(folder.RegistryContents(), registryBefore);
}

// Qt's own file dialog, a name typed into it so that its completion list
// opens, the completion taken and the dialog ended with Enter: when the
// registration begins to read the table, neither the dialog nor its list
// is on the screen, and the main window has been painted since the dialog
// was deleted, so that nothing of them stays drawn over it while the reading
// lets no event through.
TEST_F(RegistrationTest, NothingOfTheFileDialogStaysOverTheWindowDuringTheRegistration) {
    const std::string first = WriteTable(SmallPhoneBook());
    const std::string second = WriteTable(SmallPhoneBook(), "second.dbf");
    dialogs.FileAnswers = {Q(first)};
    Start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The accepted dialog keeps its history among Qt's settings: here, not the user's.
    const testkit::TempDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(config.Path()));
    widgets::SetUserDialogs(nullptr);

    struct RegistrationWatch : QObject {
        QWidget* window = nullptr;
        bool dialogGone = false, windowPaintedSince = false, readingBegun = false;
        std::vector<std::string> onScreenAtReading;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && o == window && dialogGone) windowPaintedSince = true;
            if (e->type() == QEvent::Show && o == dialogs::Form3 && !readingBegun) {
                readingBegun = true;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w != window && w != o && (w->isVisible() || qobject_cast<QFileDialog*>(w)))
                        onScreenAtReading.push_back(w->metaObject()->className());
            }
            return false;
        }
    } watch;
    watch.window = form.get();
    bool completionShown = false;
    const QFileDialog* watchedDialog = nullptr;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) return;
        if (dialog != watchedDialog) {
            watchedDialog = dialog;
            QObject::connect(dialog, &QObject::destroyed, &watch, [&] { watch.dialogGone = true; });
        }
        QAbstractItemView* completion = name->completer() ? name->completer()->popup() : nullptr;
        if (completion && completion->isVisible()) {
            completionShown = true;
            QTest::keyClick(completion, Qt::Key_Down);
            QTest::keyClick(completion, Qt::Key_Return);
        } else if (name->text() == QStringLiteral("second.dbf")) {
            QTest::keyClick(name, Qt::Key_Return);
        } else if (!completionShown) {
            name->clear();
            QTest::keyClicks(name, QStringLiteral("seco"));
        }
    });
    person.start(50);
    qApp->installEventFilter(&watch);
    form->mmBase_fileopen->Action()->trigger();
    qApp->removeEventFilter(&watch);
    person.stop();
    widgets::SetUserDialogs(&dialogs);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    EXPECT_TRUE(completionShown);
    EXPECT_EQ(TelBase->FFileName(), second);
    ASSERT_TRUE(watch.readingBegun);
    EXPECT_EQ(watch.onScreenAtReading, std::vector<std::string>{});
    EXPECT_TRUE(watch.windowPaintedSince);
}

TEST_F(RegistrationTest, AFileThatIsNoTableIsRefusedAndNothingIsRegistered) {
    const std::string notTable = folder.Table("notes.dbf");
    testkit::WriteFileBytes(notTable, "not a table at all");
    dialogs.FileAnswers = {Q(notTable)};
    Start();
    const auto texts = MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[1].contains(QStringLiteral("не удаётся открыть как телефонную базу")));
    EXPECT_FALSE(ValueStored(kKey, "IDBase"));
    EXPECT_FALSE(TelBase->FOpen());
    EXPECT_EQ(dialogs::Form3, nullptr);
}

// A header that counts one record more than the file holds: the records
// there are read, the header's count is registered, and the next start
// finds the registration matching.
TEST_F(RegistrationTest, AHeaderCountingAMissingRecordStillMatchesNextTime) {
    auto book = SmallPhoneBook();
    book.countDelta = 1;
    const std::string table = WriteTable(book);
    dialogs.FileAnswers = {Q(table)};
    Start();
    // Just registered, it is not reported as changed: the welcome box is all.
    EXPECT_EQ(MessageTexts(), std::vector<QString>{kWelcome});
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 11  "));
    EXPECT_EQ(Differences(StoredBinary("IDBase"), ExpectedIDBase(11, testkit::DbfTable::DefaultFields(), table, 3)),
              "");
    dialogs.Messages.clear();
    Start();
    EXPECT_TRUE(dialogs.Messages.empty());
}

// The progress window during a real registration: painted without letting a
// due timer run, the gauge at 40% and 80% of 1,250 records, gone at the end.
TEST_F(RegistrationTest, ProgressWindowDuringARegistration) {
    testkit::DbfTable t;
    for (int i = 0; i < 1250; ++i) t.rows.push_back(Row({"1", "А", i % 2 ? "Мира" : "Ленина", "1", "1"}));
    const std::string table = WriteTable(t);

    struct GaugeWatch : QObject {
        std::vector<QString> shown;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && o->objectName() == QStringLiteral("pb") && dialogs::Form3)
                if (shown.empty() || shown.back() != dialogs::Form3->pb->PercentText())
                    shown.push_back(dialogs::Form3->pb->PercentText());
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    bool tickedDuringRegistration = false;
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, [&] { tickedDuringRegistration = dialogs::Form3 != nullptr; });
    due.start(0);
    dialogs.FileAnswers = {Q(table)};
    Start();
    qApp->removeEventFilter(&watch);
    EXPECT_FALSE(tickedDuringRegistration);
    EXPECT_EQ(watch.shown, (std::vector<QString>{"0%", "40%", "80%"}));
    EXPECT_EQ(dialogs::Form3, nullptr);
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 1250  "));
}

// A table long enough to be read on several threads: each value's first
// form in the table stands even where a later run meets another form first,
// the blank entry goes, and the list is the one a reading of every record in
// order makes; the gauge moves on and ends where that reading ends it.
TEST_F(RegistrationTest, ALongTableReadInRunsListsTheStreetsOfAReadingInOrder) {
    constexpr int kRecords = 140000;
    testkit::DbfTable t;
    for (int i = 0; i < kRecords; ++i) {
        std::string street = "Улица " + std::to_string(i * 7919 % 5003);
        if (i == 5) street = "Мира";
        if (i == 70001) street = "МИРА";
        if (i == 100000) street = "мира";
        if (i == 90000) street = "заречная";
        if (i == 120000) street = "Заречная";
        if (i == 130000) street = "";
        t.rows.push_back(Row({"1", "А", street.c_str(), "1", "1"}));
    }
    const std::string table = WriteTable(t);

    struct GaugeWatch : QObject {
        std::vector<int> shown;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && o->objectName() == QStringLiteral("pb") && dialogs::Form3)
                if (shown.empty() || shown.back() != dialogs::Form3->pb->Progress())
                    shown.push_back(dialogs::Form3->pb->Progress());
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    dialogs.FileAnswers = {Q(table)};
    Start();
    qApp->removeEventFilter(&watch);

    TelBase->SeekRec(1);
    ui::StreetList inOrder;
    TelBase->ReadFieldToEnd(store::fiUl, [&](std::string_view street) { inOrder.AddDos(street); });
    inOrder.DropBlankFirst();
    const std::vector<std::string>& listed = inOrder.Entries();
    EXPECT_EQ(listed.size(), 5003u + 2u);
    EXPECT_NE(std::find(listed.begin(), listed.end(), Street("Мира")), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), Street("заречная")), listed.end());
    EXPECT_EQ(StoredString("Street"), text::Cp1251ToUtf8(registration::ToCommaText(listed)));
    EXPECT_EQ(Differences(StoredBinary("IDBase"), ExpectedIDBase(kRecords, testkit::DbfTable::DefaultFields(), table,
                                                                 static_cast<std::int32_t>(listed.size()))),
              "");
    ASSERT_EQ(form->DBUl->count(), static_cast<int>(listed.size()));
    EXPECT_EQ(form->DBUl->itemText(0).toStdString(), text::Cp1251ToUtf8(listed.front()));

    ASSERT_GE(watch.shown.size(), 2u);
    EXPECT_EQ(watch.shown.front(), 0);
    EXPECT_TRUE(std::is_sorted(watch.shown.begin(), watch.shown.end()));
    EXPECT_EQ(watch.shown.back(), kRecords);
    EXPECT_EQ(dialogs::Form3, nullptr);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// The registered file turned into something else between two runs: a clear
// message, the window opens, "&Файл базы" still works, and the file itself
// is not written to.
TEST_F(RegistrationTest, HostileFilesAtStartUp) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> spoil;
        const char* message;  // what the first message says
        bool asksForAnother;
    };
    const Case cases[] = {
        {"replaced by a non-table", [](const std::string& p) { testkit::WriteFileBytes(p, std::string(300, 'x')); },
         "не удаётся открыть как телефонную базу", false},
        {"a folder now",
         [](const std::string& p) {
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         },
         "Не могу найти файл ", true},
        {"cut in the middle of a record",
         [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) - 40); }, nullptr,
         false},
        {"a header length past the file's end",
         [](const std::string& p) {
             std::string bytes = testkit::ReadFileBytes(p);
             bytes[8] = bytes[9] = static_cast<char>(0xFF);
             testkit::WriteFileBytes(p, bytes);
         },
         "открыт только для чтения: длина заголовка 65535 больше длины всего файла", false},
    };
    const std::string other = WriteTable(SmallPhoneBook(), "other.dbf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.ClearRegistry();
        std::filesystem::remove_all(folder.Table("book.dbf"));
        const std::string table = WriteTable(SmallPhoneBook());
        dialogs.FileAnswers = {Q(table)};
        Start();
        form.reset();
        c.spoil(table);
        const std::string spoiled = std::filesystem::is_regular_file(table) ? testkit::ReadFileBytes(table) : "";
        dialogs.Messages.clear();
        dialogs.FileRequests.clear();
        dialogs.FileAnswers = {Q(other)};
        Start();
        ASSERT_FALSE(form->ProgramEnded());
        if (c.message) {
            ASSERT_FALSE(dialogs.Messages.empty());
            EXPECT_TRUE(dialogs.Messages[0].Text.contains(QString::fromUtf8(c.message)))
                << dialogs.Messages[0].Text.toStdString();
        } else {
            EXPECT_TRUE(dialogs.Messages.empty());
            EXPECT_TRUE(TelBase->FOpen());
        }
        EXPECT_EQ(dialogs.FileRequests.size(), c.asksForAnother ? 1u : 0u);
        if (std::filesystem::is_regular_file(table)) {
            EXPECT_EQ(testkit::ReadFileBytes(table), spoiled);
        }

        // "&Файл базы" takes another table all the same.
        dialogs.FileAnswers = {Q(other)};
        form->mmBase_fileopen->Action()->trigger();
        EXPECT_TRUE(TelBase->FOpen());
        EXPECT_EQ(TelBase->FFileName(), other);
        EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 10  "));
        if (std::filesystem::is_regular_file(table)) {
            EXPECT_EQ(testkit::ReadFileBytes(table), spoiled);
        }
    }
}

// A table that another program saved by writing a new file and renaming it
// over the old one: the search says so and the table is opened anew.
TEST_F(RegistrationTest, ATableReplacedWhileTheProgramRunsIsOpenedAnew) {
    const std::string table = WriteTable(SmallPhoneBook());
    dialogs.FileAnswers = {Q(table)};
    Start();
    auto changed = SmallPhoneBook();
    changed.rows.push_back(Row({"2000000", "Новиков Н.Н.", "Озёрная", "4", "8"}));
    changed.WriteTo(folder.Table("new.dbf"));
    if (!RenameOver(folder.Table("new.dbf"), table)) GTEST_SKIP() << "this system cannot rename over an open file";
    dialogs.Messages.clear();
    form->btStartClick(form->btStart);
    const auto texts = MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("открыта заново"))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("Файл ") + Q(table) + QStringLiteral(" был обновлен"));
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 11  "));
    EXPECT_EQ(form->btStart->text(), QStringLiteral("Поиск"));
    form->btStartClick(form->btStart);
    EXPECT_EQ(form->FoundCount, 11);
}

}  // namespace
}  // namespace uitest

#include "file/file_faults.h"

namespace uitest {
namespace {

// A close that fails (as on a network share) is told, and the next table
// opens all the same.
TEST_F(RegistrationTest, AFailingCloseIsToldAndTheNextTableOpens) {
    const std::string table = WriteTable(SmallPhoneBook());
    const std::string other = WriteTable(SmallPhoneBook(), "other.dbf");
    dialogs.FileAnswers = {Q(table)};
    Start();
    platform::SetFileFaultHook([](platform::FileStep step, std::size_t) {
        return platform::FileFault{step == platform::FileStep::Close ? EIO : 0, 0};
    });
    dialogs.Messages.clear();
    dialogs.FileAnswers = {Q(other)};
    form->mmBase_fileopen->Action()->trigger();
    platform::SetFileFaultHook({});
    ASSERT_FALSE(dialogs.Messages.empty());
    EXPECT_EQ(dialogs.Messages[0].Text,
              QStringLiteral("Файл ") + Q(table) +
                  QStringLiteral(" закрыт с ошибкой: последние изменения могли не попасть в файл."));
    EXPECT_TRUE(TelBase->FOpen());
    EXPECT_EQ(TelBase->FFileName(), other);
}

}  // namespace
}  // namespace uitest
