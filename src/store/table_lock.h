// The locks by which changes and whole reads of a table keep out of each
// other, across handles, processes and programs that follow the same
// convention. A change holds the header lock exclusively from before its
// first write to after its last; a whole read (a search, a registration's
// read, an export, a check) holds it shared from before its first read to
// after its last, so that it sees the table as one state: every record that
// stood throughout once, none twice, none half rewritten. A change waits
// for the reads under way, a read for the change under way.
//
// Both first pass a turnstile byte, which a change holds until it has the
// header lock, so that reads that follow each other without a pause (two
// search loops) cannot keep a change waiting longer than the reads already
// under way: the reads that come after it wait behind it.
#pragma once

#include <cstdint>

#include "file/file.h"

namespace store {

// The byte at which Clipper, and Harbour's default DBFNTX scheme after it,
// lock a table's header to append, far past the records of any phone book,
// so that on Windows, where a lock keeps other handles from reading (an
// exclusive one) or writing (a shared one) its range, it never covers data.
constexpr std::int64_t kHeaderLockOffset = 1'000'000'000;
// The turnstile: the byte before it, which neither of those schemes locks
// (their record locks lie after the header byte).
constexpr std::int64_t kTurnstileOffset = kHeaderLockOffset - 1;

// Told when a lock must wait for another program's (a reader that was
// stopped, a change that takes long): Waiting once before the wait begins,
// Waited when it ends, whether the lock was got or failed. A lock that is
// free at once tells nothing. Both are called on the thread that waits.
class LockWaitWatch {
public:
    virtual ~LockWaitWatch() = default;
    virtual void Waiting() = 0;
    virtual void Waited() noexcept = 0;
};

// Each waits as long as it must; the unlocks give the lock up even when the
// system reports an error (closing the file gives it up in any case). On a
// share mounted without locks every change fails at its lock, so no change
// of ours can meet a read there: LockForReading then takes nothing and says
// so, and the read goes on.
void LockForChange(platform::File& file, LockWaitWatch* watch = nullptr);
void UnlockForChange(platform::File& file) noexcept;
// false: the system keeps no locks for this file
bool LockForReading(platform::File& file, LockWaitWatch* watch = nullptr);
void UnlockForReading(platform::File& file) noexcept;

// A whole read of a file opened on its own (check reads it so).
class ReadLock {
public:
    explicit ReadLock(platform::File& file, LockWaitWatch* watch = nullptr)
        : file_(file), held_(LockForReading(file_, watch)) {}
    ~ReadLock() {
        if (held_) UnlockForReading(file_);
    }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

private:
    platform::File& file_;
    bool held_;
};

}  // namespace store
