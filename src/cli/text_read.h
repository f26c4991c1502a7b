// Reading a text table row by row, with the line each row begins on. The
// reader keeps going after a malformed row, so that every fault of a file
// can be listed; the row says what was wrong with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/text_format.h"

namespace cli {

enum class RowFault {
    None,
    QuoteInValue,       // a quote inside a value that does not begin with one
    TextAfterQuote,     // something between a closing quote and the next comma
    LineBreakInValue,   // a quoted value runs over a line end
    NoClosingQuote,     // the file ends inside a quoted value
    LongUnclosedQuote,  // and the value ran past kLongestValue: most likely a stray quote
    ValueTooLong,       // longer than kLongestValue: no field holds it
};

// Longer values are not kept whole, so that one huge value (a file that is
// not a text table) does not take the memory of its size.
inline constexpr std::size_t kLongestValue = 1 << 16;

struct TextRow {
    std::size_t line = 0;  // counted from 1
    std::size_t columns = 0;
    std::vector<std::string> cells;  // the first columns, as many as the reader keeps
    RowFault fault = RowFault::None;
    std::size_t faultCell = 0;  // counted from 0
    std::size_t faultLine = 0;  // where the quoted value that never closes began
};

class TextReader {
public:
    // A row's columns past keptCells are counted and read past, not kept:
    // a row of millions of commas takes no more memory than a short one.
    TextReader(std::istream& in, TextFormat format, std::size_t keptCells);
    // The rows of bytes held in memory, the first of them on line
    // `firstLine`; `inputStart` when they begin the input (a byte order
    // mark may stand there). The bytes must outlive the reader.
    TextReader(std::string_view bytes, TextFormat format, std::size_t keptCells, std::size_t firstLine,
               bool inputStart);
    // The same over the bytes that follow `bytes` in the stream: those
    // first, then the rest of the stream.
    TextReader(std::string_view bytes, std::istream& in, TextFormat format, std::size_t keptCells,
               std::size_t firstLine, bool inputStart);

    // The next row, false at the end of the input. Lines with nothing on
    // them are skipped; a whole UTF-8 byte order mark at the start is too
    // (a part of one stays, for the reader of the text to refuse). The
    // row's cells are reused from call to call.
    bool Next(TextRow& row);
    bool Failed() const { return in_ && in_->bad(); }  // a read error, not the end
    // Whether the bytes ended inside a quoted value: a reader of a part of
    // the input may then have begun or ended in the middle of a row.
    bool RanOutInQuotes() const { return ranOutInQuotes_; }

private:
    // The next byte, or -1 at the end; here, to be inlined into the loops.
    int Get() {
        if (at_ == end_ && !Refill()) return -1;
        return static_cast<unsigned char>(data_[at_++]);
    }
    int Peek() {
        if (at_ == end_ && !Refill()) return -1;
        return static_cast<unsigned char>(data_[at_]);
    }
    bool Refill();
    bool NoteFault(TextRow& row, RowFault fault, std::size_t cell);
    void ReadQuoted(TextRow& row, std::string& cell, std::size_t index);
    // The bytes that end a value: a table for one byte, and each of them
    // repeated over a word, to pass eight bytes at a time.
    struct StopBytes {
        std::array<bool, 256> table{};
        std::array<std::uint64_t, 4> words{};
    };
    static StopBytes StopsOf(std::initializer_list<unsigned char> bytes);
    static StopBytes PlainStopsOf(const TextFormatRules& rules);
    bool TakeUntil(std::string& cell, const StopBytes& stops);

    std::istream* in_;  // none: the bytes in memory are all
    TextFormat format_;
    std::size_t keptCells_;
    StopBytes plainStops_;   // the bytes that end a value not in quotes
    StopBytes quotedStops_;  // and one in quotes
    std::string spill_;      // a column past those kept
    bool cut_ = false;       // the value read last was longer than kLongestValue
    std::vector<char> buf_;
    const char* data_ = nullptr;  // buf_'s, or the bytes in memory
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    std::size_t line_ = 1;
    bool started_ = false;
    bool ranOutInQuotes_ = false;
};

}  // namespace cli
