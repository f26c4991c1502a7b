/*
 * Cuts the bytes of a registry file into lines and hands each out as UTF-8. The constructor
 * settles the encoding once for the whole input, and Next passes each call to the reader for that
 * encoding, which moves pos_ on. A damaged line is still returned, with the reason in broken, so
 * that reading can go on past it.
 */
#include "registry/internal/reg_lines.h"

#include "file/little_endian.h"
#include "registry/internal/reg_text.h"
#include "registry/internal/reg_unicode.h"
#include "text/cp1251.h"

namespace platform::reg {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

}  // namespace

RegLines::RegLines(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeBom)) {
        encoding_ = RegEncoding::Utf16Le;
        bytes_ = bytes.substr(kUtf16LeBom.size());
        return;
    }
    if (bytes.starts_with(kUtf16BeBom)) throw RegSyntaxError(1, "кодировка UTF-16BE не поддерживается");
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    bytes_ = bytes;
    // Bytes that are not valid UTF-8 as a whole are taken for code page 1251, also after a UTF-8
    // mark; plain ASCII counts as UTF-8.
    encoding_ = IsValidUtf8(bytes_) ? RegEncoding::Utf8 : RegEncoding::Cp1251;
}

bool RegLines::Next(std::string& line, std::string& broken) {
    if (done_) return false;
    line.clear();
    broken.clear();
    ++number_;
    return encoding_ == RegEncoding::Utf16Le ? NextUtf16(line, broken) : NextBytes(line, broken);
}

bool RegLines::NextBytes(std::string& line, std::string& broken) {
    std::size_t end = bytes_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) {
        end = bytes_.size();
        done_ = true;
    }
    const std::string_view piece = bytes_.substr(pos_, end - pos_);
    // For "a\r\nb" end is 1 and pos_ becomes 3, past both characters. Text that ends in a line
    // break yields one more, empty line.
    pos_ = end + ((end + 1 < bytes_.size() && bytes_[end] == '\r' && bytes_[end + 1] == '\n') ? 2 : 1);
    if (piece.find('\0') != std::string_view::npos) broken = "в строке нулевой байт";
    line = encoding_ == RegEncoding::Cp1251 ? text::Cp1251ToUtf8(piece) : std::string(piece);
    return true;
}

bool RegLines::NextUtf16(std::string& line, std::string& broken) {
    const auto unitAt = [this](std::size_t at) { return static_cast<char16_t>(platform::GetLE16(&bytes_[at])); };
    std::u16string units;
    bool ended = false;
    while (pos_ + 1 < bytes_.size()) {
        const char16_t unit = unitAt(pos_);
        pos_ += 2;
        if (unit == kCr && pos_ + 1 < bytes_.size() && unitAt(pos_) == kLf) pos_ += 2;
        if (unit == kCr || unit == kLf) {
            ended = true;
            break;
        }
        units += unit;
    }
    if (!ended) {
        done_ = true;
        // Five bytes without a line end give two units and leave pos_ at 4, with one byte over.
        if (pos_ < bytes_.size()) broken = "файл UTF-16 обрывается на половине символа";
    }
    if (units.find(u'\0') != std::u16string::npos) broken = "в строке нулевой символ";
    if (!Utf16ToUtf8(units, line)) broken = "испорченный символ UTF-16";
    return true;
}

}  // namespace platform::reg
