// The registry as a text file in the format of regedit's exports, so that a
// person can read and edit it and a key can move to and from Windows:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\SOFTWARE\Norvik\Abonix]
//   "Version"="2.0.0.0"
//   "Option"=hex:01,00,00,00,...
//
// Files are written as regedit writes its exports, in UTF-16LE with a
// byte-order mark, and read in that, in UTF-8 (as older versions of the
// program wrote them) or, when a file without a byte-order mark is not
// UTF-8, in code page 1251, the ANSI code page that regedit reads such a file
// in on a Russian Windows.
//
// Reading follows regedit: whatever line it imports is read the same way,
// and a line it leaves out is left out here too, but noted, with its number
// and the reason, so that the file can be kept for the person who wrote it.
// Only a file that regedit would not import at all is refused as a whole.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "registry/internal/reg_tree.h"

namespace platform::reg {

// Why a file cannot be read as a registry at all, and on which line.
class RegSyntaxError : public std::runtime_error {
public:
    RegSyntaxError(int line, const std::string& reason);
    int Line() const { return line_; }
    const std::string& Reason() const { return reason_; }

private:
    int line_;
    std::string reason_;
};

// A line that was left out, or read otherwise than it is written, as
// regedit reads it.
struct RegProblem {
    int line = 0;
    std::string reason;
};

struct RegText {
    Key root;                          // the keys below HKEY_CURRENT_USER
    std::vector<RegProblem> problems;  // the first kMaxKeptProblems, in file order
    std::size_t problemCount = 0;      // all of them
};
inline constexpr std::size_t kMaxKeptProblems = 100;

inline constexpr std::string_view kRegHeader = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kRegHeader4 = "REGEDIT4";
inline constexpr std::string_view kRootName = "HKEY_CURRENT_USER";

// The registry a file's bytes describe; an empty file is an empty registry.
// Raises RegSyntaxError when the file is not a registry file at all.
RegText ReadRegText(std::string_view bytes);

// The text of the whole tree in UTF-8, lines ended by CR LF as regedit
// ends them.
std::string FormatRegText(const Key& root);

// The bytes of the file: that text in UTF-16LE after a byte-order mark.
std::string FormatRegFile(const Key& root);

}  // namespace platform::reg
