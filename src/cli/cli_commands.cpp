// The commands of abonix-cli, each on the store's own operations.
#include "cli/cli_search.h"
#include "cli/cli_support.h"
#include "cli/found_rows.h"

namespace cli {

using store::TBaseRec;

namespace {

void RequireArgs(const std::vector<std::string>& args, std::size_t count) {
    if (args.size() < count) throw UsageError("не хватает аргументов");
    if (args.size() > count) throw UsageError("лишний аргумент \"" + args[count] + "\"");
}

// The five values TEL FIO UL DOM KV starting at args[first], checked before
// the table is opened, so that a refusal writes nothing.
TBaseRec RecFromArgs(const std::vector<std::string>& args, std::size_t first) {
    TBaseRec rec;
    rec.Tel = ToStore(args[first], "телефон");
    rec.FIO = ToStore(args[first + 1], "ФИО");
    rec.Ul = ToStore(args[first + 2], "улица");
    rec.Dom = ToStore(args[first + 3], "дом");
    rec.Kv = ToStore(args[first + 4], "квартира");
    return rec;
}

// The values after --expect, if the command has them at args[first]: the
// record as find or get printed it, filling blanks or not.
std::optional<TBaseRec> ExpectedFromArgs(const std::vector<std::string>& args, std::size_t first, std::int32_t n) {
    if (args.size() <= first) return std::nullopt;
    if (args[first] != "--expect")
        throw UsageError((args[first].rfind("--", 0) == 0 ? "неизвестный ключ \"" : "лишний аргумент \"") + args[first] +
                         "\"");
    if (args.size() != first + 6) throw UsageError("после --expect нужны пять значений: ТЕЛ ФИО УЛИЦА ДОМ КВ");
    TBaseRec found = RecFromArgs(args, first + 1);
    for (std::string* value : {&found.Tel, &found.FIO, &found.Ul, &found.Dom, &found.Kv})
        value->erase(value->find_last_not_of(' ') + 1);
    found.RecNo = n;
    return found;
}

std::string ShowName(const std::string& name) {
    std::string shown;
    for (char c : name) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += FromStore(std::string(1, c));
    }
    return shown;
}

}  // namespace

int CmdInfo(const std::vector<std::string>& args, std::ostream& out) {
    RequireArgs(args, 1);
    OpenTable table(args[0]);
    static const std::pair<store::TFieldIndex, const char*> kFields[] = {
        {store::fiTel, "телефон"}, {store::fiFIO, "ФИО"}, {store::fiUl, "улица"},
        {store::fiDom, "дом"},     {store::fiKv, "квартира"}};
    out << "Файл: " << args[0] << "\n"
        << "Записей по заголовку: " << table->FRecCount() << "\n"
        << "Длина заголовка: " << table->FHeaderLen() << "\n"
        << "Длина записи: " << table->FRecLen() << "\n"
        << "Поля:\n";
    for (const auto& [index, role] : kFields) {
        const store::TFieldInfo& field = table->FieldLayout()[index];
        out << "  " << ShowName(field.Name) << "\t" << field.Len << "\t(" << role << ")\n";
    }
    out << "Размер файла: " << table->FileSize() << "\n"
        << "Метка конца: " << (table->EndMarkInPlace() ? "на месте" : "нет") << "\n"
        << "Целых записей в файле: " << table->WholeRecordsInFile() << "\n";
    return kDone;
}

int CmdFind(const std::vector<std::string>& args, std::ostream& out) {
    if (args.empty()) throw UsageError("не указана таблица");
    SearchOptions search;
    bool countOnly = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (TakeSearchOption(args, i, search)) continue;
        if (args[i] != "--count") throw UsageError("неизвестный ключ \"" + args[i] + "\"");
        countOnly = true;
    }
    OpenTable table(args[0]);
    if (countOnly) {  // counted in place: no record is copied, and the order does not matter
        out << (search.ext ? table->CountExt(search.criteria) : table->Count(search.criteria)) << "\n";
        return kDone;
    }
    const std::int32_t found = RunSearch(*table, search);
    WriteFoundRows(*table, found, out, AppendRecLine);
    return kDone;
}

int CmdGet(const std::vector<std::string>& args, std::ostream& out) {
    RequireArgs(args, 2);
    const std::int32_t n = ParseRecNo(args[1], args[0]);
    OpenTable table(args[0]);
    TBaseRec rec;
    if (n >= 1 && n <= table->FRecCount()) table->ReadRec(n, rec);
    if (rec.RecNo != n || n < 1)
        throw store::ERecordRange("записи номер " + args[1] + " нет в таблице \"" + args[0] + "\" (записей: " +
                                  std::to_string(table->FRecCount()) + ")");
    PrintRec(out, rec);
    return kDone;
}

int CmdAppend(const std::vector<std::string>& args, std::ostream& out) {
    RequireArgs(args, 6);
    const TBaseRec rec = RecFromArgs(args, 1);
    OpenTable table(args[0]);
    table->AppendRec(rec);
    out << table->FRecCount() << "\n";
    return kDone;
}

int CmdUpdate(const std::vector<std::string>& args, std::ostream& /*out: prints nothing*/) {
    if (args.size() < 7) RequireArgs(args, 7);
    TBaseRec rec = RecFromArgs(args, 2);
    rec.RecNo = ParseRecNo(args[1], args[0]);
    const std::optional<TBaseRec> found = ExpectedFromArgs(args, 7, rec.RecNo);
    OpenTable table(args[0]);
    if (found)
        table->UpdateRec(rec, *found);
    else
        table->UpdateRec(rec);
    return kDone;
}

int CmdDelete(const std::vector<std::string>& args, std::ostream& out) {
    if (args.size() < 2) RequireArgs(args, 2);
    const std::int32_t n = ParseRecNo(args[1], args[0]);
    const std::optional<TBaseRec> found = ExpectedFromArgs(args, 2, n);
    OpenTable table(args[0]);
    out << (found ? table->DeleteRec(*found) : table->DeleteRec(n)) << "\n";
    return kDone;
}

}  // namespace cli
