// The bytes of a block of text rows, written in place: a row asks for room
// for its longest form, writes what it needs and keeps that much. The room
// is cleared once, when the block grows, not on every row as a string's
// resize would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace cli {

class RowBlock {
public:
    // At least `bytes` bytes to write after what the block holds, valid until
    // the next call; Wrote says how far they were used.
    char* Room(std::size_t bytes) {
        if (room_.size() - used_ < bytes) room_.resize(std::max(room_.size() * 2, used_ + bytes));
        return room_.data() + used_;
    }
    void Wrote(const char* end) { used_ = static_cast<std::size_t>(end - room_.data()); }

    void Append(std::string_view bytes) {
        char* at = Room(bytes.size());
        std::copy(bytes.begin(), bytes.end(), at);
        used_ += bytes.size();
    }
    void Clear() { used_ = 0; }
    std::string_view Bytes() const { return {room_.data(), used_}; }

private:
    std::vector<char> room_;
    std::size_t used_ = 0;
};

}  // namespace cli
