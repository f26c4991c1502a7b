// abonix-cli: searching and maintaining a phone-book table from a terminal
// or a script. Arguments and output are UTF-8.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

enum ExitStatus : int {
    kDone = 0,
    kFindings = 1,    // check: the table is not sound; import, export: rows refused, nothing written
    kBadUsage = 2,    // also a value with text the table cannot hold as itself
    kCannotOpen = 3,  // Open did not return 0, or the header keeps the table from being changed
    kFailed = 4,      // an I/O error or a record number outside the table
    kStale = 5,       // the record no longer holds the values given with --expect
};

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
