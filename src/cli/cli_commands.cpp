// The commands of abonix-cli, each on the store's own operations.
#include "cli/cli_search.h"
#include "cli/cli_support.h"
#include "cli/found_rows.h"
#include "cli/plural.h"

namespace cli {

using store::TBase;
using store::TBaseRec;

namespace {

void RequireArgs(const Args& args, std::size_t count) {
    if (args.size() < count) throw UsageError("не хватает аргументов");
    if (args.size() > count) throw UsageError("лишний аргумент \"" + args[count] + "\"");
}

// The five values in the order of the arguments, with the names a message
// gives them and the fields they go to.
struct ValueArg {
    std::string TBaseRec::*field;
    const char* name;
    store::FieldIndex index;
};
constexpr std::array<const char*, store::kFieldCount> kValueNames = {"телефон", "ФИО", "улица", "дом", "квартира"};
constexpr std::array<ValueArg, store::kFieldCount> kValueArgs = [] {
    std::array<ValueArg, store::kFieldCount> args{};
    for (std::size_t c = 0; c < store::kFieldCount; ++c) {
        const store::FieldIndex field = store::kFileOrder[c];
        args[c] = {store::kRecFields[field], kValueNames[c], field};
    }
    return args;
}();

// Takes --truncate out of the options, where it stands among them; whether
// it was there.
bool TakeTruncate(Args& args) {
    bool given = false;
    for (std::size_t i = 0; i < args.size();) {
        if (!args.IsOption(i) || args[i] != "--truncate") {
            ++i;
            continue;
        }
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        if (args.operandsFrom != static_cast<std::size_t>(-1)) --args.operandsFrom;
        given = true;
    }
    return given;
}

// The five values TEL FIO UL DOM KV starting at args[first], checked before
// the table is opened, so that a refusal writes nothing. Values to be
// written take only what the table holds as itself; values a record is
// expected to hold, whatever it may hold.
TBaseRec RecFromArgs(const Args& args, std::size_t first, bool written) {
    TBaseRec rec;
    for (std::size_t c = 0; c < store::kFieldCount; ++c) {
        const std::string& value = args[first + c];
        rec.*kValueArgs[c].field =
            written ? ValueToStore(value, kValueArgs[c].name) : ToStore(value, kValueArgs[c].name);
    }
    return rec;
}

// The values after --expect, if the command has them at args[first]: the
// record as find or get printed it, filling blanks or not.
std::optional<TBaseRec> ExpectedFromArgs(const Args& args, std::size_t first, std::int32_t n) {
    if (args.size() <= first) return std::nullopt;
    if (!args.IsOption(first) || args[first] != "--expect")
        throw UsageError((args.IsOption(first) ? "неизвестный ключ \"" : "лишний аргумент \"") + args[first] + "\"");
    if (args.size() != first + 6) throw UsageError("после --expect нужны пять значений: ТЕЛ ФИО УЛИЦА ДОМ КВ");
    TBaseRec found = RecFromArgs(args, first + 1, false);
    for (std::string* value : {&found.Tel, &found.FIO, &found.Ul, &found.Dom, &found.Kv})
        value->erase(value->find_last_not_of(' ') + 1);
    found.RecNo = n;
    return found;
}

// The name without the NULs that pad it to ten bytes; a NUL inside it,
// which no name should have, is shown.
std::string ShowName(const std::string& name) {
    std::string shown;
    for (char c : name.substr(0, name.find_last_not_of('\0') + 1)) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += FromStore(std::string(1, c));
    }
    return shown;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) of the same text
// made with "\"" + ... in a Release build.
std::string Shown(const std::string& dos) {
    std::string shown = "\"";
    shown += FromStore(dos);
    shown += '"';
    return shown;
}

// A value longer than its field would lose its end: the store keeps only
// what the field holds. It is refused, as import refuses it, unless
// --truncate asks for the cut, which is then told on err. Blanks at the end
// do not count: the field is filled with them anyway.
void FitFields(TBaseRec& rec, const store::FieldLayoutEntries& layout, bool truncate, const char* command,
               std::ostream& err) {
    for (const ValueArg& v : kValueArgs) {
        std::string& value = rec.*v.field;
        const std::size_t len = layout[v.index].Len;
        const std::size_t textEnd = value.find_last_not_of(' ');
        const std::size_t textLen = textEnd == std::string::npos ? 0 : textEnd + 1;
        if (textLen <= len) continue;
        const std::string what = std::string(v.name) + ": значение " + Shown(value.substr(0, textLen)) + " - " +
                                 Counted(static_cast<std::int64_t>(textLen), "знак", "знака", "знаков") + ", а поле " +
                                 ShowName(layout[v.index].Name) + " вмещает " + std::to_string(len);
        if (!truncate) throw UsageError(what + "; ничего не записано (--truncate обрезает значение по полю)");
        value.resize(len);
        err << "abonix-cli " << command << ": " << what << ": обрезано до " << Shown(value) << "\n";
    }
}

// What record n holds where it differs from the values expected of it (given
// trimmed), for the message of a change refused by them.
std::string Difference(TBase& table, std::int32_t n, const TBaseRec& expected) {
    if (n > table.FRecCount())
        return "записи номер " + std::to_string(n) + " больше нет (записей: " + std::to_string(table.FRecCount()) + ")";
    TBaseRec now;
    table.ReadRec(n, now);
    std::string told;
    for (const ValueArg& v : kValueArgs) {
        std::string held = now.*v.field;
        held.erase(held.find_last_not_of(' ') + 1);
        if (held == expected.*v.field) continue;
        told += (told.empty() ? "" : "; ") + std::string(v.name) + ": в записи " + Shown(held) + ", а не " +
                Shown(expected.*v.field);
    }
    return told.empty() ? "Сейчас запись снова хранит эти значения" : "Отличается " + told;
}

// A change refused by --expect says what the record holds instead.
template <class Change>
auto RefusedUnlessExpected(TBase& table, std::int32_t n, const TBaseRec& expected, Change change) {
    try {
        return change();
    } catch (const store::EStaleRecord& e) {
        std::string detail;
        try {
            detail = Difference(table, n, expected);
        } catch (const std::exception&) {
            throw e;  // the refusal stands as it is
        }
        throw store::EStaleRecord(std::string(e.what()) + ". " + detail);
    }
}

}  // namespace

int CmdInfo(const Args& args, std::ostream& out) {
    RequireArgs(args, 1);
    OpenTable table(args[0], Access::Read);
    static const std::pair<store::FieldIndex, const char*> kFields[] = {{store::fiTel, "телефон"},
                                                                        {store::fiFIO, "ФИО"},
                                                                        {store::fiUl, "улица"},
                                                                        {store::fiDom, "дом"},
                                                                        {store::fiKv, "квартира"}};
    out << "Файл: " << args[0] << "\n"
        << "Записей по заголовку: " << table->FRecCount() << "\n"
        << "Длина заголовка: " << table->FHeaderLen() << "\n"
        << "Длина записи: " << table->FRecLen() << "\n"
        << "Поля:\n";
    for (const auto& [index, role] : kFields) {
        const store::FieldLayoutEntry& field = table->FieldLayout()[index];
        out << "  " << ShowName(field.Name) << "\t" << field.Len << "\t(" << role << ")\n";
    }
    out << "Размер файла: " << table->FileSize() << "\n"
        << "Метка конца: " << (table->EndMarkInPlace() ? "на месте" : "нет") << "\n"
        << "Целых записей в файле: " << table->WholeRecordsInFile() << "\n";
    return kDone;
}

int CmdFind(const Args& args, std::ostream& out) {
    if (args.empty()) throw UsageError("не указана таблица");
    SearchOptions search;
    bool countOnly = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (TakeSearchOption(args, i, search)) continue;
        if (!args.IsOption(i)) throw UsageError("лишний аргумент \"" + args[i] + "\"");
        if (args[i] != "--count") throw UsageError("неизвестный ключ \"" + args[i] + "\"");
        countOnly = true;
    }
    OpenTable table(args[0], Access::Read);
    if (countOnly) {  // counted in place: no record is copied, and the order does not matter
        out << (search.ext ? table->CountExt(search.criteria) : table->Count(search.criteria)) << "\n";
        return kDone;
    }
    const FieldWidths widths = TableFieldWidths(*table);
    const FoundRowFormat line = [&widths](const std::array<std::string_view, store::kFieldCount>& fields,
                                          std::int32_t recNo,
                                          RowBlock& row) { AppendRecLine(fields, widths, recNo, row); };
    if (!search.sort) {  // rows in file order need no list to hold them
        WriteMatchingRows(*table, search.criteria, search.ext, out, line);
        return kDone;
    }
    WriteFoundRows(*table, RunSearch(*table, search), out, line);
    return kDone;
}

int CmdGet(const Args& args, std::ostream& out) {
    RequireArgs(args, 2);
    const std::int32_t n = ParseRecNo(args[1], args[0]);
    OpenTable table(args[0], Access::Read);
    TBaseRec rec;
    if (n >= 1 && n <= table->FRecCount()) table->ReadRec(n, rec);
    if (rec.RecNo != n || n < 1)
        throw store::ERecordRange("записи номер " + args[1] + " нет в таблице \"" + args[0] +
                                  "\" (записей: " + std::to_string(table->FRecCount()) + ")");
    PrintRec(out, rec);
    return kDone;
}

int CmdAppend(const Args& given, std::ostream& out, std::ostream& err) {
    Args args = given;
    const bool truncate = TakeTruncate(args);
    RequireArgs(args, 6);
    TBaseRec rec = RecFromArgs(args, 1, true);
    OpenTable table(args[0], Access::Change);
    FitFields(rec, table->FieldLayout(), truncate, "append", err);
    table->AppendRec(rec);
    out << table->FRecCount() << "\n";
    return kDone;
}

int CmdUpdate(const Args& given, std::ostream& /*out: prints nothing*/, std::ostream& err) {
    Args args = given;
    const bool truncate = TakeTruncate(args);
    if (args.size() < 7) RequireArgs(args, 7);
    TBaseRec rec = RecFromArgs(args, 2, true);
    rec.RecNo = ParseRecNo(args[1], args[0]);
    const std::optional<TBaseRec> found = ExpectedFromArgs(args, 7, rec.RecNo);
    OpenTable table(args[0], Access::Change);
    FitFields(rec, table->FieldLayout(), truncate, "update", err);
    if (found)
        RefusedUnlessExpected(*table, rec.RecNo, *found, [&] { table->UpdateRec(rec, *found); });
    else
        table->UpdateRec(rec);
    return kDone;
}

int CmdDelete(const Args& args, std::ostream& out) {
    if (args.size() < 2) RequireArgs(args, 2);
    const std::int32_t n = ParseRecNo(args[1], args[0]);
    const std::optional<TBaseRec> found = ExpectedFromArgs(args, 2, n);
    OpenTable table(args[0], Access::Change);
    if (found)
        out << RefusedUnlessExpected(*table, n, *found, [&] { return table->DeleteRec(*found); }) << "\n";
    else
        out << table->DeleteRec(n) << "\n";
    return kDone;
}

}  // namespace cli
