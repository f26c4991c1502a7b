#include "store/base_change.h"

#include <algorithm>

namespace store {

namespace {

constexpr std::int64_t kCountOffset = 4;

std::int32_t LE32(const unsigned char* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

}  // namespace

TBase::Change::Change(TBase& base, const char* operation) : base_(base) {
    base_.ForgetReadAhead();
    base_.RequireOpenFile();
    platform::File& file = base_.file_;
    positionBefore_ = file.Position();
    file.Lock(kHeaderLockOffset, 1);
    try {
        base_.RequireSameFile(operation, "таблица не изменена");
        unsigned char count[4] = {};
        file.Seek(kCountOffset);
        const std::int32_t header = file.Read(count, sizeof count) == sizeof count ? LE32(count) : 0;
        sizeBefore_ = file.Size();
        records_ = std::max(0, std::min(header, base_.RecordsHeldBy(sizeBefore_)));
        base_.recCount_ = records_;
        file.Seek(positionBefore_);
    } catch (...) {
        try {
            file.Unlock(kHeaderLockOffset, 1);
        } catch (...) {
        }
        throw;
    }
}

TBase::Change::~Change() {
    if (!done_) PutBack();
    try {
        base_.file_.Unlock(kHeaderLockOffset, 1);
    } catch (...) {
        // Closing the file gives the lock up in any case.
    }
}

void TBase::Change::Write(std::int64_t offset, const void* bytes, std::size_t n) {
    platform::File& file = base_.file_;
    // Only what the file held before the change is kept: cutting puts back
    // the rest, so that a large write past the end keeps nothing.
    const std::int64_t held = std::clamp<std::int64_t>(sizeBefore_ - offset, 0, static_cast<std::int64_t>(n));
    Overwritten old{offset, std::string(static_cast<std::size_t>(held), '\0')};
    if (held > 0) {
        file.Seek(offset);
        old.bytes.resize(file.Read(old.bytes.data(), old.bytes.size()));
    }
    overwritten_.push_back(std::move(old));
    grew_ = grew_ || offset + static_cast<std::int64_t>(n) > sizeBefore_;
    file.Seek(offset);
    file.Write(bytes, n);
}

void TBase::Change::WriteCount(std::int32_t count) {
    const auto c = static_cast<std::uint32_t>(count);
    const unsigned char bytes[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                                    static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
    Write(kCountOffset, bytes, sizeof bytes);
}

void TBase::Change::Truncate(std::int64_t size) {
    base_.file_.Seek(size);
    base_.file_.Truncate();
}

// Each step is tried even when one before it fails: what can be put back is.
void TBase::Change::PutBack() noexcept {
    platform::File& file = base_.file_;
    for (auto it = overwritten_.rbegin(); it != overwritten_.rend(); ++it) {
        if (it->bytes.empty()) continue;
        try {
            file.Seek(it->offset);
            file.Write(it->bytes.data(), it->bytes.size());
        } catch (...) {
        }
    }
    try {
        if (grew_ && file.Size() > sizeBefore_) {  // only what this change added
            file.Seek(sizeBefore_);
            file.Truncate();
        }
    } catch (...) {
    }
    try {
        file.Seek(positionBefore_);
    } catch (...) {
    }
}

}  // namespace store
