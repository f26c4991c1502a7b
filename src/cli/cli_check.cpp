// abonix-cli check: what is wrong with a table, one finding a line with its
// byte offset; with --repair, a copy of the table first, then the count,
// the end mark and the file's end set right by the store.
//
// A check reads the table as one state, under the read lock that changes
// wait for, so that a table that others are changing is never taken for
// damaged; a repair of a table found damaged holds the change lock from
// before it reads the table again to after it has read it mended, so that
// it decides on what it mends.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "cli/cli_support.h"
#include "cli/plural.h"
#include "cli/text_format.h"
#include "cli/wait_notice.h"
#include "file/io_error.h"
#include "store/table_check.h"
#include "store/table_lock.h"

namespace cli {

namespace {

using store::Finding;
using store::FindingKind;
using store::TBase;

std::string Hex(std::int64_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte & 0xFF));
    return text;
}

std::string N(std::int64_t n) { return std::to_string(n); }

std::string FieldName(std::int64_t field) {
    if (field < 0 || field >= static_cast<std::int64_t>(store::kFieldCount)) return "?";
    return ColumnName(store::FileColumnOf(static_cast<store::FieldIndex>(field)));
}

std::string Describe(const Finding& f, const store::TableCheck& check) {
    switch (f.kind) {
        case FindingKind::RecordLenUnusable:
            return "длина записи " + N(f.a) + ": таблица с такой длиной не открывается (нужно от 2 до 255)";
        case FindingKind::HeaderLenUnusable:
            return "длина заголовка " + N(f.a) + " меньше заголовка с пятью описаниями полей (192 байта)";
        case FindingKind::HeaderPastFile:
            return "длина заголовка " + N(f.a) + " больше всего файла (" + Counted(f.b, "байт", "байта", "байт") + ")";
        case FindingKind::TooFewFields:
            return "описаний полей " + N(f.a) + ", а нужно пять: телефон, фамилия, улица, дом, квартира";
        case FindingKind::DescriptorCut:
            return "длина заголовка " + N(f.a) +
                   " не сходится с описаниями полей: на ней обрывается описание поля, а описания должны кончаться "
                   "байтом 0x0D или концом заголовка";
        case FindingKind::FieldsDontSum:
            return "длины полей вместе " + N(f.a) + ", а длина записи " + N(f.b) +
                   ": должна быть на 1 больше, на байт пометки удаления";
        case FindingKind::CodePageByte:
            return "байт кодовой страницы (29) " + Hex(f.a) + " означает не 866 (для 866: 0x26 или 0x65)";
        case FindingKind::CountDiffers: return "в заголовке записей " + N(f.a) + ", а целых записей в файле " + N(f.b);
        case FindingKind::MarkedDeleted:
            return "запись " + N(f.a) + " помечена удалённой («*»): Abonix её показывает, другие программы пропускают";
        case FindingKind::OddFlag: return "у записи " + N(f.a) + " байт пометки " + Hex(f.b) + ", а не пробел или «*»";
        case FindingKind::ForeignByte:
            return "запись " + N(f.a) + ", поле «" + FieldName(f.c) + "»: байт " + Hex(f.b) +
                   " - не русская буква кодовой страницы 866 и не знак ASCII";
        case FindingKind::NoEndMark:
            return f.a < 0 ? "нет метки конца 0x1A: файл кончается последней записью"
                           : "на месте метки конца 0x1A байт " + Hex(f.a);
        case FindingKind::BytesAfterEndMark: return "после метки конца ещё " + Counted(f.a, "байт", "байта", "байт");
        case FindingKind::CutRecord:
            return "запись " + N(check.wholeRecords + 1LL) + " обрезана: в файле " +
                   Counted(f.a, "байт", "байта", "байт") + " из " + N(f.b) + ", метки конца нет";
        case FindingKind::InterruptedDelete:
            return "удаление записи было прервано: рядом остался его журнал \"" + check.journal +
                   "\"; check --repair доделает удаление (как и следующее изменение таблицы)";
    }
    return {};
}

const char* UnlistedText(FindingKind kind) {
    switch (kind) {
        case FindingKind::MarkedDeleted: return "записей, помеченных удалёнными";
        case FindingKind::OddFlag: return "записей с другим байтом пометки";
        case FindingKind::ForeignByte: return "записей с байтами не из текста 866";
        default: return "таких замечаний";
    }
}

// The findings, then a line that sums them up. True when the table is sound.
bool Report(const store::TableCheck& check, std::ostream& out) {
    for (const Finding& f : check.findings) out << "смещение " << f.offset << ": " << Describe(f, check) << "\n";
    std::int64_t total = static_cast<std::int64_t>(check.findings.size());
    for (std::size_t k = 0; k < store::kFindingKinds; ++k) {
        if (check.unlisted[k] == 0) continue;
        out << "... и ещё " << UnlistedText(static_cast<FindingKind>(k)) << ": " << check.unlisted[k] << "\n";
        total += check.unlisted[k];
    }
    if (check.codePageUnstated)  // sound, as LibreOffice saves a table: told, not counted
        out << "Примечание: кодовая страница не указана (байт 29 равен 0, так сохраняет LibreOffice); текст "
               "читается как 866"
            << (check.storeChanges ? ", check --repair запишет 0x26" : "") << ".\n";
    if (check.Sound())
        out << "Таблица в порядке: записей " << check.wholeRecords << ".\n";
    else
        out << "Замечаний: " << total << ".\n";
    return check.Sound();
}

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void Check(const std::string& path, store::TableCheck& check) {
    switch (store::CheckTable(path, check)) {
        case store::CheckStatus::Done: return;
        case store::CheckStatus::NoSuchFile:
            throw OpenError("файл \"" + path +
                            "\" не открыт: " + WhyNotOpened(path, "файла с таким именем нет", Access::Read));
        case store::CheckStatus::CannotRead: throw OpenError("файл \"" + path + "\" не читается");
        case store::CheckStatus::NotATable:
            throw OpenError("файл \"" + path + "\" короче заголовка таблицы с пятью полями (192 байта)");
    }
}

void ReportMend(const store::MendResult& mend, std::ostream& out) {
    if (mend.deleteFinished) out << "Доделано прерванное удаление записи.\n";
    if (mend.endMarkPut) out << "Поставлена метка конца.\n";
    if (mend.bytesCut > 0) out << "Отрезано байт после метки конца: " << mend.bytesCut << ".\n";
    if (mend.oldCount != mend.newCount)
        out << "Число записей в заголовке: было " << mend.oldCount << ", стало " << mend.newCount << ".\n";
}

// Under the read lock when the file opens for reading; a file that does not
// is checked as it is, for the check to name what is wrong with it.
void CheckUnderReadLock(const std::string& path, store::TableCheck& check) {
    platform::File file;
    if (file.OpenToRead(path) != 0) return Check(path, check);
    store::ReadLock lock(file, WaitNoticeFor(path));
    Check(path, check);
}

constexpr std::size_t kCopyBlock = 1 << 20;

// Every byte of the file at `from` into a file made new at `to`, with the
// permission bits (and where it may, the owner) of `from`, on the disk
// before it returns. *made says whether `to` is the copy's, to be removed
// if the copy fails: a name that was taken is someone else's.
void CopyWhole(const std::string& from, const std::string& to, bool& made) {
    made = false;
    platform::File in, out;
    if (const int code = in.OpenToRead(from)) throw platform::IoError(code, from);
    if (const int code = out.CreateNewLike(to, in)) throw platform::IoError(code, to);
    made = true;
    std::vector<char> block(kCopyBlock);
    for (std::size_t got; (got = in.Read(block.data(), block.size())) > 0;) out.Write(block.data(), got);
    out.Flush();
    if (const int code = out.Close()) throw platform::IoError(code, to);
}

void RefuseCopy(const std::string& backup, const std::string& why, std::ostream& err) {
    err << "abonix-cli check: копия \"" << backup << "\" " << why << "; таблица не тронута\n";
}

// Whether anything goes by the name: a file, a folder, or a link, even
// one that leads nowhere.
bool Taken(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(PathOf(path), error).type() != std::filesystem::file_type::not_found;
}

// A name for the copy while it is made that no one can have prepared.
std::string PartialName(const std::string& backup) {
    std::random_device random;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x.tmp", static_cast<unsigned>(random()),
                  static_cast<unsigned>(random()));
    return backup + suffix;
}

// The whole copy takes the copy's name, never over anything there: a
// second name made for it fails when the name is taken, a link's too. Where
// the file system has no second names (FAT), the copy is renamed once the
// name is seen free.
bool Publish(const std::string& partial, const std::string& backup, std::ostream& err) {
    std::error_code error;
    std::filesystem::create_hard_link(PathOf(partial), PathOf(backup), error);
    if (error && !Taken(backup)) {
        error.clear();
        std::filesystem::rename(PathOf(partial), PathOf(backup), error);
    }
    if (error) {
        const bool taken = Taken(backup);
        const std::string why = error.message();
        std::filesystem::remove(PathOf(partial), error);
        RefuseCopy(backup, taken ? "уже есть: уберите или переименуйте её" : "не сделана: " + why, err);
        return false;
    }
    std::filesystem::remove(PathOf(partial), error);
    return true;
}

// Earlier versions made the copy under the one name ТАБЛИЦА.bak.tmp; what
// an interrupted one left there goes. Only a plain file: a link there was
// put by someone else, and is no copy of ours.
void RemoveOldLeftover(const std::string& backup) {
    const std::string old = backup + ".tmp";
    std::error_code error;
    if (std::filesystem::symlink_status(PathOf(old), error).type() == std::filesystem::file_type::regular)
        std::filesystem::remove(PathOf(old), error);
}

// A copy cut off while it was made (the process killed) leaves its
// working name behind. Such a file goes only when nothing else can be
// meant: a name of exactly the form PartialName gives, a plain file (never
// a link), owned by this user or the table's owner.
bool IsPartialName(const std::string& name, const std::string& backupName) {
    const std::size_t digits = 16;
    const std::string tail = ".tmp";
    if (name.size() != backupName.size() + 1 + digits + tail.size() || name.compare(0, backupName.size(), backupName))
        return false;
    if (name[backupName.size()] != '.' || name.compare(name.size() - tail.size(), tail.size(), tail)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(backupName.size() + 1),
                       name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(c); });
}

void RemovePartialCopies(const std::string& path, const std::string& backup, std::ostream& err) {
    platform::File table;
    if (table.OpenToRead(path) != 0) return;
    const std::filesystem::path backupPath = PathOf(backup);
    const std::u8string backupName8 = backupPath.filename().u8string();
    const std::string backupName(backupName8.begin(), backupName8.end());
    std::error_code error;
    const std::filesystem::path folder = backupPath.has_parent_path() ? backupPath.parent_path() : ".";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::u8string name8 = entry.path().filename().u8string();
        const std::string name(name8.begin(), name8.end());
        if (!IsPartialName(name, backupName) || !entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        const std::u8string u8 = entry.path().u8string();
        platform::File left;
        if (left.OpenOwnedBeside(std::string(u8.begin(), u8.end()), table) != 0) continue;
        left.Close();
        if (std::filesystem::remove(entry.path(), error))
            err << "abonix-cli check: убрана недоделанная копия \"" << std::string(u8.begin(), u8.end())
                << "\", оставшаяся от прерванного исправления\n";
    }
}

// The copy is made before the first byte changes and never over a file
// that is there already, which may be the copy of an earlier repair, nor
// through a link put at its name. It is written under a fresh name of its
// own and takes the copy's name only when whole and on the disk, so a copy
// that fails (a full disk) leaves nothing behind.
bool Backup(const std::string& path, const std::string& backup, std::ostream& err) {
    if (Taken(backup)) {
        RefuseCopy(backup, "уже есть: уберите или переименуйте её", err);
        return false;
    }
    RemoveOldLeftover(backup);
    RemovePartialCopies(path, backup, err);
    const std::string partial = PartialName(backup);
    bool made = false;
    try {
        CopyWhole(path, partial, made);
    } catch (const platform::IoError& e) {
        std::error_code error;
        if (made) std::filesystem::remove(PathOf(partial), error);
        RefuseCopy(backup, std::string("не сделана: ") + e.what(), err);
        return false;
    }
    return Publish(partial, backup, err);
}

// Tells what a repair leaves as it is, when it cannot mend the findings.
void TellUnmendable(const store::TableCheck& check, std::ostream& err) {
    err << "abonix-cli check: "
        << (check.storeChanges ? "--repair поправляет только число записей, метку конца и байты после неё; "
                                 "остальное оставлено как есть"
                               : "таблицу с таким заголовком --repair не чинит: поля и длины заголовка не трогаются")
        << "\n";
}

// What a repair would change: the mendable findings, and the code page a
// table that states none is given (a sound table otherwise).
bool WantsRepair(const store::TableCheck& check) {
    return check.Mendable() || (check.codePageUnstated && check.storeChanges);
}

// Holds the store's change lock for as long as it lives.
class ChangesHeld {
public:
    explicit ChangesHeld(TBase& table) : table_(table) { table_.LockChanges(); }
    ~ChangesHeld() { table_.UnlockChanges(); }
    ChangesHeld(const ChangesHeld&) = delete;
    ChangesHeld& operator=(const ChangesHeld&) = delete;

private:
    TBase& table_;
};

// A sound table is left as the read lock showed it, so that a repair of a
// sound table keeps changes waiting no longer than a check does. Otherwise
// the repair decides on what it reads again under the change lock, which it
// holds until it has read the mended table. A table the store does not open
// cannot be mended nor locked for a change: the store's refusal is the
// answer.
int Repair(const std::string& path, std::ostream& out, std::ostream& err) {
    store::TableCheck check;
    CheckUnderReadLock(path, check);
    if (!WantsRepair(check)) {  // sound, or nothing a repair can mend: decided on one state as it is
        const bool sound = Report(check, out);
        if (!sound) TellUnmendable(check, err);
        return sound ? kDone : kFindings;
    }
    TBase table;
    table.SetFileName(path);
    table.SetLockWaitWatch(WaitNoticeFor(path));
    if (table.Open() != store::stDone) {
        Report(check, out);
        OpenTable refused(path, Access::Change);  // raises the store's refusal
        return kFindings;
    }
    ChangesHeld held(table);
    Check(path, check);
    const bool sound = Report(check, out);
    const bool mend = check.Mendable();
    const bool markCodePage = check.codePageUnstated && check.storeChanges;
    if (!sound && !mend) TellUnmendable(check, err);
    if (!mend && !markCodePage) return sound ? kDone : kFindings;
    const std::string backup = path + ".bak";
    if (!Backup(path, backup, err)) return sound ? kDone : kFindings;  // the code page alone: still sound
    out << "Копия до исправления: " << backup << "\n";
    if (mend) ReportMend(table.Mend(), out);
    if (markCodePage && table.MarkCodePage866()) out << "Кодовая страница записана: байт 29 теперь 0x26 (866).\n";
    out << "После исправления:\n";
    Check(path, check);
    return Report(check, out) ? kDone : kFindings;
}

}  // namespace

int CmdCheck(const Args& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> names;
    bool repair = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!args.IsOption(i))
            names.push_back(a);
        else if (a == "--repair")
            repair = true;
        else
            throw UsageError("неизвестный ключ \"" + a + "\"");
    }
    if (names.empty()) throw UsageError("не указана таблица");
    if (names.size() > 1) throw UsageError("лишний аргумент \"" + names[1] + "\"");
    const std::string& path = names[0];
    if (repair) return Repair(path, out, err);

    store::TableCheck check;
    CheckUnderReadLock(path, check);
    return Report(check, out) ? kDone : kFindings;
}

}  // namespace cli
