// abonix-cli check: what is wrong with a table, one finding a line with its
// byte offset; with --repair, a copy of the table first, then the count,
// the end mark and the file's end set right by the store.
#include <cstdio>
#include <filesystem>

#include "cli/cli_support.h"
#include "cli/plural.h"
#include "cli/text_format.h"
#include "store/table_check.h"

namespace cli {

namespace {

using store::TFinding;
using store::TFindingKind;

std::string Hex(std::int64_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte & 0xFF));
    return text;
}

std::string N(std::int64_t n) { return std::to_string(n); }

std::string FieldName(std::int64_t field) {
    // By TFieldIndex (FIO first), the column of each field.
    static const std::size_t kColumnOf[5] = {1, 0, 2, 3, 4};
    return field >= 0 && field < 5 ? kColumnNames[kColumnOf[field]] : "?";
}

std::string Describe(const TFinding& f, const store::TTableCheck& check) {
    switch (f.kind) {
        case TFindingKind::RecordLenUnusable:
            return "длина записи " + N(f.a) + ": таблица с такой длиной не открывается (нужно от 2 до 255)";
        case TFindingKind::HeaderLenUnusable:
            return "длина заголовка " + N(f.a) + " меньше заголовка с пятью описаниями полей (192 байта)";
        case TFindingKind::HeaderPastFile:
            return "длина заголовка " + N(f.a) + " больше всего файла (" + Counted(f.b, "байт", "байта", "байт") + ")";
        case TFindingKind::TooFewFields:
            return "описаний полей " + N(f.a) + ", а нужно пять: телефон, фамилия, улица, дом, квартира";
        case TFindingKind::DescriptorCut:
            return "длина заголовка " + N(f.a) +
                   " не сходится с описаниями полей: на ней обрывается описание поля, а описания должны кончаться "
                   "байтом 0x0D или концом заголовка";
        case TFindingKind::FieldsDontSum:
            return "длины полей вместе " + N(f.a) + ", а длина записи " + N(f.b) +
                   ": должна быть на 1 больше, на байт пометки удаления";
        case TFindingKind::CodePageByte:
            return "байт кодовой страницы (29) " + Hex(f.a) + " означает не 866 (для 866: 0x26 или 0x65)";
        case TFindingKind::CountDiffers:
            return "в заголовке записей " + N(f.a) + ", а целых записей в файле " + N(f.b);
        case TFindingKind::MarkedDeleted:
            return "запись " + N(f.a) + " помечена удалённой («*»): Abonix её показывает, другие программы пропускают";
        case TFindingKind::OddFlag:
            return "у записи " + N(f.a) + " байт пометки " + Hex(f.b) + ", а не пробел или «*»";
        case TFindingKind::ForeignByte:
            return "запись " + N(f.a) + ", поле «" + FieldName(f.c) + "»: байт " + Hex(f.b) +
                   " - не русская буква кодовой страницы 866 и не знак ASCII";
        case TFindingKind::NoEndMark:
            return f.a < 0 ? "нет метки конца 0x1A: файл кончается последней записью"
                           : "на месте метки конца 0x1A байт " + Hex(f.a);
        case TFindingKind::BytesAfterEndMark:
            return "после метки конца ещё " + Counted(f.a, "байт", "байта", "байт");
        case TFindingKind::CutRecord:
            return "запись " + N(check.wholeRecords + 1LL) + " обрезана: в файле " +
                   Counted(f.a, "байт", "байта", "байт") + " из " + N(f.b) + ", метки конца нет";
    }
    return {};
}

const char* UnlistedText(TFindingKind kind) {
    switch (kind) {
        case TFindingKind::MarkedDeleted: return "записей, помеченных удалёнными";
        case TFindingKind::OddFlag: return "записей с другим байтом пометки";
        case TFindingKind::ForeignByte: return "записей с байтами не из текста 866";
        default: return "таких замечаний";
    }
}

// The findings, then a line that sums them up. True when the table is sound.
bool Report(const store::TTableCheck& check, std::ostream& out) {
    for (const TFinding& f : check.findings) out << "смещение " << f.offset << ": " << Describe(f, check) << "\n";
    std::int64_t total = static_cast<std::int64_t>(check.findings.size());
    for (std::size_t k = 0; k < store::kFindingKinds; ++k) {
        if (check.unlisted[k] == 0) continue;
        out << "... и ещё " << UnlistedText(static_cast<TFindingKind>(k)) << ": " << check.unlisted[k] << "\n";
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

void Check(const std::string& path, store::TTableCheck& check) {
    switch (store::CheckTable(path, check)) {
        case store::TCheckStatus::Done: return;
        case store::TCheckStatus::NoSuchFile:
            throw OpenError("файл \"" + path + "\" не открыт: " + WhyNotOpened(path, "файла с таким именем нет"));
        case store::TCheckStatus::CannotRead: throw OpenError("файл \"" + path + "\" не читается");
        case store::TCheckStatus::NotATable:
            throw OpenError("файл \"" + path + "\" короче заголовка таблицы с пятью полями (192 байта)");
    }
}

void ReportMend(const store::TMendResult& mend, std::ostream& out) {
    if (mend.endMarkPut) out << "Поставлена метка конца.\n";
    if (mend.bytesCut > 0) out << "Отрезано байт после метки конца: " << mend.bytesCut << ".\n";
    if (mend.oldCount != mend.newCount)
        out << "Число записей в заголовке: было " << mend.oldCount << ", стало " << mend.newCount << ".\n";
}

// The copy is made before the first byte changes and never over a file
// that is there already, which may be the copy of an earlier repair.
bool Backup(const std::string& path, const std::string& backup, std::ostream& err) {
    std::error_code error;
    if (std::filesystem::exists(PathOf(backup), error) ||
        !std::filesystem::copy_file(PathOf(path), PathOf(backup), std::filesystem::copy_options::none, error)) {
        err << "abonix-cli check: копия \"" << backup << "\" "
            << (error ? "не сделана: " + error.message() : std::string("уже есть: уберите или переименуйте её"))
            << "; таблица не тронута\n";
        return false;
    }
    return true;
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

    store::TTableCheck check;
    Check(path, check);
    const bool sound = Report(check, out);
    if (!repair) return sound ? kDone : kFindings;
    const bool mend = check.Mendable();
    const bool markCodePage = check.codePageUnstated && check.storeChanges;
    if (!sound && !mend)
        err << "abonix-cli check: "
            << (check.storeChanges
                    ? "--repair поправляет только число записей, метку конца и байты после неё; остальное оставлено "
                      "как есть"
                    : "таблицу с таким заголовком --repair не чинит: поля и длины заголовка не трогаются")
            << "\n";
    if (!mend && !markCodePage) return sound ? kDone : kFindings;
    const std::string backup = path + ".bak";
    {
        OpenTable table(path);  // first, so that a table that cannot be written leaves no copy behind
        if (!Backup(path, backup, err)) return sound ? kDone : kFindings;  // the code page alone: still sound
        out << "Копия до исправления: " << backup << "\n";
        if (mend) ReportMend(table->Mend(), out);
        if (markCodePage && table->MarkCodePage866())
            out << "Кодовая страница записана: байт 29 теперь 0x26 (866).\n";
    }
    out << "После исправления:\n";
    Check(path, check);
    return Report(check, out) ? kDone : kFindings;
}

}  // namespace cli
