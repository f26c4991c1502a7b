#include "cli/text_read.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace cli {

namespace {

constexpr std::size_t kReadBlock = 1 << 20;
constexpr int kEnd = -1;
constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kTopBits = 0x8080808080808080u;

// Whether a byte of the word is zero: exact, with no false finding.
constexpr std::uint64_t HasZeroByte(std::uint64_t v) { return (v - kEachByte) & ~v & kTopBits; }

}  // namespace

TextReader::TextReader(std::istream& in, TextFormat format, std::size_t keptCells)
    : in_(&in),
      format_(format),
      keptCells_(keptCells),
      plainStops_(PlainStopsOf(RulesOf(format))),
      quotedStops_(StopsOf({'"', '\n', '\r'})),
      buf_(kReadBlock),
      data_(buf_.data()) {}

TextReader::TextReader(std::string_view bytes, TextFormat format, std::size_t keptCells, std::size_t firstLine,
                       bool inputStart)
    : in_(nullptr),
      format_(format),
      keptCells_(keptCells),
      plainStops_(format == TextFormat::Csv ? StopsOf({',', '"', '\n', '\r'}) : StopsOf({'\t', '\n', '\r'})),
      quotedStops_(StopsOf({'"', '\n', '\r'})),
      data_(bytes.data()),
      end_(bytes.size()),
      line_(firstLine),
      started_(!inputStart) {}

TextReader::TextReader(std::string_view bytes, std::istream& in, TextFormat format, std::size_t keptCells,
                       std::size_t firstLine, bool inputStart)
    : TextReader(in, format, keptCells) {
    buf_.assign(bytes.begin(), bytes.end());
    buf_.resize(std::max(buf_.size(), kReadBlock));
    data_ = buf_.data();
    end_ = bytes.size();
    line_ = firstLine;
    started_ = !inputStart;
}

// Where an unquoted value ends: at the separator or a line break, or at a
// quote where the format quotes, which is then a fault.
TextReader::StopBytes TextReader::PlainStopsOf(const TextFormatRules& rules) {
    const auto separator = static_cast<unsigned char>(rules.separator);
    return rules.quoting ? StopsOf({separator, '"', '\n', '\r'}) : StopsOf({separator, '\n', '\r'});
}

TextReader::StopBytes TextReader::StopsOf(std::initializer_list<unsigned char> bytes) {
    StopBytes stops;
    std::size_t k = 0;
    for (const unsigned char b : bytes) {
        stops.table[b] = true;
        stops.words[k++] = kEachByte * b;
    }
    while (k < stops.words.size()) stops.words[k++] = stops.words[0];  // a repeated one finds nothing new
    return stops;
}

bool TextReader::Refill() {
    if (!in_ || !*in_) return false;
    in_->read(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    data_ = buf_.data();
    at_ = 0;
    end_ = static_cast<std::size_t>(in_->gcount());
    return end_ > 0;
}

// The first fault of a row is the one told, but for a quote that never
// closes: the line breaks it swallowed are no fault of their own. Whether
// the fault is the row's now.
bool TextReader::NoteFault(TextRow& row, RowFault fault, std::size_t cell) {
    const bool unclosed = (fault == RowFault::NoClosingQuote || fault == RowFault::LongUnclosedQuote) &&
                          row.fault == RowFault::LineBreakInValue && row.faultCell == cell;
    if (row.fault != RowFault::None && !unclosed) return false;
    row.fault = fault;
    row.faultCell = cell;
    return true;
}

// Appends the bytes up to the first of `stops` and leaves it next; false
// at the end of the input. A value is scanned by table, not byte by byte
// through calls: the reader's time is mostly this loop.
bool TextReader::TakeUntil(std::string& cell, const StopBytes& stops) {
    for (;;) {
        if (at_ == end_ && !Refill()) return false;
        const char* from = data_ + at_;
        const char* to = data_ + end_;
        const char* p = from;
        while (to - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            std::uint64_t found = 0;
            for (const std::uint64_t stop : stops.words) found |= HasZeroByte(word ^ stop);
            if (found == 0) {
                p += 8;
                continue;
            }
            // The lowest mark is always a true one; the lowest byte is the first where bytes are so kept.
            if constexpr (std::endian::native == std::endian::little) p += std::countr_zero(found) / 8;
            break;
        }
        while (p != to && !stops.table[static_cast<unsigned char>(*p)]) ++p;
        cell.append(from, p);
        if (cell.size() > kLongestValue) {
            cell.resize(kLongestValue);
            cut_ = true;
        }
        at_ = static_cast<std::size_t>(p - data_);
        if (p != to) return true;
    }
}

// After the opening quote: up to the closing one, a doubled quote standing
// for one. A line break inside counts as a line of the file. A quote that
// never closes is told with the line it opened on: the rest of the file is
// its value then, and the row's own line may be far from the stray quote.
void TextReader::ReadQuoted(TextRow& row, std::string& cell, std::size_t index) {
    const std::size_t opened = line_;
    for (;;) {
        if (!TakeUntil(cell, quotedStops_)) {
            ranOutInQuotes_ = true;
            if (NoteFault(row, cut_ ? RowFault::LongUnclosedQuote : RowFault::NoClosingQuote, index))
                row.faultLine = opened;
            return;
        }
        const int c = Get();
        if (c == '"') {
            if (Peek() != '"') return;
            Get();
        } else {
            NoteFault(row, RowFault::LineBreakInValue, index);
            if (c == '\n' || Peek() != '\n') ++line_;
        }
        cell += static_cast<char>(c);
    }
}

bool TextReader::Next(TextRow& row) {
    if (!started_) {
        started_ = true;
        // A byte order mark, as some spreadsheets write; the first block
        // holds all three bytes unless the input is shorter (read fills the
        // block unless the input ends).
        static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
        if (Peek() != kEnd && end_ - at_ >= sizeof kMark && std::memcmp(data_ + at_, kMark, sizeof kMark) == 0)
            at_ += sizeof kMark;
    }
    // Blank lines between rows.
    for (int c = Peek(); c == '\n' || c == '\r'; c = Peek()) {
        Get();
        if (c == '\n' || Peek() != '\n') ++line_;
    }
    if (Peek() == kEnd) return false;

    row.line = line_;
    row.fault = RowFault::None;
    row.faultLine = 0;
    std::size_t count = 0;
    const TextFormatRules& rules = RulesOf(format_);
    for (;;) {  // one cell per round
        const bool kept = count < keptCells_;
        if (kept && row.cells.size() == count) row.cells.emplace_back();
        std::string& cell = kept ? row.cells[count] : spill_;
        cell.clear();
        cut_ = false;
        const std::size_t index = count++;
        bool quoted = false;
        if (rules.quoting && Peek() == '"') {
            Get();
            ReadQuoted(row, cell, index);
            quoted = true;
        }
        const std::size_t quotedLen = cell.size();
        int c = kEnd;
        while (TakeUntil(cell, plainStops_)) {
            c = Get();
            if (c != '"') break;
            NoteFault(row, quoted ? RowFault::TextAfterQuote : RowFault::QuoteInValue, index);
            cell += '"';
            c = kEnd;
        }
        if (quoted && cell.size() > quotedLen) NoteFault(row, RowFault::TextAfterQuote, index);
        if (cut_ && kept) NoteFault(row, RowFault::ValueTooLong, index);
        if (c == rules.separator) continue;
        if (c == '\r' && Peek() == '\n') Get();
        if (c != kEnd) ++line_;
        break;
    }
    row.columns = count;
    row.cells.resize(std::min(count, keptCells_));
    return true;
}

}  // namespace cli
