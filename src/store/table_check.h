// Checking a table file against the layout it claims: the header, the field
// descriptors, every record's flag and field bytes, and what follows the
// last record. The file is only read, byte by byte as it stands, so a table
// the store refuses to open is checked too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace store {

enum class FindingKind : std::uint8_t {
    // The header and the descriptors.
    RecordLenUnusable,  // a = L: below 2 or above 255
    HeaderLenUnusable,  // a = H: shorter than the header and five descriptors
    HeaderPastFile,     // a = H, b = the file's size
    TooFewFields,       // a = descriptors before the terminator
    DescriptorCut,      // a = H, which ends inside the descriptor that begins at the offset
    FieldsDontSum,      // a = the fields' lengths together, b = L
    CodePageByte,       // a = byte 29 (language driver): another code page than 866
    CountDiffers,       // a = R, b = records the file holds whole
    // The records, one finding per record.
    MarkedDeleted,  // a = record number
    OddFlag,        // a = record number, b = the flag byte
    ForeignByte,    // a = record number, b = the byte, c = its field (FieldIndex)
    // What follows the last whole record.
    NoEndMark,          // nothing, or a = the byte standing where the end mark belongs
    BytesAfterEndMark,  // a = how many
    CutRecord,          // a = the bytes of it in the file, b = L
    // Beside the table: the journal of a delete that was cut off
    // (internal/delete_journal.h); the next change, or a mend, completes it.
    InterruptedDelete,  // offset 0; TableCheck::journal names it
};
inline constexpr std::size_t kFindingKinds = 15;

struct Finding {
    FindingKind kind;
    std::int64_t offset;  // where in the file
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t c = 0;

    bool operator==(const Finding&) const = default;
};

struct TableCheck {
    std::int32_t headerCount = 0;
    std::uint16_t headerLen = 0;
    std::uint16_t recLen = 0;
    std::int64_t fileSize = 0;
    std::int32_t wholeRecords = 0;
    // In the order of their offsets; of each kind at most the limit given,
    // the rest only counted in `unlisted`.
    std::vector<Finding> findings;
    std::array<std::int64_t, kFindingKinds> unlisted{};
    // The header is one the store opens and changes: the file holds all of
    // it and it agrees with its descriptors, so Mend can set right what the
    // count, the end mark and the end get wrong.
    bool storeChanges = false;
    // Byte 29 is 0: the table states no code page, as LibreOffice saves it.
    // Sound, and only noted; a mend may state 866.
    bool codePageUnstated = false;
    std::string journal;  // the path of an interrupted delete's journal, if one is there

    bool Sound() const { return findings.empty(); }
    bool Mendable() const;  // the store opens it and the count or the end is wrong
};

enum class CheckStatus : std::uint8_t { Done, NoSuchFile, CannotRead, NotATable };

// Reads the file named by path (UTF-8) once from start to end. A file too
// short for the header and five descriptors is NotATable; an I/O error
// during the read is CannotRead.
CheckStatus CheckTable(const std::string& path, TableCheck& result, std::size_t listPerKind = 20);

// Whether byte 29 of the header marks code page 866 (the language drivers
// "Russian OEM" 0x26 and "Russian MS-DOS" 0x65).
bool MarksCodePage866(unsigned char languageDriver);

}  // namespace store
