#include "cli/text_write.h"

namespace cli {

namespace {

// One pass over the value for all the signs at once: an export tests every
// value it writes.
bool HoldsAny(std::string_view value, bool (*sign)(char)) {
    for (const char c : value)
        if (sign(c)) return true;
    return false;
}

bool QuotedInCsv(char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }
bool NotInTsv(char c) { return c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void AppendCell(std::string& line, std::string_view value, TextFormat format, bool first) {
    if (!first) line.push_back(format == TextFormat::Tsv ? '\t' : ',');
    if (format == TextFormat::Tsv || !HoldsAny(value, QuotedInCsv)) {
        line.append(value);
        return;
    }
    line.push_back('"');
    for (std::size_t from = 0; from < value.size();) {
        const std::size_t quote = value.find('"', from);
        const std::size_t end = quote == std::string_view::npos ? value.size() : quote + 1;
        line.append(value.substr(from, end - from));
        if (quote != std::string_view::npos) line.push_back('"');  // a quote is written twice
        from = end;
    }
    line.push_back('"');
}

void EndRow(std::string& line, TextFormat format) { line += format == TextFormat::Csv ? "\r\n" : "\n"; }

bool TsvCanHold(std::string_view value) { return !HoldsAny(value, NotInTsv); }

}  // namespace cli
