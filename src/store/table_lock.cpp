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

// One wait told to the watch however many locks it takes: Waiting at the
// first lock that is not free at once, Waited when the whole wait is over.
class Wait {
public:
    explicit Wait(LockWaitWatch* watch) : watch_(watch) {}
    ~Wait() {
        if (told_) watch_->Waited();
    }
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

    void Take(platform::File& file, std::int64_t offset, bool exclusive) {
        if (exclusive ? file.TryLock(offset, 1) : file.TryLockShared(offset, 1)) return;
        if (watch_ && !told_) {
            watch_->Waiting();
            told_ = true;
        }
        if (exclusive)
            file.Lock(offset, 1);
        else
            file.LockShared(offset, 1);
    }

private:
    LockWaitWatch* watch_;
    bool told_ = false;
};

// The turnstile is held only while the header lock is being taken; an error
// there gives the turnstile back before it goes on.
void Through(platform::File& file, bool exclusive, LockWaitWatch* watch) {
    Wait wait(watch);
    wait.Take(file, kTurnstileOffset, exclusive);
    try {
        wait.Take(file, kHeaderLockOffset, exclusive);
    } catch (...) {
        GiveUp(file, kTurnstileOffset);
        throw;
    }
    GiveUp(file, kTurnstileOffset);
}

}  // namespace

void LockForChange(platform::File& file, LockWaitWatch* watch) { Through(file, true, watch); }

void UnlockForChange(platform::File& file) noexcept { GiveUp(file, kHeaderLockOffset); }

bool LockForReading(platform::File& file, LockWaitWatch* watch) {
    try {
        Through(file, false, watch);
    } catch (const platform::IoError& e) {
        if (NoLocksHere(e.Code())) return false;
        throw;
    }
    return true;
}

void UnlockForReading(platform::File& file) noexcept { GiveUp(file, kHeaderLockOffset); }

}  // namespace store
