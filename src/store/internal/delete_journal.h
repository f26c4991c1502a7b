// The journal of a delete that moves the last record into the place of
// another: written and on the disk before the first byte of the table
// changes, removed once the table is cut. A delete killed between its steps
// would otherwise leave the moved record twice; with the journal the next
// change of the table (or a repair) completes it, under the change lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace store {

// Beside the table: TABLE.journal. A fixed name, so that the next program
// finds it; made only as a new file (never over one there, nor through a
// link), and taken as ours only when it is a plain file of this user or
// the table's owner (File::OpenOwnedBeside).
std::string DeleteJournalPath(const std::string& tablePath);

// What a delete is about to do, and enough to see whether the table is
// still the one it was doing it to.
struct DeleteIntent {
    std::uint16_t headerLen = 0;
    std::uint16_t recLen = 0;
    std::int32_t records = 0;  // R before the delete
    std::int32_t deleted = 0;  // the record removed, below R
    std::int64_t sizeBefore = 0;
    std::string deletedBytes;  // its L bytes before, flag first
    std::string movedBytes;    // record R's L bytes, which take their place

    bool operator==(const DeleteIntent&) const = default;
};

std::string EncodeJournal(const DeleteIntent& intent);
// Nothing when the bytes are not a whole journal: one cut short while it was
// written, before the delete changed anything.
std::optional<DeleteIntent> DecodeJournal(const std::string& bytes);
inline constexpr std::size_t kMostJournalBytes = 4096;  // what a journal of records of 255 bytes is well within

}  // namespace store
