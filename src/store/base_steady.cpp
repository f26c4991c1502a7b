// Reads that take no lock, for the searches and the sequential read, and
// yet never deliver a record image half as it was and half as a change left
// it.
//
// What makes that possible: every change of ours writes each record image
// with one write and holds the header lock from before its first write to
// after its last, and a write sets the file's time of last change as it
// starts. So a read can meet a write half-way only while the file's stamp
// (length, times of the last change) moves or has just moved:
//
// - If the stamp is the same before and after the read and its last change
//   lies further back than any file system's timestamp resolution, no write
//   met the read: a write under way when the read began would have set the
//   times to the present, and one that began later would have changed them
//   before the read ended. The bytes are kept as read: the common case, one
//   read and two stat calls per block.
// - Otherwise the bytes are read again after a moment at which no change of
//   ours is under way (the header lock is free), and each image is kept only
//   as two such reads agree on it; an image that differs is read on its own
//   until two reads with such a moment between them agree. A write that met
//   the first read had ended by that moment, so the second read shows it
//   whole; the two reads can only agree on a torn image if a second write of
//   the same record met the second read and tore it into the very same
//   bytes.
//
// Bytes that other programs write without the header lock are caught only
// through the stamp. Over NFS and SMB the client's cache can keep stale
// pages of a file that another machine changes, and without a lock nothing
// on the reading side can see that: there a lock-free read is as good as the
// client's cache.
#include <chrono>
#include <cstring>
#include <thread>

#include "store/base.h"

namespace store {

namespace {

constexpr int kSpinsBeforeSleeping = 64;
constexpr auto kPause = std::chrono::microseconds(200);
constexpr auto kLongestWait = std::chrono::seconds(2);

}  // namespace

std::size_t TBase::ReadSteady(std::int64_t offset, char* into, std::size_t n) {
    const platform::FileStamp before = file_.Stamp();
    file_.Seek(offset);
    const std::size_t got = file_.Read(into, n);
    const platform::FileStamp after = file_.Stamp();
    if (before == after && !platform::File::Recent(after)) return got;

    // Only as far as the first read came; when the second comes shorter, the
    // file was cut meanwhile and what is gone stays out.
    again_.resize(std::max(again_.size(), got));
    WaitForChanges();
    file_.Seek(offset);
    std::size_t kept = file_.Read(again_.data(), got);
    for (std::size_t at = 0; at < kept; at += recLen_) {
        const std::size_t len = std::min<std::size_t>(recLen_, kept - at);
        if (std::memcmp(into + at, again_.data() + at, len) == 0) continue;
        const std::size_t agreed = ReadAgreeing(offset + static_cast<std::int64_t>(at), into + at, len);
        if (agreed < len) kept = at + agreed;
    }
    file_.Seek(offset + static_cast<std::int64_t>(kept));
    return kept;
}

// One image (at most L bytes), read until two reads agree.
std::size_t TBase::ReadAgreeing(std::int64_t offset, char* into, std::size_t n) {
    char first[256], second[256];
    for (;;) {
        WaitForChanges();
        file_.Seek(offset);
        const std::size_t a = file_.Read(first, n);
        WaitForChanges();
        file_.Seek(offset);
        const std::size_t b = file_.Read(second, n);
        if (a == b && std::memcmp(first, second, a) == 0) {
            std::memcpy(into, first, a);
            return a;
        }
    }
}

// Returns at a moment at which no change that holds the header lock is
// under way. A change holds it for microseconds; a lock held for seconds is
// another program's that does not give it up (or a share that lost its
// client), and the read goes on after two seconds rather than hang.
void TBase::WaitForChanges() {
    const auto until = std::chrono::steady_clock::now() + kLongestWait;
    for (int spins = 0; file_.LockedElsewhere(kHeaderLockOffset, 1); ++spins) {
        if (spins < kSpinsBeforeSleeping) {
            std::this_thread::yield();
        } else {
            if (std::chrono::steady_clock::now() > until) return;
            std::this_thread::sleep_for(kPause);
        }
    }
}

}  // namespace store
