// The dBase III table file, byte by byte: where each value of the header
// and of a field descriptor stands, the marks, the order of the five fields,
// the little-endian numbers and where each record lies. Every part of the
// store that reads or writes the file's own bytes (the reader, the changes,
// the mend, the block append, the check) takes them from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "file/little_endian.h"
#include "store/base.h"

namespace store::dbf {

// The header, 32 bytes at offset 0.
inline constexpr std::size_t kVersionAt = 0;
inline constexpr std::size_t kDateAt = 1;             // year - 1900, month, day
inline constexpr std::size_t kCountAt = 4;            // the record count R, signed 32-bit
inline constexpr std::size_t kHeaderLenAt = 8;        // H, unsigned 16-bit: where record 1 begins
inline constexpr std::size_t kRecLenAt = 10;          // L, unsigned 16-bit, the deletion flag included
inline constexpr std::size_t kLanguageDriverAt = 29;  // the code page of the text
inline constexpr std::size_t kHeaderSize = 32;

// The field descriptors, 32 bytes each from offset 32 on, ended by a byte
// 0x0D where the next one would begin.
inline constexpr std::size_t kDescriptorsAt = kHeaderSize;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kNameLen = 10;  // taken as it stands, NULs included
inline constexpr std::size_t kTypeAt = 11;
inline constexpr std::size_t kFieldLenAt = 16;  // 16-bit: the length byte, the decimal count above it
inline constexpr unsigned char kDescriptorEnd = 0x0D;

// The five fields the store reads are the first kFieldCount descriptors,
// in the file's order (store/fields.h); each goes to its place in the layout.
inline constexpr std::int64_t kMinFileSize = kDescriptorsAt + kFieldCount * kDescriptorSize;  // 192

// The records: the deletion flag, then the fields without separators,
// values filled with blanks; the end mark after the last record. A record
// image (the store's unit of transfer) is at most the 255 bytes of one.
inline constexpr char kBlank = ' ';
inline constexpr char kPresent = ' ';
inline constexpr char kDeleted = '*';
inline constexpr char kEndMark = 0x1A;
inline constexpr std::uint16_t kMaxRecLen = 255;
// The most records a table may count. The count is a signed 32-bit number,
// and the store numbers the place past the last record as well as the one a
// scan reaches when its read meets the end: both must fit. Every change
// that would put a record past this number is refused, by TBase::Change.
inline constexpr std::int32_t kMostRecords = INT32_MAX - 2;

// Language drivers that mark code page 866: "Russian OEM" and "Russian
// MS-DOS"; 0 states none (LibreOffice writes it so).
inline constexpr unsigned char kLanguageDriver866 = 0x26;
inline constexpr unsigned char kLanguageDriver866Dos = 0x65;
inline constexpr unsigned char kLanguageDriverUnstated = 0;

// The record count, the one number the store writes into the header.
// Every number of the layout is little-endian (file/little_endian.h).
inline constexpr std::size_t kCountSize = 4;
inline std::int32_t DecodeCount(const unsigned char* p) { return static_cast<std::int32_t>(platform::GetLE32(p)); }
inline void EncodeCount(std::int32_t count, unsigned char* p) {
    platform::PutLE32(p, static_cast<std::uint32_t>(count));
}

// The header and the first five descriptors as the store reads them.
struct Header {
    std::int32_t recCount = 0;
    std::uint16_t headerLen = 0;
    std::uint16_t recLen = 0;
    unsigned char languageDriver = 0;
    FieldLayoutEntries fields;  // by FieldIndex

    // One the store opens: a count of no records or more, room for the five
    // descriptors before record 1, and a record of 2 to 255 bytes whose five
    // fields lie within it after the flag, so that nothing is read or
    // written outside a record image.
    bool Opens() const;
};

// From the file's first kMinFileSize bytes.
Header DecodeHeader(const unsigned char* bytes);

// The descriptors from offset 32 on: the 32-byte slots that lie wholly in
// the header's first `len` bytes, up to the first that begins with the
// terminator.
struct Descriptors {
    std::size_t count = 0;
    std::size_t end = kDescriptorsAt;  // where the terminator stands, or the slot the bytes cut
    bool terminated = false;
};
Descriptors ScanDescriptors(const unsigned char* header, std::size_t len);

// Why the store reads a table it opens but changes nothing in it: a change
// would write records where no program reads them (a header longer than
// the file hides every record after it), or over the descriptors, or by a
// layout the descriptors do not give.
enum class HeaderFault : std::uint8_t {
    None,
    PastFile,        // H is more than the file's length
    TooFewFields,    // fewer than five descriptors before the terminator
    CutsDescriptor,  // H ends inside a descriptor: neither the terminator nor the header's end after the last
};

// The descriptors are those of the header's bytes that the file holds.
HeaderFault FaultOf(std::uint16_t headerLen, const Descriptors& descriptors, std::int64_t fileSize);

// Where record n (from 1) begins, its deletion flag: H + (n - 1)·L, in 64
// bits for any n and any header.
inline std::int64_t RecordOffset(std::uint16_t headerLen, std::uint16_t recLen, std::int64_t n) {
    return static_cast<std::int64_t>(headerLen) + (n - 1) * static_cast<std::int64_t>(recLen);
}

// Records whose field bytes are all in a file of this size: record n needs
// the file to reach H + n·L (the byte after its fields may be missing).
inline std::int64_t WholeRecords(std::uint16_t headerLen, std::uint16_t recLen, std::int64_t fileSize) {
    if (recLen == 0 || fileSize <= headerLen) return 0;
    return (fileSize - headerLen) / recLen;
}

// The records of a table: its whole records, but past the `counted` ones
// a record whose flag byte is the end mark ends the table, as DOS tools
// leave a table padded with end marks to a whole block. `readAt` reads up
// to n bytes at an offset and gives how many came; it is called only when
// the file holds whole records past the counted ones.
using ReadAt = std::function<std::size_t(std::int64_t offset, char* into, std::size_t n)>;
std::int64_t RecordsOfTable(std::uint16_t headerLen, std::uint16_t recLen, std::int64_t fileSize, std::int64_t counted,
                            const ReadAt& readAt);

}  // namespace store::dbf
