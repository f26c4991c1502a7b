/*
 * Turns registry text into a Key tree and a tree back into text. DecodeRegBytes brings the raw
 * bytes to UTF-8 and ParseRegText builds the tree from the result; they belong in that order,
 * because the parser neither strips a byte-order mark nor checks the encoding. Parser draws lines
 * from a LineReader, keeps the current section as a pointer into the tree it is building, and
 * stores the values there. FormatRegText walks a tree depth first and writes a section for each
 * key it prints. Input that breaks the format ends in a RegSyntaxError carrying the line number.
 */
#include "platform/reg_text.h"

#include <algorithm>
#include <vector>

#include "platform/reg_unicode.h"

namespace platform::reg {

// what() joins line and reason into one message; both are also stored apart, so that a caller can
// word its own text without taking what() to pieces.
RegSyntaxError::RegSyntaxError(int line, const std::string& reason)
    : std::runtime_error("строка " + std::to_string(line) + ": " + reason),
      line_(line),
      reason_(reason) {}

// ---------------------------------------------------------------- decoding

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

int LineAt(std::string_view text, std::size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::string DecodeUtf16Le(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Low byte first: 41 04 becomes 0x0441. The casts to unsigned char matter where char is
        // signed, as a byte of 0x80 or more would otherwise spread ones over the upper bits.
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    std::string text;
    if (!Utf16ToUtf8(units, text)) {
        throw RegSyntaxError(LineAt(text, text.size()), "испорченный символ UTF-16");
    }
    // The division by two left an odd last byte out of `units`. Testing for it after the
    // conversion means `text` already holds all the whole characters, so the count gives the line
    // where the file breaks off.
    if (bytes.size() % 2 != 0) {
        throw RegSyntaxError(LineAt(text, text.size()), "файл UTF-16 обрывается на половине символа");
    }
    return text;
}

// Goes line by line only to be able to name the bad line. Cutting at '\n' cannot split a
// character, since that byte does not occur inside a multi-byte UTF-8 sequence. A NUL is valid
// UTF-8 and so needs a test of its own.
void CheckUtf8(std::string_view text) {
    std::size_t start = 0;
    for (int line = 1; start <= text.size(); ++line) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view piece = text.substr(start, end - start);
        if (piece.find('\0') != std::string_view::npos) {
            throw RegSyntaxError(line, "в тексте нулевой байт");
        }
        if (!IsValidUtf8(piece)) throw RegSyntaxError(line, "текст не в кодировке UTF-8");
        start = end + 1;
    }
}

}  // namespace

// The mark at the start decides the encoding; bytes without a mark are taken as UTF-8 and must
// pass CheckUtf8.
std::string DecodeRegBytes(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeBom)) return DecodeUtf16Le(bytes.substr(kUtf16LeBom.size()));
    if (bytes.starts_with(kUtf16BeBom)) {
        throw RegSyntaxError(1, "кодировка UTF-16BE не поддерживается");
    }
    // A mark left in place would become part of the first line, which would then differ from
    // kRegHeader and be refused by the parser.
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    CheckUtf8(bytes);
    return std::string(bytes);
}

// ----------------------------------------------------------------- parsing

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "\"" + text.
std::string InQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

// Carriage returns go along with the blanks. LineReader cuts at '\n' alone, so this is what makes
// CR LF and LF files read the same.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Up to `maxDigits` hex digits as a number; -1 when `s` is not that.
std::int64_t HexNumber(std::string_view s, std::size_t maxDigits) {
    // The digit limit also rules out overflow: the largest limit used here is 8 digits, at most
    // 0xFFFFFFFF, which a signed 64-bit number holds as a positive value. That leaves -1 free to
    // mean failure.
    if (s.empty() || s.size() > maxDigits) return -1;
    std::int64_t n = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) return -1;
        n = n * 16 + d;
    }
    return n;
}

// The lines of the text, taken one by one, with their numbers.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool Next(std::string_view& line) {
        // After the last line pos_ stands one past the size, which ends the reading. Text that
        // ends in '\n' therefore yields one more, empty line, and an empty text yields a single
        // empty line.
        if (pos_ > text_.size()) return false;
        const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
        line = Trim(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        ++number_;
        return true;
    }
    int Number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int number_ = 0;
};

// Serves for one text and one Run. LineReader holds only a view, so the text must outlive the
// parser; names and data are copied into the tree, which does not depend on the text afterwards.
class Parser {
public:
    explicit Parser(std::string_view text) : lines_(text) {}

    Key Run() {
        std::string_view line;
        // Text made of blank lines and comments alone counts as empty too, and needs no header.
        if (!NextMeaningful(line)) return Key{};
        if (line != kRegHeader) {
            Fail("в начале файла нет строки \"" + std::string(kRegHeader) + "\"");
        }
        while (NextMeaningful(line)) {
            if (line.front() == '[') {
                Section(line);
            } else if (line.front() == '"' || line.front() == '@') {
                ValueLine(line);
            } else {
                Fail("непонятная строка");
            }
        }
        // root_ is a member, so a plain return would copy the whole tree. The move leaves the
        // parser spent.
        return std::move(root_);
    }

private:
    // The number is that of the last line read. For a hex value wrapped over several lines it is
    // the continuation being read, not the line with the value's name.
    [[noreturn]] void Fail(const std::string& reason) const {
        throw RegSyntaxError(lines_.Number(), reason);
    }

    // The next line that is neither empty nor a comment.
    bool NextMeaningful(std::string_view& line) {
        while (lines_.Next(line)) {
            if (!line.empty() && line.front() != ';') return true;
        }
        return false;
    }

    // A section named twice is continued, because Ensure returns the key that is already there. A
    // "[-path]" section removes the key with all below it and leaves section_ null, so that the
    // value lines under it are still checked but stored nowhere.
    void Section(std::string_view line) {
        if (line.back() != ']') Fail("нет закрывающей скобки ] у имени раздела");
        std::string_view path = line.substr(1, line.size() - 2);
        const bool removal = path.starts_with('-');
        if (removal) path.remove_prefix(1);
        const KeyPath names = SectionNames(path);
        if (removal) {
            root_.Remove(names);
            section_ = nullptr;
        } else {
            section_ = &root_.Ensure(names);
        }
        inSection_ = true;
    }

    KeyPath SectionNames(std::string_view path) const {
        KeyPath names;
        std::size_t start = 0;
        // The bound is <= so that a path ending in a backslash gives one last empty name and is
        // refused, as is an empty path. This also guarantees that names.front() below exists.
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('\\', start), path.size());
            const std::string_view name = path.substr(start, end - start);
            if (name.empty()) Fail("пустое имя раздела в пути \"" + std::string(path) + "\"");
            if (HasControlChar(name)) Fail("управляющий символ в имени раздела");
            names.emplace_back(name);
            start = end + 1;
        }
        // The prefix test ignores case; the size test makes it a whole match, so that
        // "HKEY_CURRENT_USERS" does not pass.
        if (!StartsWithNoCase(names.front(), kRootName) || names.front().size() != kRootName.size()) {
            Fail("раздел \"" + std::string(path) + "\" лежит не в " + std::string(kRootName));
        }
        // The tree's root stands for kRootName itself, so its paths start one level lower. A
        // section naming just the root yields an empty path, for which Ensure returns the root.
        names.erase(names.begin());
        return names;
    }

    // Splits the line into name, '=' and data, with blanks allowed around the sign. "@" leaves the
    // name empty, so it means the same value as a pair of quotes with nothing between them.
    void ValueLine(std::string_view line) {
        if (!inSection_) Fail("значение стоит до первого раздела");
        std::size_t pos = 0;
        std::string name;
        if (line.front() == '@') {
            pos = 1;
        } else {
            name = Quoted(line, pos);
            if (HasControlChar(name)) Fail("управляющий символ в имени значения");
        }
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] != '=') Fail("после имени значения нет знака =");
        ++pos;
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        Data(name, line.substr(pos));
    }

    void Data(const std::string& name, std::string_view data) {
        // An unquoted lone minus deletes the value, if an earlier line set it. In quotes it is
        // ordinary text.
        if (data == "-") {
            if (section_) section_->RemoveValue(name);
            return;
        }
        Value value{name, kTypeString, {}};
        if (data.starts_with('"')) {
            std::size_t pos = 0;
            value.data = Quoted(data, pos);
            if (!Trim(data.substr(pos)).empty()) Fail("лишние символы после строки в кавычках");
        } else if (StartsWithNoCase(data, "dword:")) {
            value.type = kTypeDword;
            value.data = Dword(data.substr(6));
        } else if (StartsWithNoCase(data, "hex")) {
            Hex(data.substr(3), value);
        } else {
            Fail("непонятный тип значения");
        }
        if (section_) section_->SetValue(value.name, value.type, std::move(value.data));
    }

    // The text between the quotes at `pos`, with its escapes undone; `pos`
    // ends past the closing quote.
    std::string Quoted(std::string_view line, std::size_t& pos) const {
        // `pos` comes in on the opening quote, which the loop steps over first. Going byte by byte
        // is sound in UTF-8, where quote and backslash bytes never form part of a longer
        // character. A backslash at the very end of the line falls through to the missing-quote
        // error.
        std::string text;
        for (++pos; pos < line.size(); ++pos) {
            const char c = line[pos];
            if (c == '"') {
                ++pos;
                return text;
            }
            if (c != '\\') {
                text += c;
                continue;
            }
            if (++pos >= line.size()) break;
            text += Unescaped(line[pos]);
        }
        Fail("нет закрывающей кавычки");
    }

    char Unescaped(char c) const {
        switch (c) {
            case '\\': return '\\';
            case '"': return '"';
            case 'n': return '\n';
            case 'r': return '\r';
            default: Fail(std::string("неизвестная последовательность \\") + c + " в кавычках");
        }
    }

    // Stores the number as four bytes, lowest first, whatever the machine's byte order:
    // "dword:1a2b" gives 2b 1a 00 00.
    std::string Dword(std::string_view digits) const {
        const std::int64_t n = HexNumber(Trim(digits), 8);
        if (n < 0) Fail("число dword должно состоять из 1-8 шестнадцатеричных цифр");
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
        return bytes;
    }

    // "hex:..." is binary data, "hex(N):..." data of type N in hex digits.
    void Hex(std::string_view rest, Value& value) {
        value.type = kTypeBinary;
        if (rest.starts_with('(')) {
            const std::size_t close = rest.find(')');
            const std::int64_t type =
                close == std::string_view::npos ? -1 : HexNumber(rest.substr(1, close - 1), 8);
            if (type < 0) Fail("неверный номер типа в hex(...)");
            value.type = static_cast<std::uint32_t>(type);
            rest.remove_prefix(close + 1);
        }
        if (!rest.starts_with(':')) Fail("после hex нет двоеточия");
        const std::string bytes = HexBytes(rest.substr(1));
        // Strings are held in the tree as UTF-8 even when the file gives them in hex; data of
        // other types stays as the raw bytes.
        value.data = value.type == kTypeString ? Utf16Text(bytes) : bytes;
    }

    // Comma-separated bytes; a line that ends with a backslash goes on in
    // the next one, as regedit wraps long values.
    std::string HexBytes(std::string_view text) {
        std::string bytes;
        for (;;) {
            text = Trim(text);
            const bool goesOn = text.ends_with('\\');
            if (goesOn) text.remove_suffix(1);
            AppendHexBytes(text, goesOn, bytes);
            if (!goesOn) return bytes;
            // Takes the very next line with Next, not NextMeaningful: inside a wrapped value a
            // blank line is an error, and a comment is read as data and fails as a bad byte.
            if (!lines_.Next(text) || text.empty()) {
                Fail("двоичное значение обрывается: строка с \\ в конце ничем не продолжена");
            }
        }
    }

    void AppendHexBytes(std::string_view text, bool goesOn, std::string& bytes) const {
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t comma = std::min(text.find(',', start), text.size());
            const std::string_view item = Trim(text.substr(start, comma - start));
            const bool last = comma == text.size();
            // `goesOn` lets a line hold nothing but the backslash, as after a long name, and
            // `start > 0` allows blanks after the last comma. An empty item elsewhere, as in
            // "01,,02", reaches HexNumber and is refused.
            if (item.empty() && last && (goesOn || start > 0)) return;  // a trailing comma
            const std::int64_t byte = HexNumber(item, 2);
            if (byte < 0) Fail(InQuotes(item) + " - не шестнадцатеричный байт");
            bytes += static_cast<char>(byte);
            start = comma + 1;
        }
    }

    // A string stored as hex(1): UTF-16LE units ending in NUL.
    std::string Utf16Text(const std::string& bytes) const {
        if (bytes.size() % 2 != 0) Fail("нечётное число байт в строке UTF-16");
        std::u16string units(bytes.size() / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        }
        while (!units.empty() && units.back() == u'\0') units.pop_back();
        // The NULs at the end are gone by now, however many there were: 41 00 00 00 gives "A", and
        // no bytes at all give an empty string.
        std::string text;
        if (!Utf16ToUtf8(units, text)) Fail("испорченный символ UTF-16 в строке");
        return text;
    }

    LineReader lines_;
    Key root_;
    // Points into root_, so adding or removing keys may leave it dangling. Section does both and
    // sets it anew right after each; value lines only touch the values of the key it points to.
    Key* section_ = nullptr;  // nullptr in a section that removes its key
    // Tells a value before the first section, which is an error, from one in a removing section,
    // which is ignored; section_ is null in both cases.
    bool inSection_ = false;
};

}  // namespace

Key ParseRegText(std::string_view text) { return Parser(text).Run(); }

// -------------------------------------------------------------- formatting

namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::size_t kLineWidth = 80;  // regedit wraps hex lines before this

// The counterpart of Quoted for backslash and quote. Control characters pass unchanged, which is
// why AppendValue sends string data holding them to hex instead.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// Low byte first, with a closing NUL that Utf16Text strips again on reading: "A" becomes 41 00 00
// 00.
std::string Utf16Bytes(std::string_view text) {
    std::string bytes;
    for (char16_t unit : Utf8ToUtf16(text) + u'\0') {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// `prefix` then the bytes as two-digit hex, wrapped like regedit's lines.
void AppendHex(std::string_view prefix, std::string_view bytes, std::string& out) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += prefix;
    std::size_t column = prefix.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool last = i + 1 == bytes.size();
        // A byte takes three columns with its comma, two if it is the last. Stopping at column 78
        // leaves room for the backslash: a continuation line starts at column 2, holds 25 bytes up
        // to column 77, and the next byte starts a new line.
        if (column + (last ? 2 : 3) > kLineWidth - 2) {
            out += "\\";
            out += kEol;
            out += "  ";
            column = 2;
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
        if (!last) out += ',';
        column += last ? 2 : 3;
    }
}

std::string HexPrefix(std::uint32_t type) {
    if (type == kTypeBinary) return "hex:";
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    // The loop body runs at least once, so type 0 still gets a digit and gives "hex(0):"; type
    // 0x12 gives "hex(12):".
    do {
        digits.insert(digits.begin(), kDigits[type & 0xF]);
        type >>= 4;
    } while (type);
    return "hex(" + digits + "):";
}

// Needs at least four bytes, which AppendValue checks first. They are read from the last to the
// first, as the lowest stands first: 2b 1a 00 00 gives "dword:00001a2b".
std::string DwordText(std::string_view bytes) {
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    std::string digits(8, '0');
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 7; i >= 0; --i, n >>= 4) digits[static_cast<std::size_t>(i)] = kDigits[n & 0xF];
    return "dword:" + digits;
}

void AppendValue(const Value& value, std::string& out) {
    const std::string name = value.name.empty() ? "@" : InQuotes(Escaped(value.name));
    // The order of the cases matters: a quoted string has to fit on one line, so control
    // characters force hex, and dword data that is not exactly four bytes also falls to the hex
    // form, which keeps its type and bytes as they are.
    if (value.type == kTypeString && !HasControlChar(value.data)) {
        out += name + "=\"" + Escaped(value.data) + "\"";
    } else if (value.type == kTypeString) {
        AppendHex(name + "=" + HexPrefix(kTypeString), Utf16Bytes(value.data), out);
    } else if (value.type == kTypeDword && value.data.size() == 4) {
        out += name + "=" + DwordText(value.data);
    } else {
        AppendHex(name + "=" + HexPrefix(value.type), value.data, out);
    }
    out += kEol;
}

void AppendKey(const Key& key, const std::string& path, bool isRoot, std::string& out) {
    // The root gets a section only if it has values. Other keys get one even when empty, since
    // otherwise a key without values or children would be lost on reading back.
    if (!isRoot || !key.Values().empty()) {
        out += "[" + path + "]";
        out += kEol;
        for (const Value& value : key.Values()) AppendValue(value, out);
        out += kEol;
    }
    for (const Key& child : key.Children()) AppendKey(child, path + "\\" + child.Name(), false, out);
}

}  // namespace

std::string FormatRegText(const Key& root) {
    std::string out(kRegHeader);
    out += kEol;
    out += kEol;
    AppendKey(root, std::string(kRootName), true, out);
    return out;
}

}  // namespace platform::reg
