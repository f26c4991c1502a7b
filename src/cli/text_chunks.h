// A text table read a chunk at a time for readers on several threads: each
// chunk ends at a line end, so that its rows lie whole in it unless a
// quoted value runs over a line end (which a reader of the chunk's parts
// notices), and it splits into parts at line ends. At most one chunk and
// the start of the next are held, whatever the size of the input.
#pragma once

#include <cstddef>
#include <istream>
#include <string_view>
#include <vector>

namespace cli {

class TextChunks {
public:
    TextChunks(std::istream& in, std::size_t chunkBytes);

    // The next chunk, empty at the end of the input; valid until the next
    // call.
    std::string_view Next();
    // Whether the chunk given last ends at a line end or at the input's end;
    // not when one line fills the whole chunk.
    bool Whole() const { return whole_; }
    bool AtEnd() const { return atEnd_; }  // the chunk given last ends the input
    // What is read of the input from `from` in the chunk given last on, the
    // part of the next chunk that is read already included.
    std::string_view ReadFrom(std::size_t from) const { return {buf_.data() + from, held_ - from}; }

private:
    std::istream& in_;
    std::vector<char> buf_;
    std::size_t held_ = 0;  // bytes of the input in buf_
    std::size_t cut_ = 0;   // where the chunk given last ends
    bool whole_ = true;
    bool atEnd_ = false;
};

// Where the chunk's n parts begin (n + 1 offsets, the last the chunk's
// size): near equal shares, each moved on to just past a line end.
std::vector<std::size_t> PartsAtLineEnds(std::string_view chunk, unsigned n);

// The line ends in the bytes, as a reader of rows counts them: "\r\n" is
// one, and so is "\n" or "\r" alone.
std::size_t LineEnds(std::string_view bytes);

}  // namespace cli
