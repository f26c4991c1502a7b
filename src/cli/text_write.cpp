#include "cli/text_write.h"

namespace cli {

namespace {

// One pass over the value for all the signs at once: an export tests every
// value it writes.
template <class Sign>
bool HoldsAny(std::string_view value, Sign sign) {
    for (const char c : value)
        if (sign(c)) return true;
    return false;
}

bool NotInTsv(char c) { return c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void AppendCell(std::string& line, std::string_view value, TextFormat format, bool first) {
    const TextFormatRules& rules = RulesOf(format);
    if (!first) line.push_back(rules.separator);
    const auto quoted = [separator = rules.separator](char c) {
        return c == separator || c == '"' || c == '\r' || c == '\n';
    };
    if (!rules.quoting || !HoldsAny(value, quoted)) {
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

void EndRow(std::string& line, TextFormat format) { line += RulesOf(format).lineEnd; }

bool TsvCanHold(std::string_view value) { return !HoldsAny(value, NotInTsv); }

}  // namespace cli
