// Reads that see the table as one state, and the change lock a caller can
// hold across several changes.
//
// A whole read holds the header lock shared from its first read to its
// last (table_lock.h): every change of ours holds it exclusively from
// before its first write to after its last, so no change begins or ends
// while a read is under way, and no record image is ever read half as it
// was and half as a change left it. A delete, which moves the last record
// into the deleted one's place and cuts the file, can then no longer hide
// a record from a scan that had passed that place, nor an update show a
// record twice.
//
// Inside a lock of its own (a change, a held change lock, a read already
// under way) a store reads without locking again: a second lock on the same
// handle would turn the one it holds into another kind, and giving it up
// would give up both.
//
// Bytes that other programs write without the header lock are not kept
// out; over NFS and SMB the lock reaches the server, which is what makes a
// client's cached pages current.
#include "store/base.h"
#include "store/internal/base_read_hold.h"

namespace store {

std::size_t TBase::ReadSteady(std::int64_t offset, char* into, std::size_t n) {
    ReadHold hold(*this);
    file_.Seek(offset);
    return file_.Read(into, n);
}

// A handle opened for reading cannot hold the change lock (POSIX refuses
// a write lock on it): the change is refused first, in words.
void TBase::LockChanges() {
    RequireOpenFile();
    if (readOnly_)
        throw ETableReadOnly("таблица \"" + fileName_ +
                             "\" открыта только для чтения: нет прав на запись в её файл; таблица не изменена");
    if (changeHolds_ == 0) LockForChange(file_, lockWait_);
    ++changeHolds_;
}

void TBase::UnlockChanges() noexcept {
    if (changeHolds_ == 0) return;
    if (--changeHolds_ == 0 && file_.IsOpen()) UnlockForChange(file_);
}

}  // namespace store
