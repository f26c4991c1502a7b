// Writing rows of a text table, cell by cell.
#pragma once

#include <string>
#include <string_view>

#include "cli/text_format.h"

namespace cli {

// Appends a value as one cell, after a separator unless it is the row's
// first; a CSV value is quoted when it must be.
void AppendCell(std::string& line, std::string_view value, TextFormat format, bool first);
void EndRow(std::string& line, TextFormat format);

// TSV has no quoting: a value with a tab or a line break cannot be written.
bool TsvCanHold(std::string_view value);

}  // namespace cli
