// A program's arguments after its name, in UTF-8, as both programs read
// them. On Windows they come from the Unicode command line: the ANSI argv
// has already lost every character the ANSI code page lacks, Cyrillic table
// names among them.
#pragma once

#include <string>
#include <vector>

namespace platform {

std::vector<std::string> ProgramArgs(int argc, char** argv);

}  // namespace platform
