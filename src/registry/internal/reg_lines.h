// The lines of a registry file, whatever its encoding, as UTF-8 text. Lines
// end at CR LF, at CR or at LF, as regedit ends them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::reg {

enum class RegEncoding { Utf16Le, Utf8, Cp1251 };

class RegLines {
public:
    // Raises RegSyntaxError for an encoding that regedit does not read.
    explicit RegLines(std::string_view bytes);

    RegEncoding Encoding() const { return encoding_; }

    // The next line without its line end; false past the last one. `broken`
    // says why the line cannot be read (a NUL, a broken character) and is
    // empty when it can.
    bool Next(std::string& line, std::string& broken);
    int Number() const { return number_; }

private:
    bool NextUtf16(std::string& line, std::string& broken);
    bool NextBytes(std::string& line, std::string& broken);

    std::string_view bytes_;  // after the byte-order mark
    RegEncoding encoding_ = RegEncoding::Utf8;
    std::size_t pos_ = 0;
    bool done_ = false;
    int number_ = 0;
};

}  // namespace platform::reg
