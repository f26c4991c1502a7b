/*
 * Packs the cells of each row into one record and edits a row by unpacking it into views,
 * replacing cells and handing a newly packed record to StoreRecord. Bytes left behind by moved
 * records are counted in dropped_ until Compact squeezes them out. A record holds neither its own
 * length nor its column count, so it can be read only under the colCount_ it was written with.
 * Edits share the two scratch buffers, so two of them must not overlap.
 */
#include "ui/widgets/grid_cells.h"

#include <algorithm>
#include <stdexcept>

namespace widgets {

namespace {

// Numbers are stored in seven-bit groups, low group first. A cell starts
// with its text's length times two, plus one when a count of trailing
// blanks follows; a short text costs one byte of length.
void PutNumber(std::string& out, std::size_t n) {
    // The high bit says another group follows: 300 is written as 0xAC, 0x02.
    while (n >= 0x80) {
        out += static_cast<char>(0x80 | (n & 0x7F));
        n >>= 7;
    }
    out += static_cast<char>(n);
}

// Leaves p just past the number, which is how callers step through a record; p must stand where
// PutNumber began one.
std::size_t GetNumber(const char*& p) {
    std::size_t n = 0;
    int shift = 0;
    for (;;) {
        const auto b = static_cast<unsigned char>(*p++);
        n |= static_cast<std::size_t>(b & 0x7F) << shift;
        if (b < 0x80) return n;
        shift += 7;
    }
}

}  // namespace

GridCells::GridCells(int colCount, int rowCount) : colCount_(std::max(colCount, 0)) { SetRowCount(rowCount); }

void GridCells::SetColCount(int colCount) {
    colCount = std::max(colCount, 0);
    if (colCount == colCount_) return;
    // The texts are copied out while colCount_ still has the old value, since the records cannot
    // be parsed with the new one.
    std::vector<std::vector<std::string>> rows(rowStart_.size());
    for (std::size_t r = 0; r < rowStart_.size(); ++r) {
        for (int c = 0; c < colCount_; ++c) rows[r].push_back(Get(c, static_cast<int>(r)));
        rows[r].resize(static_cast<std::size_t>(colCount));
    }
    colCount_ = colCount;
    bytes_.clear();
    dropped_ = 0;
    // The old offsets must go before Set runs, or it would read records from the emptied block.
    std::fill(rowStart_.begin(), rowStart_.end(), kEmptyRow);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < colCount_; ++c) {
            // A row without any text thus stays kEmptyRow and takes no bytes.
            if (!rows[r][static_cast<std::size_t>(c)].empty())
                Set(c, static_cast<int>(r), rows[r][static_cast<std::size_t>(c)]);
        }
    }
}

void GridCells::SetRowCount(int rowCount) {
    const auto n = static_cast<std::size_t>(std::max(rowCount, 0));
    // Counted before the resize, which discards the offsets needed to measure these records.
    for (std::size_t r = n; r < rowStart_.size(); ++r) {
        if (rowStart_[r] != kEmptyRow) dropped_ += RecordLength(rowStart_[r]);
    }
    rowStart_.resize(n, kEmptyRow);
    if (dropped_ > bytes_.size() / 2) Compact();
}

void GridCells::ClearRowsFrom(int firstRow) {
    const auto first = static_cast<std::size_t>(std::clamp(firstRow, 0, RowCount()));
    std::string kept;
    std::vector<std::uint64_t> keptStart;
    for (std::size_t r = 0; r < first; ++r) {
        const auto start = rowStart_[r];
        if (start == kEmptyRow) {
            keptStart.push_back(kEmptyRow);
            continue;
        }
        keptStart.push_back(kept.size());
        kept.append(bytes_.data() + start, RecordLength(start));
    }
    // Copied back rather than swapped, because a swap would give away the capacity bytes_ already
    // has.
    bytes_.assign(kept.begin(), kept.end());
    std::copy(keptStart.begin(), keptStart.end(), rowStart_.begin());
    std::fill(rowStart_.begin() + static_cast<std::ptrdiff_t>(first), rowStart_.end(), kEmptyRow);
    dropped_ = 0;
}

// "ab" with two blanks after it gives text "ab" and blanks 2. The text is a view, valid only while
// the caller's bytes are.
GridCells::StoredCell GridCells::Split(std::string_view value) {
    std::size_t end = value.size();
    while (end > 0 && value[end - 1] == ' ') --end;
    return {value.substr(0, end), value.size() - end};
}

std::string GridCells::Get(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return {};
    const auto start = rowStart_[static_cast<std::size_t>(row)];
    if (start == kEmptyRow) return {};
    const char* p = bytes_.data() + start;
    // Needs no end test: a record has colCount_ cells and col was checked to be below that.
    for (int c = 0;; ++c) {
        const std::size_t head = GetNumber(p);
        const std::size_t len = head >> 1;
        const char* text = p;
        p += len;
        const std::size_t blanks = (head & 1) ? GetNumber(p) : 0;
        if (c == col) {
            std::string cell(text, len);
            cell.append(blanks, ' ');
            return cell;
        }
    }
}

void GridCells::Set(int col, int row, std::string_view bytes) {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) throw std::out_of_range("Grid index out of range");
    rowScratch_.resize(static_cast<std::size_t>(colCount_));
    // The views point into bytes_, so the block must stay untouched until AppendRecord has copied
    // them out.
    ReadRow(row, rowScratch_);
    rowScratch_[static_cast<std::size_t>(col)] = Split(bytes);
    recordScratch_.clear();
    AppendRecord(rowScratch_, recordScratch_);
    StoreRecord(row, recordScratch_);
}

void GridCells::SetRow(int row, std::initializer_list<std::string_view> values) {
    if (row < 0 || row >= RowCount() || values.size() > static_cast<std::size_t>(colCount_))
        throw std::out_of_range("Grid index out of range");
    rowScratch_.resize(static_cast<std::size_t>(colCount_));
    ReadRow(row, rowScratch_);
    // Cells beyond the given values keep what ReadRow found there.
    std::transform(values.begin(), values.end(), rowScratch_.begin(), Split);
    recordScratch_.clear();
    AppendRecord(rowScratch_, recordScratch_);
    StoreRecord(row, recordScratch_);
}

// The record is built apart from the block first, since the values may
// be views into the block itself.
void GridCells::StoreRecord(int row, const std::string& record) {
    // A reference, so that assigning the new offset below updates the row itself.
    auto& start = rowStart_[static_cast<std::size_t>(row)];
    if (start != kEmptyRow) {
        const std::size_t oldLen = RecordLength(start);
        if (oldLen == record.size()) {
            // Fixed-width table fields give records of one length: a list
            // filled again in another order is rewritten where it stands.
            std::copy(record.begin(), record.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(start));
            return;
        }
        if (start + oldLen == bytes_.size()) {
            // The row written last is rewritten in place, so that filling a
            // list row by row, cell by cell, leaves nothing behind.
            bytes_.resize(start);
        } else {
            dropped_ += oldLen;
        }
    }
    start = bytes_.size();
    bytes_.insert(bytes_.end(), record.begin(), record.end());
    // Compacting waits until over half the block is dead: 5000 dropped bytes trigger it in a block
    // of 9000, not in one of 12000.
    if (dropped_ > 4096 && dropped_ > bytes_.size() / 2) Compact();
}

void GridCells::ReadRow(int row, std::vector<StoredCell>& cells) const {
    const auto start = rowStart_[static_cast<std::size_t>(row)];
    if (start == kEmptyRow) {
        std::fill(cells.begin(), cells.end(), StoredCell{});
        return;
    }
    const char* p = bytes_.data() + start;
    for (auto& cell : cells) {
        const std::size_t head = GetNumber(p);
        cell.text = {p, head >> 1};
        p += head >> 1;
        cell.blanks = (head & 1) ? GetNumber(p) : 0;
    }
}

std::size_t GridCells::RecordLength(std::uint64_t start) const {
    const char* begin = bytes_.data() + start;
    const char* p = begin;
    for (int c = 0; c < colCount_; ++c) {
        const std::size_t head = GetNumber(p);
        p += head >> 1;
        // Read only to move p past the blank count.
        if (head & 1) GetNumber(p);
    }
    return static_cast<std::size_t>(p - begin);
}

void GridCells::AppendRecord(const std::vector<StoredCell>& cells, std::string& out) const {
    for (const auto& cell : cells) {
        // "ab" with two blanks becomes the bytes 5, 'a', 'b', 2; an empty cell is a single 0.
        PutNumber(out, cell.text.size() * 2 + (cell.blanks > 0 ? 1 : 0));
        out.append(cell.text);
        if (cell.blanks > 0) PutNumber(out, cell.blanks);
    }
}

void GridCells::Compact() {
    std::vector<char> kept;
    // What is not dropped is live, so this is the exact size needed.
    kept.reserve(bytes_.size() - dropped_);
    for (auto& start : rowStart_) {
        if (start == kEmptyRow) continue;
        // Measured in the old block, before start is overwritten with the offset in the new one.
        const std::size_t len = RecordLength(start);
        const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(start);
        start = kept.size();
        kept.insert(kept.end(), from, from + static_cast<std::ptrdiff_t>(len));
    }
    bytes_.swap(kept);
    dropped_ = 0;
}

}  // namespace widgets
