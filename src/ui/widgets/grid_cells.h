// The texts of a string grid, kept compactly: all cells of all rows as code
// page 1251 bytes in one block, each row one record (per column a length,
// then the bytes), found through one offset per row. A cell's trailing
// blanks are kept as their count: the fixed-width fields of a phone book
// are mostly blanks. Nothing becomes a Qt string until a cell is painted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

class GridCells {
public:
    GridCells(int colCount, int rowCount);

    int ColCount() const { return colCount_; }
    int RowCount() const { return static_cast<int>(rowStart_.size()); }

    // Changing the column count keeps the texts of the columns that remain.
    void SetColCount(int colCount);
    // New rows are empty; rows cut off lose their texts.
    void SetRowCount(int rowCount);
    // Empties the rows from firstRow on, keeping the block's room for the
    // texts that come next: a list filled anew takes no more memory.
    void ClearRowsFrom(int firstRow);
    // Makes room for this many bytes of texts at once.
    void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }

    std::string Get(int col, int row) const;
    void Set(int col, int row, std::string_view bytes);
    // Sets the first cells of a row at once, one value a column.
    void SetRow(int row, std::initializer_list<std::string_view> values);

    // Bytes held, the dropped copies of rewritten rows included.
    std::size_t BytesHeld() const { return bytes_.size(); }

private:
    static constexpr std::uint64_t kEmptyRow = ~std::uint64_t{0};

    // A cell as stored: its text up to the trailing blanks, and their count.
    struct StoredCell {
        std::string_view text;
        std::size_t blanks = 0;
    };
    static StoredCell Split(std::string_view value);

    void ReadRow(int row, std::vector<StoredCell>& cells) const;
    std::size_t RecordLength(std::uint64_t start) const;
    void AppendRecord(const std::vector<StoredCell>& cells, std::string& out) const;
    void StoreRecord(int row, const std::string& record);
    void Compact();

    int colCount_;
    std::vector<char> bytes_;
    std::vector<std::uint64_t> rowStart_;
    std::size_t dropped_ = 0;  // bytes of records no row points to any more
    // Kept from one Set to the next, so that filling a long list allocates nothing per cell.
    std::vector<StoredCell> rowScratch_;
    std::string recordScratch_;
};

}  // namespace widgets
