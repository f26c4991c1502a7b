#include "store/table_lock.h"

#include <cerrno>

#include "file/io_error.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace store {

namespace {

bool NoLocksHere(int code) {
#ifdef _WIN32
    return code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION;
#else
    return code == ENOLCK || code == EOPNOTSUPP;
#endif
}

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

bool LockForReading(platform::File& file) {
    try {
        Through(file, false, [&] { file.LockShared(kHeaderLockOffset, 1); });
    } catch (const platform::IoError& e) {
        if (NoLocksHere(e.Code())) return false;
        throw;
    }
    return true;
}

void UnlockForReading(platform::File& file) noexcept { GiveUp(file, kHeaderLockOffset); }

}  // namespace store
