/*
 * Builds a table as one byte string without using the store's code, so that tests have an
 * independent layout to compare files with. Bytes joins the header, the descriptors, each row
 * through RecordBytes, the end mark and the trailer, and WriteTo saves the result. HeaderLen and
 * RecLen size the real bytes as well as the header's entries, so their deltas change both.
 */
#include "testkit/dbf_writer.h"

#include "testkit/temp_dir.h"

namespace testkit {

namespace {

void PutLE(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<DbfField> DbfTable::DefaultFields() {
    return {{"TEL", 10}, {"FIO", 30}, {"UL", 30}, {"DOM", 6}, {"KV", 5}};
}

std::uint16_t DbfTable::HeaderLen() const {
    // The five default fields give 32 + 160 + 1 = 193.
    return static_cast<std::uint16_t>(32 + 32 * fields.size() + 1 + headerLenDelta);
}

std::uint16_t DbfTable::RecLen() const {
    // Starts at 1 for the flag byte; the default fields make it 82.
    int len = 1;
    for (const auto& f : fields) len += f.len;
    return static_cast<std::uint16_t>(len + recLenDelta);
}

std::string RecordBytes(const DbfTable& table, const DbfRow& row) {
    std::string rec(table.RecLen(), ' ');
    rec[0] = row.flag;
    std::size_t at = 1;
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        const std::size_t len = table.fields[i].len;
        if (i < row.values.size()) {
            const std::string& v = row.values[i];
            // Stops at the field's width, at the end of the value, which leaves blanks, and at the
            // end of a record made shorter by recLenDelta.
            for (std::size_t k = 0; k < len && k < v.size() && at + k < rec.size(); ++k) rec[at + k] = v[k];
        }
        at += len;
    }
    return rec;
}

std::string DbfTable::Bytes() const {
    const std::uint16_t headerLen = HeaderLen();
    std::string bytes(headerLen, '\0');
    bytes[0] = 0x03;
    bytes[1] = 124;  // 2024-05-17
    bytes[2] = 5;
    bytes[3] = 17;
    PutLE(bytes, 4, static_cast<std::uint32_t>(static_cast<std::int32_t>(rows.size()) + countDelta), 4);
    PutLE(bytes, 8, headerLen, 2);
    PutLE(bytes, 10, RecLen(), 2);
    bytes[29] = 0x65;  // code page byte: cp866
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t d = 32 + 32 * i;
        // A negative headerLenDelta can leave no room for the later descriptors.
        if (d + 32 > bytes.size()) break;
        for (std::size_t k = 0; k < fields[i].name.size() && k < 10; ++k) bytes[d + k] = fields[i].name[k];
        bytes[d + 11] = fields[i].type;
        PutLE(bytes, d + 16, fields[i].len, 2);
    }
    if (32 + 32 * fields.size() < bytes.size()) bytes[32 + 32 * fields.size()] = 0x0D;
    for (const auto& row : rows) bytes += RecordBytes(*this, row);
    if (endMark) bytes += '\x1A';
    bytes += trailer;
    return bytes;
}

void DbfTable::WriteTo(const std::string& path) const { WriteFileBytes(path, Bytes()); }

}  // namespace testkit
