/*
 * Carries out a table change that can be taken back. The constructor takes the change lock and
 * settles the record count. Each write then saves the bytes it replaces before putting down its
 * own, and the destructor restores them unless the change was marked done, releasing the lock
 * last.
 */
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
    base_.LockChanges();
    try {
        base_.RequireSameFile(operation, "таблица не изменена");
        unsigned char count[4] = {};
        file.Seek(kCountOffset);
        const std::int32_t header = file.Read(count, sizeof count) == sizeof count ? LE32(count) : 0;
        sizeBefore_ = file.Size();
        // The smaller of the two counts wins, and never below 0: a header of 10 over a file
        // holding 7 records gives 7. A count cut short reads as 0.
        records_ = std::max(0, std::min(header, base_.RecordsHeldBy(sizeBefore_)));
        base_.recCount_ = records_;
        file.Seek(positionBefore_);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the lock is released here.
        base_.UnlockChanges();
        throw;
    }
}

TBase::Change::~Change() {
    if (!done_) PutBack();
    base_.UnlockChanges();
}

void TBase::Change::Write(std::int64_t offset, const void* bytes, std::size_t n) {
    platform::File& file = base_.file_;
    Overwritten old{offset, std::string(n, '\0')};
    file.Seek(offset);
    old.bytes.resize(file.Read(old.bytes.data(), n));  // short past the end: cutting puts that back
    // Saved before the write, so that one failing part-way can still be put back.
    overwritten_.push_back(std::move(old));
    // With 100 bytes before, 4 bytes at offset 98 end at 102: the file grew, and only 2 old bytes
    // are kept.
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

// The bytes cut off are not saved, so PutBack cannot return them; callers cut after their writes.
void TBase::Change::Truncate(std::int64_t size) {
    base_.file_.Seek(size);
    base_.file_.Truncate();
}

// Each step is tried even when one before it fails: what can be put back is.
void TBase::Change::PutBack() noexcept {
    platform::File& file = base_.file_;
    // Newest first: where two writes hit the same byte, the oldest saved value must land last.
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
