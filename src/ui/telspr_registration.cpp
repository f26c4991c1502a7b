// Registration of the phone-book table: choosing it, reading it once to
// collect its streets, and checking it against the file at start-up.
#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <memory>
#include <optional>

#include "platform/file.h"
#include "text/cp1251.h"
#include "ui/base_info.h"
#include "ui/comma_text.h"
#include "ui/dialogs/pbar.h"
#include "ui/registration_key.h"
#include "ui/street_list.h"
#include "ui/telspr.h"
#include "ui/widgets/application.h"
#include "ui/widgets/cursor.h"
#include "ui/widgets/user_dialogs.h"

namespace ui {

using namespace widgets;

platform::Registry* Reg = nullptr;

namespace {

constexpr int kProgressStep = 500;

QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Messages that name the table are cut to 255 characters, as they always were.
void ShowCut(const QString& text) { ShowMessage(text.left(255)); }

// The street list as the registry keeps it, or nothing when the value is
// missing, not a string, or not text the window can show.
std::optional<std::vector<std::string>> StoredStreets() {
    if (!Reg->ValueExists(kValueStreet)) return std::nullopt;
    std::string utf8;
    try {
        utf8 = Reg->ReadString(kValueStreet);
    } catch (const platform::RegistryError&) {
        return std::nullopt;
    }
    const auto win = text::Utf8ToCp1251(utf8);
    if (!win) return std::nullopt;
    return FromCommaText(*win);
}

// What the registration key holds of a registration, to be put back.
struct TStoredRegistration {
    std::optional<std::string> version;
    std::optional<std::vector<std::uint8_t>> block;
    std::optional<std::string> streets;

    static TStoredRegistration Read(platform::Registry& reg) {
        TStoredRegistration r;
        try {
            if (reg.ValueExists(kValueVersion)) r.version = reg.ReadString(kValueVersion);
            if (reg.ValueExists(kValueStreet)) r.streets = reg.ReadString(kValueStreet);
            if (reg.ValueExists(kValueIDBase)) {
                std::vector<std::uint8_t> bytes(TBaseInfo::kSize);
                bytes.resize(reg.ReadBinaryData(kValueIDBase, bytes.data(), bytes.size()));
                r.block = std::move(bytes);
            }
        } catch (const platform::RegistryError&) {
            // A value of another type is not put back; the start-up mends it.
        }
        return r;
    }

    // As far as the registry lets it: this runs when a write just failed.
    void PutBack(platform::Registry& reg) const noexcept {
        try {
            if (version) reg.WriteString(kValueVersion, *version); else reg.DeleteValue(kValueVersion);
            if (block) reg.WriteBinaryData(kValueIDBase, block->data(), block->size()); else reg.DeleteValue(kValueIDBase);
            if (streets) reg.WriteString(kValueStreet, *streets); else reg.DeleteValue(kValueStreet);
        } catch (...) {
        }
    }
};

}  // namespace

bool TForm1::SelectBase(bool Ask, bool MayCancel) {
    CloseTable();
    if (Ask) {
        odBase.Title = QStringLiteral("Выберете используемую базу");
        for (;;) {
            const bool chosen = odBase.Execute();
            if (!chosen && MayCancel) return false;
            // Without any table to fall back on, a cancel can only mean that
            // the user wants out.
            if (!chosen && odBase.FileName.isEmpty()) EndProgram();
            const QString name = odBase.FileName;
            const std::string path = QFile::encodeName(name).toStdString();
            if (!platform::File::Exists(path)) {
                ShowMessage(QStringLiteral("Файл ") + name + QStringLiteral(" не существует"));
                continue;
            }
            if (!BaseInfo.SetBaseFileName(path)) {
                ShowMessage(QStringLiteral("Путь к файлу ") + name +
                            QStringLiteral(" длиннее 255 байт, и программа не может его запомнить. "
                                           "Перенесите таблицу в папку с более коротким путём."));
                continue;
            }
            break;
        }
    }

    OpenRegisteredTable();
    BaseInfo.SetLayout(TelBase->FieldLayout());
    BaseInfo.SetRecCount(TelBase->FRecCount());
    TelBase->SeekRec(1);

    TStreetList streets;
    ReadStreets(streets);
    streets.DropBlankFirst();
    BaseInfo.SetStreetCount(static_cast<std::int32_t>(streets.Entries().size()));
    WriteRegistration(streets);
    return true;
}

// On a network share a close can fail after the writes went out, which
// means they may not have reached the file: the user is told. The store is
// closed either way.
void TForm1::CloseTable() {
    if (!TelBase || !TelBase->FOpen()) return;
    const std::string name = TelBase->FFileName();
    if (TelBase->Close() == store::stCannotOpen)
        ShowMessage(QStringLiteral("Файл ") + PathText(name) +
                    QStringLiteral(" закрыт с ошибкой: последние изменения могли не попасть в файл."));
}

// Opens the table BaseInfo names; one that cannot be opened as a table ends
// the operation with a message that says so, the registration unchanged.
void TForm1::OpenRegisteredTable() {
    TelBase->SetFileName(BaseInfo.BaseFileName());
    const std::uint8_t status = TelBase->Open();
    if (status == store::stDone || status == store::stAlreadyOpen) return;
    throw std::runtime_error("Файл " + BaseInfo.BaseFileName() +
                             " не удаётся открыть как телефонную базу: это не таблица dBase III, или она "
                             "защищена от записи, или недоступна. Таблица не изменена; другую можно "
                             "выбрать командой «Файл базы».");
}

// Reads every record once, as far as the file holds them, behind the
// progress window, which goes away (and the cursor comes back) also when the
// reading fails.
void TForm1::ReadStreets(TStreetList& streets) {
    THourGlass hourGlass;
    auto progress = std::make_unique<dialogs::TForm3>(this);
    progress->ShowAndPaint();
    progress->pb->SetMaxValue(BaseInfo.RecCount());
    int counter = 0;
    TelBase->ReadFieldToEnd(store::fiUl, [&](std::string_view street) {
        streets.AddDos(street);
        if (++counter % kProgressStep == 0) progress->pb->SetProgress(counter);
    });
}

// The three values make one registration: when one of them cannot be
// written (a full disk), those written already are put back as they were,
// so that no start finds a block of one table beside the streets of another.
void TForm1::WriteRegistration(const TStreetList& streets) {
    const auto commaText = ToCommaText(streets.Entries());
    Reg->OpenKey(kRegistrationKey, true);
    const TStoredRegistration before = TStoredRegistration::Read(*Reg);
    try {
        Reg->WriteString(kValueVersion, kRegistrationVersion);
        Reg->WriteBinaryData(kValueIDBase, BaseInfo.Raw().data(), TBaseInfo::kSize);
        Reg->WriteString(kValueStreet, text::Cp1251ToUtf8(commaText));
    } catch (...) {
        before.PutBack(*Reg);
        Reg->CloseKey();
        throw;
    }
    Reg->CloseKey();
}

void TForm1::EndProgram() {
    programEnded_ = true;
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
    throw EAbort();
}

// A block of another size or type counts as missing: what BaseInfo holds stays.
void TForm1::ReadRegistrationBlock() {
    if (!Reg->ValueExists(kValueIDBase)) return;
    TBaseInfo::Bytes block{};
    std::size_t size = 0;
    try {
        size = Reg->ReadBinaryData(kValueIDBase, block.data(), block.size());
    } catch (const platform::RegistryError&) {
        return;
    }
    if (size == TBaseInfo::kSize) BaseInfo.Raw() = block;
}

void TForm1::CheckBase() {
    Reg->OpenKey(kRegistrationKey, false);
    ReadRegistrationBlock();
    while (!platform::File::Exists(BaseInfo.BaseFileName())) {
        ShowCut(QStringLiteral("Не могу найти файл ") + PathText(BaseInfo.BaseFileName()));
        Reg->CloseKey();
        SelectBase(true, false);
        Reg->OpenKey(kRegistrationKey, false);
    }
    OpenRegisteredTable();

    if (!BaseInfo.LayoutMatches(TelBase->FieldLayout()) || BaseInfo.RecCount() != TelBase->FRecCount()) {
        ShowCut(QStringLiteral("Файл ") + PathText(BaseInfo.BaseFileName()) + QStringLiteral(" был обновлен"));
        Reg->CloseKey();
        SelectBase(false, false);
        Reg->OpenKey(kRegistrationKey, false);
        TelBase->Open();
    }
    auto streets = StoredStreets();
    if (!streets) {
        ShowMessage(QStringLiteral("Данные в реестре повреждены, сейчас произойдет их восстановление"));
        Reg->CloseKey();
        SelectBase(false, false);
        Reg->OpenKey(kRegistrationKey, false);
        TelBase->Open();
        streets = StoredStreets();
    }
    ShowRegisteredCount();
    DBUl->SetItems1251(streets.value_or(std::vector<std::string>{}));
    Reg->CloseKey();
    // The store refuses every change of such a table; the user hears why
    // before the first edit fails.
    if (!TelBase->ChangeFault().empty())
        ShowMessage(QStringLiteral("Файл ") + PathText(BaseInfo.BaseFileName()) +
                    QStringLiteral(" открыт только для чтения: ") + QString::fromUtf8(TelBase->ChangeFault()) +
                    QStringLiteral(". Искать в нём можно, изменения не записываются."));
}

void TForm1::ShowRegisteredCount() {
    lbCZap->SetCaption(QStringLiteral("в базе: ") + QString::number(BaseInfo.RecCount()) + QStringLiteral("  "));
}

// Entries found in a table no longer open mean nothing in the one opened
// next: the window shows none, as the start-up leaves it.
void TForm1::ForgetFoundEntries() {
    FoundCount = 0;
    ClearFound();
    lbFind->SetCaption(QStringLiteral("найдено: 0"));
}

void TForm1::ReopenReplacedTable(const std::exception& replaced) {
    CloseTable();
    ForgetFoundEntries();
    ShowMessage(QString::fromUtf8(replaced.what()) +
                QStringLiteral("\n\nТаблица будет открыта заново под своим именем."));
    CheckBase();
}

void TForm1::mmBase_fileopenClick(QObject*) {
    bool chosen = false;
    try {
        chosen = SelectBase(true, true);
    } catch (...) {
        // The registration was not written: the table registered before
        // is opened again, and then the failure is told.
        BaseInfo = TBaseInfo{};
        Guarded([this] { CheckBase(); });
        throw;
    }
    if (chosen) {
        ForgetFoundEntries();
    }
    CheckBase();
}

}  // namespace ui
