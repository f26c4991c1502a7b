// Writing the registry file in the layout of regedit's exports, byte for
// byte where regedit would export the same key.
#include <utility>
#include <vector>

#include "file/little_endian.h"
#include "registry/internal/reg_messages.h"
#include "registry/internal/reg_text.h"
#include "registry/internal/reg_unicode.h"

namespace platform::reg {

namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
// regedit breaks a hex line after the comma that reaches this column.
constexpr std::size_t kHexWrapColumn = 77;

std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// `prefix` then the bytes as two-digit hex, wrapped as regedit wraps them:
// after the comma that reaches column 77 the line ends in a backslash and
// the next begins with two blanks.
void AppendHex(std::string_view prefix, std::string_view bytes, std::string& out) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += prefix;
    std::size_t column = prefix.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
        if (i + 1 == bytes.size()) break;
        out += ',';
        column += 3;
        if (column >= kHexWrapColumn) {
            out += "\\";
            out += kEol;
            out += "  ";
            column = 2;
        }
    }
}

std::string HexPrefix(std::uint32_t type) {
    if (type == kTypeBinary) return "hex:";
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[type & 0xF]);
        type >>= 4;
    } while (type);
    return "hex(" + digits + "):";
}

std::string DwordText(std::string_view bytes) {
    std::uint32_t n = platform::GetLE32(bytes.data());
    std::string digits(8, '0');
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 7; i >= 0; --i, n >>= 4) digits[static_cast<std::size_t>(i)] = kDigits[n & 0xF];
    return "dword:" + digits;
}

void AppendValue(const Value& value, std::string& out) {
    const std::string name = value.name.empty() ? "@" : InQuotes(Escaped(value.name));
    if (value.type == kTypeString && !HasControlChar(value.data)) {
        out += name + "=" + InQuotes(Escaped(value.data));
    } else if (value.type == kTypeString) {
        // A line break would end the line: such text travels as UTF-16 bytes.
        AppendHex(name + "=" + HexPrefix(kTypeString), Utf16LeBytes(value.data) + std::string(2, '\0'), out);
    } else if (value.type == kTypeDword && value.data.size() == 4) {
        out += name + "=" + DwordText(value.data);
    } else {
        AppendHex(name + "=" + HexPrefix(value.type), value.data, out);
    }
    out += kEol;
}

void AppendSection(const Key& key, const std::string& path, std::string& out) {
    out += "[" + path + "]";
    out += kEol;
    for (const Value& value : key.Values()) AppendValue(value, out);
    out += kEol;
}

}  // namespace

// Every key in order, each before the keys below it, without recursion.
std::string FormatRegText(const Key& root) {
    std::string out(kRegHeader);
    out += kEol;
    out += kEol;
    if (!root.Values().empty()) AppendSection(root, std::string(kRootName), out);
    std::vector<std::pair<const Key*, std::string>> pending;
    const auto pushChildren = [&pending](const Key& key, const std::string& path) {
        const std::vector<Key>& children = key.Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(&*it, path + "\\" + it->Name());
    };
    pushChildren(root, std::string(kRootName));
    while (!pending.empty()) {
        auto [key, path] = std::move(pending.back());
        pending.pop_back();
        AppendSection(*key, path, out);
        pushChildren(*key, path);
    }
    return out;
}

std::string FormatRegFile(const Key& root) { return std::string(kUtf16LeBom) + Utf16LeBytes(FormatRegText(root)); }

}  // namespace platform::reg
