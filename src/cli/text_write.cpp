#include "cli/text_write.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "cli/cli_support.h"
#include "cli/store_utf8.h"

namespace cli {

namespace {

// One pass over the value for all the signs at once: an export tests every
// value it writes.
template <class Sign>
bool HoldsAny(std::string_view value, Sign sign) {
    for (const char c : value)
        if (sign(c)) return true;
    return false;
}

bool NotInTsv(char c) { return c == '\t' || c == '\r' || c == '\n'; }

bool MustQuote(char c, char separator) { return c == separator || c == '"' || c == '\r' || c == '\n'; }

// For each byte, whether a value holding it is quoted in the format; all
// of these bytes are ASCII, the same in code page 866 and in UTF-8.
using QuoteTable = std::array<bool, 256>;
const QuoteTable& QuotedBy(TextFormat format) {
    static const std::array<QuoteTable, std::size(kTextFormats)> tables = [] {
        std::array<QuoteTable, std::size(kTextFormats)> t{};
        for (std::size_t f = 0; f < t.size(); ++f)
            for (int b = 0; b < 256; ++b)
                t[f][b] = kTextFormats[f].quoting && MustQuote(static_cast<char>(b), kTextFormats[f].separator);
        return t;
    }();
    return tables[static_cast<std::size_t>(format)];
}

// Eight at a time: `at` has room for seven more than `count`.
char* PutBlanks(char* at, std::size_t count) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020u;
    for (std::size_t put = 0; put < count; put += sizeof kBlanks) std::memcpy(at + put, &kBlanks, sizeof kBlanks);
    return at + count;
}

// Puts the cell [cell, end) in quotes where it lies, each quote in it
// written twice; the room after it holds the quotes added. Returns its end.
char* QuoteInPlace(char* cell, char* end) {
    const auto quotes = static_cast<std::size_t>(std::count(cell, end, '"'));
    char* to = end + quotes + 2;
    char* const quotedEnd = to;
    *--to = '"';
    for (const char* from = end; from != cell;) {
        const char c = *--from;
        *--to = c;
        if (c == '"') *--to = '"';
    }
    *--to = '"';
    return quotedEnd;
}

}  // namespace

void AppendCell(std::string& line, std::string_view value, TextFormat format, bool first) {
    const TextFormatRules& rules = RulesOf(format);
    if (!first) line.push_back(rules.separator);
    const auto quoted = [separator = rules.separator](char c) { return MustQuote(c, separator); };
    if (!rules.quoting || !HoldsAny(value, quoted)) {
        line.append(value);
        return;
    }
    line.push_back('"');
    for (std::size_t from = 0; from < value.size();) {
        const std::size_t quote = value.find('"', from);
        const std::size_t end = quote == std::string_view::npos ? value.size() : quote + 1;
        line.append(value.substr(from, end - from));
        if (quote != std::string_view::npos) line.push_back('"');  // a quote is written twice
        from = end;
    }
    line.push_back('"');
}

void EndRow(std::string& line, TextFormat format) { line += RulesOf(format).lineEnd; }

StoreRows::StoreRows(TextFormat format, const Widths& widths, bool trim)
    : rules_(RulesOf(format)), utf8_(DosByteToUtf8()), quoted_(QuotedBy(format)), lineEnd_(RulesOf(format).lineEnd) {
    if (!trim) widths_ = widths;
}

// The room asked for is the longest the row can be: every byte three in
// UTF-8 (a quote, one byte, at most two with its double), the blanks, a
// separator and two quotes a cell, and what a write of a whole slot or
// eight blanks may put past the end.
void StoreRows::Append(const std::array<std::string_view, store::kFieldCount>& fields, std::int32_t recNo,
                       RowBlock& rows) const {
    std::size_t longest = kRecNoDigits + lineEnd_.size() + sizeof(std::uint64_t);
    for (std::size_t f = 0; f < store::kFieldCount; ++f)
        longest += fields[f].size() * kUtf8PerStoreByte + std::max<std::size_t>(widths_[f], fields[f].size()) + 3;
    char* at = rows.Room(longest);
    for (const store::FieldIndex f : store::kFileOrder) {
        at = PutCell(at, fields[f], widths_[f]);
        *at++ = rules_.separator;
    }
    at = std::to_chars(at, at + kRecNoDigits, recNo).ptr;  // digits: never quoted
    at = std::copy(lineEnd_.begin(), lineEnd_.end(), at);
    rows.Wrote(at);
}

char* StoreRows::PutCell(char* at, std::string_view dos, std::size_t width) const {
    // In locals: a write through a char pointer may alias any member.
    const Utf8OfStoreBytes& utf8 = utf8_;
    const std::array<bool, 256>& quoted = quoted_;
    char* const cell = at;
    bool quote = false;  // without a branch per byte: the answer is nearly always no
    for (const char c : dos) {
        quote |= quoted[static_cast<unsigned char>(c)];
        at = PutFromStore(at, c, utf8);
    }
    if (width > dos.size()) at = PutBlanks(at, width - dos.size());  // a blank is never quoted
    return quote ? QuoteInPlace(cell, at) : at;
}

bool TsvCanHold(std::string_view value) { return !HoldsAny(value, NotInTsv); }

}  // namespace cli
