// Appending many records at once: the same bytes as one append per record,
// written a block of records at a time instead of one record per write.
#include <algorithm>
#include <cstdint>
#include <string>

#include "store/base.h"
#include "store/base_change.h"
#include "store/dbf_layout.h"

namespace store {

namespace {

using dbf::kEndMark;
using dbf::kPresent;
constexpr std::size_t kAppendBlock = 1 << 20;

}  // namespace

// An append leaves the position past the new last record, so both the new
// record and the one after it need a 32-bit number (as AppendRec requires).
std::int32_t TBase::RoomToAppend() const { return std::max(INT32_MAX - 1 - recCount_, 0); }

// Each block is one change under the header lock, made as one append is:
// the fields of its records and the end mark past the table first, then the
// first record's flag over the old end mark, then the new count. After every
// block the file is what that many single appends would have left, so an
// error ends the import with the table sound and FRecCount telling how many
// records went in. Another program's appends between two blocks are kept:
// each block takes the count from the header anew.
void TBase::AppendRecs(std::span<const TBaseRec> recs) {
    ForgetReadAhead();
    RequireOpenFile();
    const std::size_t perBlock = std::max<std::size_t>(kAppendBlock / recLen_, 1);
    std::string block;
    block.reserve(std::min(perBlock, recs.size()) * recLen_ + 1);
    for (std::size_t first = 0; first < recs.size(); first += perBlock) {
        const std::size_t count = std::min(perBlock, recs.size() - first);
        Change change(*this, "Добавление записей");
        if (recs.size() - first > static_cast<std::size_t>(RoomToAppend()))
            throw ERecordRange("Добавление записей: в таблице \"" + fileName_ + "\" " + std::to_string(recCount_) +
                               " записей, ещё " + std::to_string(recs.size() - first) +
                               " не помещаются в счётчик записей");
        const std::int32_t n = change.Records() + 1;
        block.clear();
        for (const TBaseRec& rec : recs.subspan(first, count)) {
            if (!block.empty()) block += kPresent;  // the flag of each record after the first
            block += BuildFields(rec);
        }
        block += kEndMark;
        change.Write(ImageOffset(n), block.data(), block.size());
        change.Write(RecordOffset(n), &kPresent, 1);
        change.WriteCount(n - 1 + static_cast<std::int32_t>(count));
        change.Done();
        recCount_ = n - 1 + static_cast<std::int32_t>(count);
    }
    file_.Seek(file_.Size());
    curRec_ = recCount_ + 1;
}

}  // namespace store
