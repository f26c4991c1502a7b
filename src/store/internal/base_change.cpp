#include "store/internal/base_change.h"

#include <algorithm>
#include <string>

#include "store/internal/dbf_layout.h"

namespace store {

TBase::Change::Change(TBase& base, const char* operation) : base_(base) {
    base_.ForgetReadAhead();
    base_.ForgetLastSearch();  // the next search reads what the change leaves
    base_.RequireOpenFile();
    platform::File& file = base_.file_;
    positionBefore_ = file.Position();
    base_.LockChanges();
    try {
        base_.RequireSameFile(operation, "таблица не изменена");
        base_.RequireChangeableHeader(operation, file.Size());
        base_.RequireSameLayout(operation, "таблица не изменена");
        deleteFinished_ = base_.FinishInterruptedDelete(operation);
        headerCount_ = base_.HeaderCount();
        sizeBefore_ = file.Size();
        records_ = base_.RecordsOfFile(headerCount_, sizeBefore_);
        countBehind_ = records_ != headerCount_;
        base_.recCount_ = records_;
        file.Seek(positionBefore_);
    } catch (...) {
        base_.UnlockChanges();
        throw;
    }
}

TBase::Change::~Change() {
    if (!done_) PutBack();
    base_.UnlockChanges();
}

// Nothing is written past the end mark that follows record kMostRecords:
// a record there would have a number the count cannot hold, and the next
// change, which bounds the count so, would write over it. Refused before
// the first byte of an append that goes past it.
namespace {

void RequireWithinCount(std::int64_t end, std::int64_t limit, const std::string& fileName, std::int32_t records) {
    if (end <= limit) return;
    throw ERecordRange("Добавление записи: в таблице \"" + fileName + "\" уже " + std::to_string(records) +
                       " записей, а больше " + std::to_string(dbf::kMostRecords) +
                       " счётчик записей не держит; таблица не изменена");
}

}  // namespace

void TBase::Change::Write(std::int64_t offset, const void* bytes, std::size_t n) {
    if (countBehind_) {  // before anything else, the header counts what every reader reads
        countBehind_ = false;
        unsigned char count[dbf::kCountSize];
        dbf::EncodeCount(records_, count);
        Put(dbf::kCountAt, count, sizeof count);
    }
    Put(offset, bytes, n);
}

void TBase::Change::Put(std::int64_t offset, const void* bytes, std::size_t n) {
    RequireWithinCount(offset + static_cast<std::int64_t>(n), base_.RecordOffset(dbf::kMostRecords + 1) + 1,
                       base_.fileName_, records_);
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
    if (count > dbf::kMostRecords) RequireWithinCount(count, dbf::kMostRecords, base_.fileName_, records_);
    unsigned char bytes[dbf::kCountSize];
    dbf::EncodeCount(count, bytes);
    Write(dbf::kCountAt, bytes, sizeof bytes);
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
