// abonix-cli export: the found entries as a CSV or TSV text table, for a
// spreadsheet or a mail merge.
#include <string_view>

#include "cli/cli_search.h"
#include "cli/cli_support.h"
#include "cli/text_write.h"

namespace cli {

namespace {

constexpr std::size_t kOutputBlock = 1 << 16;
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

const std::string TBaseRec::*const kFields[5] = {&TBaseRec::Tel, &TBaseRec::FIO, &TBaseRec::Ul, &TBaseRec::Dom,
                                                 &TBaseRec::Kv};

std::string_view Value(const std::string& field, bool trim) {
    std::string_view v = field;
    if (trim) v = v.substr(0, v.find_last_not_of(' ') + 1);  // npos + 1 is 0: all blanks
    return v;
}

// TSV cannot carry a tab or a line break inside a value; rather than
// change the value, the export is refused and the entries named.
bool FitsTsv(TBase& table, std::int32_t found, std::ostream& err) {
    std::size_t faults = 0;
    TBaseRec rec;
    for (std::int32_t i = 1; i <= found; ++i) {
        table.GetFound(i, rec);
        for (std::size_t f = 0; f < 5; ++f) {
            if (TsvCanHold(rec.*kFields[f])) continue;
            if (++faults <= kListedAtMost)
                err << "abonix-cli export: запись " << rec.RecNo << ", столбец «" << kColumnNames[f]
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
    OpenTable table(args[0]);
    const std::int32_t found = RunSearch(*table, o.search);
    if (o.format == TextFormat::Tsv && !FitsTsv(*table, found, err)) return kFindings;

    std::string block;
    block.reserve(kOutputBlock + 1024);
    for (std::size_t c = 0; c < 6; ++c) AppendCell(block, kColumnNames[c], o.format, c == 0);
    EndRow(block, o.format);
    TBaseRec rec;
    std::string cell;
    for (std::int32_t i = 1; i <= found; ++i) {
        table->GetFound(i, rec);
        for (std::size_t f = 0; f < 5; ++f) {
            cell.clear();
            AppendFromStore(cell, Value(rec.*kFields[f], o.trim));
            AppendCell(block, cell, o.format, f == 0);
        }
        AppendCell(block, std::to_string(rec.RecNo), o.format, false);
        EndRow(block, o.format);
        if (block.size() >= kOutputBlock) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    return kDone;
}

}  // namespace cli
