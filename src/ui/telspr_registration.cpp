// Registration of the phone-book table: choosing it, reading it once to
// collect its streets, and checking it against the file at start-up.
#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <memory>
#include <vector>

#include "file/file.h"
#include "registration/registration_key.h"
#include "ui/dialogs/pbar.h"
#include "ui/globals.h"
#include "ui/street_list.h"
#include "ui/table_path.h"
#include "ui/table_place.h"
#include "ui/telspr.h"
#include "ui/widgets/application.h"
#include "ui/widgets/cursor.h"
#include "ui/widgets/user_dialogs.h"

namespace ui {

using namespace widgets;
using registration::RegistrationKey;
using store::TelBase;

namespace {

constexpr int kProgressStep = 500;

// Messages that name the table are cut to 255 characters, as they always were.
void ShowCut(const QString& text) { ShowMessage(text.left(255)); }

}  // namespace

bool TForm1::SelectBase(bool Ask, bool MayCancel) {
    CloseTable();
    if (Ask) {
        odBase.Title = QStringLiteral("Выберете используемую базу");
        // The dialog opens at the table in use, whose name a cancel or an
        // Enter keeps; the demo is offered only while there is none.
        const TablePlace place = DialogPlace(TablePathText(BaseInfo.BaseFileName()));
        odBase.InitialDir = place.initialDir;
        odBase.FileName = place.fileName;
        for (;;) {
            const bool chosen = odBase.Execute();
            if (!chosen && MayCancel) return false;
            // Without any table to fall back on, a cancel can only mean that
            // the user wants out.
            if (!chosen && odBase.FileName.isEmpty()) EndProgram();
            if (TakeTableName(odBase.FileName)) break;
        }
    }

    OpenRegisteredTable();
    BaseInfo.SetLayout(TelBase->FieldLayout());
    BaseInfo.SetRecCount(TelBase->FRecCount());
    TelBase->SeekRec(1);

    StreetList streets;
    ReadStreets(streets);
    streets.DropBlankFirst();
    BaseInfo.SetStreetCount(static_cast<std::int32_t>(streets.Entries().size()));
    RegistrationKey(*Reg, RegistrationKey::Opening::Create).WriteRegistration(BaseInfo, streets.Entries());
    OpenAsRegistered();
    return true;
}

// A name that names no file, or whose path is too long for the block, is
// told and not taken.
bool TForm1::TakeTableName(const QString& chosen) {
    const std::string path = TablePath(chosen);
    const QString name = TablePathText(path);  // as the system writes it
    if (!platform::File::Exists(path)) {
        ShowMessage(QStringLiteral("Файл ") + name + QStringLiteral(" не существует"));
        return false;
    }
    if (!BaseInfo.SetBaseFileName(path)) {
        ShowMessage(QStringLiteral("Путь к файлу ") + name +
                    QStringLiteral(" длиннее 255 байт, и программа не может его запомнить. "
                                   "Перенесите таблицу в папку с более коротким путём."));
        return false;
    }
    return true;
}

// The table named on the command line stands where the dialog's choice
// would: taken once, by its full path, as the dialog gives it.
bool TForm1::TakeTableToOpen() {
    if (tableToOpen_.empty()) return false;
    const QString name = QFileInfo(TablePathText(tableToOpen_)).absoluteFilePath();
    tableToOpen_.clear();
    return TakeTableName(name);
}

// At a start with a registration, a table named on the command line that is
// not the registered one is registered, as "&Файл базы" registers a chosen
// one. When it cannot be, the user is told, and the start goes on with the
// table registered before, which the check then reads back.
void TForm1::RegisterTableToOpen() {
    if (tableToOpen_.empty()) return;
    RegistrationKey(*Reg, RegistrationKey::Opening::Existing).ReadBlock(BaseInfo);
    const std::string registered = BaseInfo.BaseFileName();
    if (!TakeTableToOpen() || SameFile(BaseInfo.BaseFileName(), registered)) return;
    try {
        SelectBase(false, false);
    } catch (...) {
        ReportCurrentException();
        // A read that failed half-way left the named table open.
        CloseTable();
        BaseInfo = registration::RegistrationBlock{};
    }
}

bool TForm1::SameFile(const std::string& a, const std::string& b) {
    const QString canonicalA = QFileInfo(TablePathText(a)).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(TablePathText(b)).canonicalFilePath();
}

// On a network share a close can fail after the writes went out, which
// means they may not have reached the file: the user is told. The store is
// closed either way.
void TForm1::CloseTable() {
    if (!TelBase || !TelBase->FOpen()) return;
    const std::string name = TelBase->FFileName();
    if (TelBase->Close() == store::stCannotOpen)
        ShowMessage(QStringLiteral("Файл ") + TablePathText(name) +
                    QStringLiteral(" закрыт с ошибкой: последние изменения могли не попасть в файл."));
}

// Opens the table BaseInfo names; one the user may not write (mode 444, a
// read-only share) is opened for reading, to be searched as any other. One
// that cannot be opened as a table ends the operation with a message that
// says so, the registration unchanged.
void TForm1::OpenRegisteredTable() {
    TelBase->SetFileName(BaseInfo.BaseFileName());
    const std::uint8_t status = TelBase->Open();
    if (status == store::stDone || status == store::stAlreadyOpen) return;
    if (status == store::stCannotOpen && TelBase->OpenToRead() == store::stDone) return;
    throw std::runtime_error("Файл " + BaseInfo.BaseFileName() +
                             " не удаётся открыть как телефонную базу: это не таблица dBase III, или она "
                             "недоступна. Таблица не изменена; другую можно выбрать командой «Файл базы».");
}

// Reads every record once, as far as the file holds them, behind the
// progress window, which goes away (and the cursor comes back) also when the
// reading fails. A long table is read in runs on several threads, each run
// keeping the streets it meets; the runs then join the list in table order,
// so that the list is the one a reading from the first record to the last
// makes.
void TForm1::ReadStreets(StreetList& streets) {
    HourGlass hourGlass;
    auto progress = std::make_unique<dialogs::TForm3>(this);
    progress->ShowAndPaint();
    progress->pb->SetMaxValue(BaseInfo.RecCount());
    std::vector<StreetList::SeenValues> runs;
    const unsigned counted = TelBase->ReadFieldToEndInRuns(
        store::fiUl, [&](unsigned count) { runs.resize(count); },
        [&](unsigned run, std::string_view street) { runs[run].Met(street); },
        [&, shown = std::int64_t{0}](std::int64_t records) mutable {
            const std::int64_t step = records / kProgressStep * kProgressStep;
            if (step == shown) return;
            shown = step;
            progress->pb->SetProgress(static_cast<int>(step));
        });
    for (unsigned run = 0; run < counted; ++run) streets.AddDosRun(runs[run]);
}

// A header that counts more records than the file holds: the read stopped
// at the file's end and lowered the store's count, while the registration
// keeps the header's, which is what opening the table shows at every later
// start. The table is opened again so that the check right after a
// registration compares what those starts compare.
void TForm1::OpenAsRegistered() {
    if (TelBase->FRecCount() == BaseInfo.RecCount()) return;
    CloseTable();
    OpenRegisteredTable();
}

void TForm1::EndProgram() {
    programEnded_ = true;
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
    throw EAbort();
}

// The key is opened for each read, never across a registration, which
// opens it for its own writes.
void TForm1::CheckBase() {
    RegistrationKey(*Reg, RegistrationKey::Opening::Existing).ReadBlock(BaseInfo);
    while (!platform::File::Exists(BaseInfo.BaseFileName())) {
        ShowCut(QStringLiteral("Не могу найти файл ") + TablePathText(BaseInfo.BaseFileName()));
        SelectBase(true, false);
    }
    OpenRegisteredTable();

    if (!BaseInfo.LayoutMatches(TelBase->FieldLayout()) || BaseInfo.RecCount() != TelBase->FRecCount()) {
        ShowCut(QStringLiteral("Файл ") + TablePathText(BaseInfo.BaseFileName()) + QStringLiteral(" был обновлен"));
        SelectBase(false, false);
        TelBase->Open();
    }
    auto streets = RegistrationKey(*Reg, RegistrationKey::Opening::Existing).ReadStreets();
    if (!streets) {
        ShowMessage(QStringLiteral("Данные в реестре повреждены, сейчас произойдет их восстановление"));
        SelectBase(false, false);
        TelBase->Open();
        streets = RegistrationKey(*Reg, RegistrationKey::Opening::Existing).ReadStreets();
    }
    ShowRegisteredCount();
    DBUl->SetItems1251(streets.value_or(std::vector<std::string>{}));
    KeepEditModeOffIfReadOnly();
    // The store refuses every change of such a table; the user hears why
    // before the first edit fails.
    if (!TelBase->ChangeFault().empty())
        ShowMessage(QStringLiteral("Файл ") + TablePathText(BaseInfo.BaseFileName()) +
                    QStringLiteral(" открыт только для чтения: ") + QString::fromUtf8(TelBase->ChangeFault()) +
                    QStringLiteral(". Искать в нём можно, изменения не записываются."));
}

// The note follows the count, whose width changes with it.
void TForm1::ShowRegisteredCount() {
    lbCZap->SetCaption(QStringLiteral("в базе: ") + QString::number(BaseInfo.RecCount()) + QStringLiteral("  "));
    lbReadOnly->move(lbCZap->x() + lbCZap->width(), lbCZap->y());
    lbReadOnly->setVisible(TelBase && TelBase->ReadOnly());
}

QString TForm1::ReadOnlyText() const {
    return QStringLiteral("Файл ") + TablePathText(BaseInfo.BaseFileName()) +
           QStringLiteral(
               " открыт только для чтения: в него нельзя писать (он защищён от записи, или "
               "лежит на диске или в сетевой папке, доступной только для чтения). Искать в нём "
               "можно, а редактирование не включается.");
}

// A table opened for reading cannot take a change: edit mode, on for the
// table open before, goes off, and the user hears why.
void TForm1::KeepEditModeOffIfReadOnly() {
    if (!TelBase->ReadOnly() || !mmEdit_edit->isVisible()) return;
    EditOff();
    ShowMessage(ReadOnlyText());
}

// Entries found in a table no longer open mean nothing in the one opened
// next: the window shows none, as the start-up leaves it.
void TForm1::ForgetFoundEntries() {
    FoundCount = 0;
    ClearFound();
    lbFind->SetCaption(QStringLiteral("найдено: 0"));
}

// The one recovery of a table whose file was replaced or removed under the
// program: the table is let go, the user is told, and the table under its
// name is checked anew.
bool TForm1::OnTheOpenTable(const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (const store::ETableReplaced& replaced) {
        CloseTable();
        ForgetFoundEntries();
        ShowMessage(QString::fromUtf8(replaced.what()) +
                    QStringLiteral("\n\nТаблица будет открыта заново под своим именем."));
        CheckBase();
        return false;
    }
}

void TForm1::mmBase_fileopenClick(QObject*) {
    bool chosen = false;
    try {
        chosen = SelectBase(true, true);
    } catch (...) {
        // The registration was not written: the table registered before
        // is opened again, and then the failure is told.
        BaseInfo = registration::RegistrationBlock{};
        Guarded([this] { CheckBase(); });
        throw;
    }
    if (chosen) {
        ForgetFoundEntries();
    }
    CheckBase();
}

}  // namespace ui
