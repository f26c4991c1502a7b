/*
 * Joins a list of strings into one comma text and splits such a text again. The writer quotes just
 * the entries the reader would otherwise break apart. The reading helpers share one position, `i`,
 * and each leaves it behind what it has consumed.
 */
#include "registration/comma_text.h"

#include <cstddef>

namespace registration {

namespace {

bool IsBlankOrControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

// The cast keeps Cyrillic bytes, 0x80 and above, from counting as negative and so as 32 or less.
bool NeedsQuotes(const std::string& entry) {
    for (char c : entry)
        if (static_cast<unsigned char>(c) <= 32 || c == '"' || c == ',') return true;
    return false;
}

void AppendQuoted(std::string& out, const std::string& entry) {
    out += '"';
    for (char c : entry) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void SkipBlanks(const std::string& text, std::size_t& i) {
    while (i < text.size() && IsBlankOrControl(text[i])) ++i;
}

// A doubled quote stands for one quote and a single one ends the entry. If the closing quote is
// missing, the rest of the text is the entry.
std::string ReadQuoted(const std::string& text, std::size_t& i) {
    std::string entry;
    ++i;  // the opening quote
    while (i < text.size()) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                entry += '"';
                i += 2;
                continue;
            }
            ++i;  // the closing quote
            break;
        }
        entry += text[i++];
    }
    return entry;
}

std::string ReadPlain(const std::string& text, std::size_t& i) {
    const std::size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) > 32 && text[i] != ',') ++i;
    return text.substr(start, i - start);
}

}  // namespace

std::string ToCommaText(const std::vector<std::string>& entries) {
    // A lone empty entry must not read back as no entry at all.
    if (entries.size() == 1 && entries[0].empty()) return "\"\"";
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ',';
        if (NeedsQuotes(entries[i]))
            AppendQuoted(out, entries[i]);
        else
            out += entries[i];
    }
    return out;
}

std::vector<std::string> FromCommaText(const std::string& text) {
    std::vector<std::string> entries;
    std::size_t i = 0;
    SkipBlanks(text, i);
    while (i < text.size()) {
        // Blanks alone separate entries too: "a b" gives two. In "a,,b" ReadPlain stops at once on
        // the second comma and yields an empty entry between a and b.
        entries.push_back(text[i] == '"' ? ReadQuoted(text, i) : ReadPlain(text, i));
        SkipBlanks(text, i);
        if (i < text.size() && text[i] == ',') {
            ++i;
            SkipBlanks(text, i);
        }
    }
    return entries;
}

}  // namespace registration
