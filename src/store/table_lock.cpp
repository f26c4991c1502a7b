#include "store/table_lock.h"

namespace store {

namespace {

void GiveUp(platform::File& file, std::int64_t offset) noexcept {
    try {
        file.Unlock(offset, 1);
    } catch (...) {
    }
}

// The turnstile is held only while the header lock is being taken; an error
// there gives the turnstile back before it goes on.
template <typename Take>
void Through(platform::File& file, bool exclusive, Take takeHeader) {
    if (exclusive)
        file.Lock(kTurnstileOffset, 1);
    else
        file.LockShared(kTurnstileOffset, 1);
    try {
        takeHeader();
    } catch (...) {
        GiveUp(file, kTurnstileOffset);
        throw;
    }
    GiveUp(file, kTurnstileOffset);
}

}  // namespace

void LockForChange(platform::File& file) {
    Through(file, true, [&] { file.Lock(kHeaderLockOffset, 1); });
}

void UnlockForChange(platform::File& file) noexcept { GiveUp(file, kHeaderLockOffset); }

void LockForReading(platform::File& file) {
    Through(file, false, [&] { file.LockShared(kHeaderLockOffset, 1); });
}

void UnlockForReading(platform::File& file) noexcept { GiveUp(file, kHeaderLockOffset); }

}  // namespace store
