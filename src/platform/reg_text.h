// The registry as a text file in the format of regedit's exports, so that a
// person can read and edit it and a key can move to and from Windows:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\SOFTWARE\Norvik\Abonix]
//   "Version"="2.0.0.0"
//   "Option"=hex:01,00,00,00,...
//
// Files are written in UTF-8 and read in UTF-8 or, as regedit exports them,
// in UTF-16LE with a byte-order mark.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/reg_tree.h"

namespace platform::reg {

// Why a file cannot be read as a registry, and on which line.
class RegSyntaxError : public std::runtime_error {
public:
    RegSyntaxError(int line, const std::string& reason);
    int Line() const { return line_; }
    const std::string& Reason() const { return reason_; }

private:
    int line_;
    std::string reason_;
};

inline constexpr std::string_view kRegHeader = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view kRootName = "HKEY_CURRENT_USER";

// The file's bytes as UTF-8 text, whichever of the two encodings it uses.
std::string DecodeRegBytes(std::string_view bytes);

// The tree the text describes: the keys below HKEY_CURRENT_USER. An empty
// text is an empty tree.
Key ParseRegText(std::string_view text);

// The text of the whole tree, lines ended by CR LF as regedit ends them.
std::string FormatRegText(const Key& root);

}  // namespace platform::reg
