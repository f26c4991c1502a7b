// Reading a registry file the way regedit imports one: line by line, each
// line once, every key found by name in constant time, so that the cost is
// linear in the file's size however many keys it holds.
#include <optional>
#include <utility>

#include "file/little_endian.h"
#include "registry/internal/reg_limits.h"
#include "registry/internal/reg_lines.h"
#include "registry/internal/reg_messages.h"
#include "registry/internal/reg_text.h"
#include "registry/internal/reg_unicode.h"
#include "text/cp1251.h"

namespace platform::reg {

RegSyntaxError::RegSyntaxError(int line, const std::string& reason)
    : std::runtime_error("строка " + std::to_string(line) + ": " + reason), line_(line), reason_(reason) {}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = SkipBlanks(s);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Nothing, or only a comment, is left of the line.
bool EndsHere(std::string_view rest) {
    rest = SkipBlanks(rest);
    return rest.empty() || rest.front() == ';';
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string ShortQuoted(std::string_view text) { return InQuotes(Shortened(std::string(text))); }

// A string stored as hex(1) in a Unicode file: UTF-16LE units, ending in NUL.
std::optional<std::string> Utf16Text(const std::string& bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(platform::GetLE16(&bytes[2 * i]));
    }
    while (!units.empty() && units.back() == u'\0') units.pop_back();
    std::string text;
    if (!Utf16ToUtf8(units, text)) return std::nullopt;
    return text;
}

constexpr std::uint32_t kTypeExpandString = 2;  // REG_EXPAND_SZ
constexpr std::uint32_t kTypeMultiString = 7;   // REG_MULTI_SZ

// What a hex line says: its bytes end here, go on in the next line, or
// cannot be read.
enum class HexStep { Done, GoesOn, Bad };

class Reader {
public:
    explicit Reader(std::string_view bytes) : lines_(bytes) {}

    RegText Run() {
        if (Header()) Body();
        result_.root = std::move(root_);
        return std::move(result_);
    }

private:
    struct Line {
        std::string text;
        std::string broken;  // why it cannot be read; empty when it can
        int number = 0;
    };

    // Where the values of the lines below go.
    enum class Section { NoneYet, Open, Ignored };

    bool Take(Line& line) {
        if (held_) {
            line = std::move(*held_);
            held_.reset();
            return true;
        }
        if (!lines_.Next(line.text, line.broken)) return false;
        line.number = lines_.Number();
        return true;
    }

    void Problem(int line, std::string reason) {
        if (result_.problems.size() < kMaxKeptProblems) result_.problems.push_back({line, std::move(reason)});
        ++result_.problemCount;
    }

    bool Refuse(int line, std::string reason) {
        Problem(line, std::move(reason));
        return false;
    }

    // The first line that is neither blank nor a comment names the format;
    // false when there is none, an empty file.
    bool Header() {
        Line line;
        while (Take(line)) {
            if (!line.broken.empty()) throw RegSyntaxError(line.number, line.broken);
            const std::string_view s = Trim(line.text);
            if (s.empty() || s.front() == ';') continue;
            if (s == kRegHeader || s == kRegHeader4) {
                // A REGEDIT4 file holds the strings of its hex values in the ANSI
                // code page; a Unicode file, and the program's own files, in UTF-16.
                ansiStrings_ = s == kRegHeader4 && lines_.Encoding() != RegEncoding::Utf16Le;
                return true;
            }
            throw RegSyntaxError(line.number,
                                 "в начале файла нет строки " + InQuotes(kRegHeader) + " или " + InQuotes(kRegHeader4));
        }
        return false;
    }

    void Body() {
        Line line;
        while (Take(line)) {
            if (!line.broken.empty()) {
                Problem(line.number, line.broken);
                continue;
            }
            const std::string_view s = SkipBlanks(line.text);
            if (s.empty() || s.front() == ';' || s.front() == '#') continue;
            if (s.front() == '[') {
                KeyLine(line.number, s.substr(1));
            } else if (s.front() == '@' || s.front() == '"') {
                ValueLine(line.number, s);
            } else {
                Problem(line.number, "непонятная строка");
            }
        }
    }

    // ------------------------------------------------------------- keys

    // "[path]" or "[-path]"; whatever follows the last "]" is ignored.
    void KeyLine(int number, std::string_view s) {
        section_ = Section::Ignored;
        key_ = nullptr;
        if (s.empty() || IsBlank(s.front())) return Problem(number, "имя раздела начинается с пробела");
        const std::size_t close = s.rfind(']');
        if (close == std::string_view::npos) return Problem(number, "нет закрывающей скобки ] у имени раздела");
        std::string_view path = s.substr(0, close);
        const bool removal = path.starts_with('-');
        if (removal) path.remove_prefix(1);
        KeyPath names;
        if (const std::string why = SectionNames(path, names); !why.empty()) {
            return Problem(number, why + "; раздел пропущен вместе с его значениями");
        }
        if (!removal) {
            key_ = &root_.Ensure(names);
            section_ = Section::Open;
        } else if (names.empty()) {
            Problem(number, "корневой раздел удалить нельзя");
        } else {
            root_.Remove(names);
        }
    }

    // The names below HKEY_CURRENT_USER; the reason when there are none.
    std::string SectionNames(std::string_view path, KeyPath& names) const {
        std::size_t start = 0;
        bool first = true;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('\\', start), path.size());
            const std::string_view name = path.substr(start, end - start);
            start = end + 1;
            if (first) {
                if (!EqualNoCase(name, kRootName)) {
                    return "раздел " + ShortQuoted(path) + " лежит не в " + std::string(kRootName);
                }
                first = false;
                continue;
            }
            if (name.empty() && start > path.size()) break;  // a backslash at the end
            if (name.empty()) return "пустое имя раздела в пути " + ShortQuoted(path);
            if (HasControlChar(name)) return "управляющий символ в имени раздела";
            if (Utf16Length(name) > kMaxKeyNameLength) {
                return "имя раздела длиннее " + std::to_string(kMaxKeyNameLength) + " знаков";
            }
            // Checked before the name is taken, so that a path of a million
            // levels costs no more than one of the limit.
            if (names.size() == kMaxKeyDepth) {
                return "раздел лежит глубже " + std::to_string(kMaxKeyDepth) + " уровней";
            }
            names.emplace_back(name);
        }
        return {};
    }

    // ----------------------------------------------------------- values

    void ValueLine(int number, std::string_view s) {
        std::string name;
        std::size_t pos = 1;
        if (s.front() == '"') {
            pos = 0;
            if (const char* why = Unquoted(s, pos, name, number)) return Problem(number, why);
        }
        const std::string_view rest = SkipBlanks(s.substr(pos));
        if (!rest.starts_with('=')) return Problem(number, "после имени значения нет знака =");
        std::optional<Value> value;
        bool removal = false;
        // The data is read in any case: a hex value may go on in the lines below.
        if (!Data(number, Trim(rest.substr(1)), value, removal)) return;
        if (section_ == Section::NoneYet) return Problem(number, "значение стоит до первого раздела");
        if (HasControlChar(name)) return Problem(number, "управляющий символ в имени значения");
        if (Utf16Length(name) > kMaxValueNameLength) {
            return Problem(number, "имя значения длиннее " + std::to_string(kMaxValueNameLength) + " знаков");
        }
        if (section_ != Section::Open) return;  // a key being removed, or one that was left out
        if (removal) {
            key_->RemoveValue(name);
        } else {
            key_->SetValue(name, value->type, std::move(value->data));
        }
    }

    // False, with the problem noted, when the data cannot be read.
    bool Data(int number, std::string_view data, std::optional<Value>& value, bool& removal) {
        if (data.starts_with('-')) {
            if (!EndsHere(data.substr(1))) return Refuse(number, "непонятный тип значения");
            removal = true;
            return true;
        }
        Value v;
        if (data.starts_with('"')) {
            std::size_t pos = 0;
            if (const char* why = Unquoted(data, pos, v.data, number)) return Refuse(number, why);
            if (!EndsHere(data.substr(pos))) return Refuse(number, "лишние символы после строки в кавычках");
            v.type = kTypeString;
        } else if (data.starts_with("dword:")) {
            if (!Dword(data.substr(6), v.data)) {
                return Refuse(number, "число dword должно состоять из 1-8 шестнадцатеричных цифр");
            }
            v.type = kTypeDword;
        } else if (data.starts_with("hex")) {
            if (!Hex(number, data.substr(3), v)) return false;
        } else {
            return Refuse(number, "непонятный тип значения");
        }
        value = std::move(v);
        return true;
    }

    // The text between the quotes at `pos`, with regedit's escapes undone;
    // `pos` ends past the closing quote. An escape regedit does not know
    // stands for the character after the backslash, as regedit reads it.
    // Nothing when it can be read, else why not.
    const char* Unquoted(std::string_view line, std::size_t& pos, std::string& text, int number) {
        for (++pos; pos < line.size(); ++pos) {
            const char c = line[pos];
            if (c == '"') {
                ++pos;
                return nullptr;
            }
            if (c != '\\') {
                text += c;
                continue;
            }
            if (++pos >= line.size()) break;
            switch (const char e = line[pos]) {
                case '\\':
                case '"': text += e; break;
                case 'n': text += '\n'; break;
                case 'r': text += '\r'; break;
                case '0': return "последовательность \\0 в кавычках";
                default:
                    Problem(number, std::string("неизвестная последовательность \\") + e +
                                        " в кавычках прочитана как " + InQuotes(std::string_view(&e, 1)));
                    text += e;
            }
        }
        return "нет закрывающей кавычки";
    }

    static bool Dword(std::string_view s, std::string& bytes) {
        s = SkipBlanks(s);
        std::uint32_t n = 0;
        std::size_t digits = 0;
        for (; digits < s.size() && HexDigit(s[digits]) >= 0; ++digits) {
            n = (n << 4) | static_cast<std::uint32_t>(HexDigit(s[digits]));
        }
        if (digits == 0 || digits > 8 || !EndsHere(s.substr(digits))) return false;
        bytes.assign(4, '\0');
        for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        return true;
    }

    // "hex:..." is binary data, "hex(N):..." data of type N in hex digits.
    bool Hex(int number, std::string_view rest, Value& value) {
        value.type = kTypeBinary;
        if (rest.starts_with('(')) {
            const std::size_t close = rest.find("):");
            std::uint32_t type = 0;
            const std::size_t digits = close == std::string_view::npos ? 0 : close - 1;
            for (std::size_t i = 1; i <= digits; ++i) {
                const int d = HexDigit(rest[i]);
                if (d < 0) return Refuse(number, "неверный номер типа в hex(...)");
                type = (type << 4) | static_cast<std::uint32_t>(d);
            }
            if (digits == 0 || digits > 8) return Refuse(number, "неверный номер типа в hex(...)");
            value.type = type;
            rest.remove_prefix(close + 1);
        }
        if (!rest.starts_with(':')) return Refuse(number, "непонятный тип значения");
        std::optional<std::string> bytes = HexBytes(number, rest.substr(1));
        if (!bytes) return false;
        return StringBytes(number, *bytes, value);
    }

    // The bytes of a hex value, over as many lines as it goes on: a line
    // that ends in a backslash after a comma goes on in the next line that is
    // neither blank nor a comment.
    std::optional<std::string> HexBytes(int number, std::string_view text) {
        std::string bytes;
        int at = number;
        for (;;) {
            std::string why;
            const HexStep step = HexItems(text, bytes, why);
            if (step == HexStep::Bad) {
                Problem(at, why);
                return std::nullopt;
            }
            if (step == HexStep::Done) return bytes;
            Line& next = continuation_;
            do {
                if (!Take(next)) return bytes;  // the end of the file ends the value too
                if (!next.broken.empty()) {
                    Problem(next.number, next.broken);
                    return std::nullopt;
                }
                text = SkipBlanks(next.text);
            } while (text.empty() || text.front() == ';');
            if (HexDigit(text.front()) < 0) {
                // Not a continuation after all: the line is read for itself.
                held_ = std::move(next);
                Problem(number, "двоичное значение обрывается: строка с \\ в конце ничем не продолжена");
                return std::nullopt;
            }
            at = next.number;
        }
    }

    // Comma-separated bytes, as regedit reads them: a byte is hex digits
    // (with 0x or not) after any blanks; a comma may end the line.
    static HexStep HexItems(std::string_view text, std::string& bytes, std::string& why) {
        std::size_t i = 0;
        for (;;) {
            while (i < text.size() && IsBlank(text[i])) ++i;
            if (i == text.size() || text[i] == ';') return HexStep::Done;
            if (text[i] == '\\') {
                if (EndsHere(text.substr(i + 1))) return HexStep::GoesOn;
                why = "лишние символы после \\ в конце строки";
                return HexStep::Bad;
            }
            const std::size_t start = i;
            if (text.substr(i).starts_with("0x") || text.substr(i).starts_with("0X")) i += 2;
            unsigned n = 0;
            const std::size_t first = i;
            for (; i < text.size() && HexDigit(text[i]) >= 0 && n <= 0xFF; ++i) {
                n = n * 16 + static_cast<unsigned>(HexDigit(text[i]));
            }
            const bool after = i == text.size() || text[i] == ',' || EndsHere(text.substr(i));
            if (i == first || n > 0xFF || !after) {
                const std::size_t comma = std::min(text.find(',', start), text.size());
                why = InQuotes(Trim(text.substr(start, comma - start))) + " - не шестнадцатеричный байт";
                return HexStep::Bad;
            }
            bytes += static_cast<char>(n);
            if (i == text.size() || text[i] != ',') return HexStep::Done;
            ++i;
        }
    }

    // The strings of hex(1), hex(2) and hex(7) values are kept as the
    // registry keeps them: hex(1) as text, the others as UTF-16LE ending in
    // a NUL, which regedit adds when the file leaves it out.
    bool StringBytes(int number, std::string& bytes, Value& value) {
        if (value.type == kTypeString) {
            if (ansiStrings_) {
                while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
                value.data = text::Cp1251ToUtf8(bytes);
                return true;
            }
            std::optional<std::string> text = Utf16Text(bytes);
            if (!text) return Refuse(number, "строка hex(1) - не текст UTF-16");
            value.data = std::move(*text);
            return true;
        }
        const bool multiOrExpand = value.type == kTypeExpandString || value.type == kTypeMultiString;
        if (multiOrExpand && ansiStrings_ && !bytes.empty()) {
            if (bytes.back() != '\0') bytes += '\0';
            bytes = Utf16LeBytes(text::Cp1251ToUtf8(bytes));
        } else if (multiOrExpand && bytes.size() >= 2 && bytes.size() % 2 == 0 &&
                   (bytes[bytes.size() - 1] != '\0' || bytes[bytes.size() - 2] != '\0')) {
            bytes += std::string(2, '\0');
        }
        value.data = std::move(bytes);
        return true;
    }

    RegLines lines_;
    std::optional<Line> held_;  // a line read ahead, to be read for itself
    Line continuation_;
    RegText result_;
    Key root_;
    Key* key_ = nullptr;  // the key of an open section
    Section section_ = Section::NoneYet;
    bool ansiStrings_ = false;
};

}  // namespace

RegText ReadRegText(std::string_view bytes) { return Reader(bytes).Run(); }

}  // namespace platform::reg
