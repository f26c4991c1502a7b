#include "cli/text_write.h"

namespace cli {

void AppendCell(std::string& line, std::string_view value, TextFormat format, bool first) {
    if (format == TextFormat::Tsv) {
        if (!first) line += '\t';
        line += value;
        return;
    }
    if (!first) line += ',';
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
        line += value;
        return;
    }
    line += '"';
    for (char c : value) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

void EndRow(std::string& line, TextFormat format) { line += format == TextFormat::Csv ? "\r\n" : "\n"; }

bool TsvCanHold(std::string_view value) { return value.find_first_of("\t\r\n") == std::string_view::npos; }

}  // namespace cli
