// A list of strings as one comma text, the form the street list takes in
// the registry: entries joined by commas; an entry holding a character of
// code 32 or less, a double quote or a comma stands between double quotes
// with its quotes doubled. Works on code page 1251 bytes.
#pragma once

#include <string>
#include <vector>

namespace registration {

std::string ToCommaText(const std::vector<std::string>& entries);
std::vector<std::string> FromCommaText(const std::string& text);

}  // namespace registration
