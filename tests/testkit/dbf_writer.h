// Writes small dBase III tables of any shape for the tests: chosen field
// names and lengths, extra fields, deletion flags, a header count that
// differs from the records, with or without the end mark. Field values are
// given in code page 866 and filled with blanks (or cut) to their lengths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct DbfField {
    std::string name;
    std::uint16_t len;  // low byte at descriptor offset 16, high byte at 17
    char type = 'C';
};

struct DbfRow {
    std::vector<std::string> values;  // one per field; missing ones are blank
    char flag = ' ';                  // '*' marks the record deleted
};

struct DbfTable {
    std::vector<DbfField> fields = DefaultFields();
    std::vector<DbfRow> rows;
    std::int32_t countDelta = 0;  // added to the record count in the header
    bool endMark = true;
    int headerLenDelta = 0;  // added to the header length (0: just what the descriptors need)
    int recLenDelta = 0;     // added to the record length in the header
    std::string trailer;     // bytes after the end mark

    static std::vector<DbfField> DefaultFields();  // TEL 10, FIO 30, UL 30, DOM 6, KV 5

    std::uint16_t HeaderLen() const;
    std::uint16_t RecLen() const;
    std::string Bytes() const;
    void WriteTo(const std::string& path) const;
};

// One record's L bytes as the table above lays it out (flag first).
std::string RecordBytes(const DbfTable& table, const DbfRow& row);

}  // namespace testkit
