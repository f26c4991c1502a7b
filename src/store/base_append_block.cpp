// Appending many records at once: the same bytes as one append per record,
// written a block of records at a time instead of one record per write, and
// all of them as one change.
#include <algorithm>
#include <cstdint>
#include <string>

#include "store/base.h"
#include "store/internal/base_change.h"
#include "store/internal/dbf_layout.h"

namespace store {

namespace {

using dbf::kEndMark;
using dbf::kPresent;
constexpr std::size_t kAppendBlock = 1 << 20;

}  // namespace

// An append leaves the position past the new last record, so both the new
// record and the one after it need a 32-bit number (as AppendRec requires).
std::int32_t TBase::RoomToAppend() const { return std::max(dbf::kMostRecords - recCount_, 0); }

void TBase::AppendRecs(std::span<const TBaseRec> recs) {
    AppendRun run(*this);
    if (recs.size() > static_cast<std::size_t>(run.Room()))
        throw ERecordRange("Добавление записей: в таблице \"" + fileName_ + "\" " + std::to_string(recCount_) +
                           " записей, ещё " + std::to_string(recs.size()) + " не помещаются в счётчик записей");
    for (const TBaseRec& rec : recs) run.Add(rec);
    run.Commit();
}

// The new records go where single appends would put them: right after the
// last record the file holds, whatever the header says.
TBase::AppendRun::AppendRun(TBase& base) : base_(base), change_(std::make_unique<Change>(base, "Добавление записей")) {
    headerCount_ = base_.HeaderCount();
    wholeRecords_ = base_.WholeRecordsInFile();
    first_ = change_->Records() + 1;
    room_ = std::max(dbf::kMostRecords - change_->Records(), 0);
    writeAt_ = base_.ImageOffset(first_);
    sizeBefore_ = change_->SizeBefore();
    markBefore_ = ByteAt(base_.RecordOffset(first_));
    block_.reserve(kAppendBlock + base_.recLen_);
}

std::string TBase::AppendRun::ByteAt(std::int64_t offset) {
    char b = 0;
    base_.file_.Seek(offset);
    return base_.file_.Read(&b, 1) == 1 ? std::string(1, b) : std::string();
}

// Without Commit the change puts back what it wrote and cuts what it added.
TBase::AppendRun::~AppendRun() = default;

void TBase::AppendRun::RequireRoom(std::size_t more) const {
    if (static_cast<std::int64_t>(more) <= room_ - added_) return;
    throw ERecordRange("Добавление записей: в таблице \"" + base_.fileName_ + "\" " +
                       std::to_string(change_->Records()) + " записей, больше номеров нет");
}

void TBase::AppendRun::Add(const TBaseRec& rec) {
    RequireRoom(1);
    if (added_ > 0) block_ += kPresent;  // the flag of this record; the first one's waits for Commit
    block_ += base_.BuildFields(rec);
    ++added_;
    if (block_.size() >= kAppendBlock) Flush();
}

// The same blocks as an Add of each, so that the file sees the same writes.
void TBase::AppendRun::AddImages(const char* images, std::size_t count) {
    RequireRoom(count);
    const std::size_t recLen = base_.recLen_;
    for (const char* image = images; image != images + count * recLen; image += recLen) {
        const std::size_t flag = added_ == 0 ? 1 : 0;  // the first one's flag waits for Commit
        block_.append(image + flag, recLen - flag);
        ++added_;
        if (block_.size() >= kAppendBlock) Flush();
    }
}

// Until Commit the end mark stands where the first new record's flag goes,
// so that a reader that takes the end mark for the end of the table (as
// past the counted records every reader should) never meets the new
// records; a table that lacked it gets it first.
void TBase::AppendRun::Flush() {
    if (block_.empty()) return;
    if (!markPut_ && markBefore_ != std::string(1, kEndMark)) change_->Write(base_.RecordOffset(first_), &kEndMark, 1);
    markPut_ = true;
    change_->Write(writeAt_, block_.data(), block_.size());
    writeAt_ += static_cast<std::int64_t>(block_.size());
    block_.clear();
}

// Looked at under the lock, before another change can make the file grow.
bool TBase::AppendRun::Abandon() {
    if (!change_) return true;
    change_->Undo();
    bool restored = false;
    try {
        restored = base_.file_.Size() == sizeBefore_ && base_.HeaderCount() == headerCount_ &&
                   ByteAt(base_.RecordOffset(first_)) == markBefore_;
    } catch (const std::exception&) {
    }
    change_.reset();
    return restored;
}

// As one append does: the end mark past the new records, then the first
// one's flag over the old end mark, then the count.
void TBase::AppendRun::Commit() {
    if (added_ > 0) {
        block_ += kEndMark;
        Flush();
        change_->Write(base_.RecordOffset(first_), &kPresent, 1);
        change_->WriteCount(first_ - 1 + static_cast<std::int32_t>(added_));
    }
    change_->Done();
    change_.reset();
    base_.recCount_ = first_ - 1 + static_cast<std::int32_t>(added_);
    base_.file_.Seek(base_.file_.Size());
    base_.curRec_ = base_.recCount_ + 1;
}

}  // namespace store
