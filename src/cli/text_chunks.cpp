/*
 * Cuts a stream into chunks just past their last "\n", splits a chunk the same way, and counts
 * line ends a word at a time. What lies behind the cut stays in the buffer, and the following Next
 * moves it to the front before reading more, which is why a chunk lasts only until then. Cuts look
 * for "\n" alone, while the count takes a lone "\r" too.
 */
#include "cli/text_chunks.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace cli {

namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

// The top bit of each zero byte of the word, and no other bit.
constexpr std::uint64_t ZeroBytes(std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); }

}  // namespace

TextChunks::TextChunks(std::istream& in, std::size_t chunkBytes) : in_(in), buf_(chunkBytes) {}

std::string_view TextChunks::Next() {
    std::memmove(buf_.data(), buf_.data() + cut_, held_ - cut_);
    held_ -= cut_;
    if (!atEnd_ && in_) {
        in_.read(buf_.data() + held_, static_cast<std::streamsize>(buf_.size() - held_));
        held_ += static_cast<std::size_t>(in_.gcount());
    }
    atEnd_ = !in_;
    whole_ = true;
    cut_ = held_;
    if (!atEnd_) {
        const auto lastEnd =
            std::find(std::make_reverse_iterator(buf_.begin() + static_cast<std::ptrdiff_t>(held_)), buf_.rend(), '\n');
        if (lastEnd == buf_.rend())
            whole_ = false;
        else
            cut_ = static_cast<std::size_t>(buf_.rend() - lastEnd);
    }
    return {buf_.data(), cut_};
}

std::vector<std::size_t> PartsAtLineEnds(std::string_view chunk, unsigned n) {
    std::vector<std::size_t> at(n + 1, chunk.size());
    at[0] = 0;
    for (unsigned t = 1; t < n; ++t) {
        // A long line may have carried the part before past this share; starting there keeps the
        // offsets ascending, and parts left after the chunk's end are empty.
        const std::size_t from = std::max(at[t - 1], chunk.size() / n * t);
        const std::size_t lineEnd = chunk.find('\n', from);
        at[t] = lineEnd == std::string_view::npos ? chunk.size() : lineEnd + 1;
    }
    return at;
}

// Eight bytes at a time: a reader spends less on this count than on a
// tenth of its rows. "\r" followed by "\n" is left to the "\n".
std::size_t LineEnds(std::string_view bytes) {
    const std::size_t n = bytes.size();
    const char* p = bytes.data();
    std::size_t ends = 0;
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            const std::uint64_t lf = ZeroBytes(word ^ (kEachByte * '\n'));
            const std::uint64_t cr = ZeroBytes(word ^ (kEachByte * '\r'));
            const std::uint64_t nextIsLf = i + 8 < n && p[i + 8] == '\n' ? kTopBit : 0;
            // The first byte is the lowest here, so the shift moves each "\n" mark onto the byte
            // before it: in "a\r\nb" the mark of byte 2 lands on byte 1 and cancels that "\r",
            // giving one line end. A "\r" in byte 7 needs nextIsLf.
            ends += static_cast<std::size_t>(std::popcount(lf) + std::popcount(cr & ~((lf >> 8) | nextIsLf)));
        }
    }
    for (; i < n; ++i) {
        const char c = p[i];
        ends += c == '\n' || (c == '\r' && (i + 1 == n || p[i + 1] != '\n'));
    }
    return ends;
}

}  // namespace cli
