// abonix-cli export: the found entries as a CSV or TSV text table, for a
// spreadsheet or a mail merge.
#include <array>
#include <string_view>

#include "cli/cli_search.h"
#include "cli/cli_support.h"
#include "cli/found_rows.h"
#include "cli/text_write.h"

namespace cli {

using store::TBase;
using store::TBaseRec;

namespace {

constexpr std::size_t kListedAtMost = 20;

struct ExportOptions {
    SearchOptions search;
    TextFormat format = TextFormat::Csv;
    bool trim = false;
};

ExportOptions ParseExportOptions(const Args& args) {
    if (args.empty()) throw UsageError("не указана таблица");
    ExportOptions o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (TakeSearchOption(args, i, o.search)) continue;
        if (!args.IsOption(i)) {
            throw UsageError("лишний аргумент \"" + args[i] + "\"");
        } else if (args[i] == "--trim") {
            o.trim = true;
        } else if (args[i] == "--format") {
            if (++i == args.size()) throw UsageError("после --format нужен формат: csv или tsv");
            const auto format = TextFormatNamed(args[i]);
            if (!format) throw UsageError("неизвестный формат \"" + args[i] + "\": нужен csv или tsv");
            o.format = *format;
        } else {
            throw UsageError("неизвестный ключ \"" + args[i] + "\"");
        }
    }
    return o;
}

// TSV cannot carry a tab or a line break inside a value; rather than
// change the value, the export is refused and the entries named. Code page
// 866 keeps those bytes as they are, so the store's bytes tell.
bool FitsTsv(const TBase& table, std::int32_t found, std::ostream& err) {
    std::size_t faults = 0;
    std::array<std::string_view, store::kFieldCount> fields;
    for (std::int32_t i = 1; i <= found; ++i) {
        table.GetFoundFields(i, fields);
        for (std::size_t c = 0; c < store::kFieldCount; ++c) {
            if (TsvCanHold(fields[store::kFileOrder[c]])) continue;
            if (++faults <= kListedAtMost)
                err << "abonix-cli export: запись " << table.GetFoundRecNo(i) << ", столбец «" << ColumnName(c)
                    << "»: знак табуляции или перевода строки, которого TSV не передаёт\n";
        }
    }
    if (faults == 0) return true;
    if (faults > kListedAtMost) err << "abonix-cli export: и ещё " << faults - kListedAtMost << " таких значений\n";
    err << "abonix-cli export: ничего не выведено; такие значения передаёт CSV (--format csv)\n";
    return false;
}

}  // namespace

int CmdExport(const Args& args, std::ostream& out, std::ostream& err) {
    const ExportOptions o = ParseExportOptions(args);
    OpenTable table(args[0], Access::Read);
    // CSV carries every value, so rows in file order need no list: they go
    // out as they are read. TSV is checked whole before its first row.
    const bool stream = o.format == TextFormat::Csv && !o.search.sort;
    const std::int32_t found = stream ? 0 : RunSearch(*table, o.search);
    if (o.format == TextFormat::Tsv && !FitsTsv(*table, found, err)) return kFindings;

    std::string header;
    for (std::size_t c = 0; c < kColumnCount; ++c) AppendCell(header, ColumnName(c), o.format, c == 0);
    EndRow(header, o.format);
    // The found list keeps no blanks at a field's end: a trimmed value is
    // the field as it is kept, and a whole one has them put back.
    const StoreRows rows(o.format, TableFieldWidths(*table), o.trim);
    const FoundRowFormat row = [&rows](const std::array<std::string_view, store::kFieldCount>& fields,
                                       std::int32_t recNo, RowBlock& block) { rows.Append(fields, recNo, block); };
    if (stream) {
        WriteMatchingRows(*table, o.search.criteria, o.search.ext, out, row, header);
        return kDone;
    }
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    WriteFoundRows(*table, found, out, row);
    return kDone;
}

}  // namespace cli
