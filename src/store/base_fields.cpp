// Reading fields without making whole entries: one field of every record
// to the end of the table, in large blocks, as a registration of millions
// of records needs; and the fields of a found entry where the list keeps
// them, as the grid takes a million of them.
#include <algorithm>
#include <vector>

#include "store/base.h"
#include "store/base_read_hold.h"

namespace store {

namespace {
constexpr std::size_t kFieldBlock = 1024 * 1024;
}

// Ends as a run of ReadNext calls to the end ends: after the last record
// the header counts, or, in a file that holds fewer, after its last whole
// record with the count lowered to it. One read under the read lock, visits
// included, so that it sees the table as one state.
void TBase::ReadFieldToEnd(TFieldIndex field, const FieldVisitor& visit) {
    ForgetReadAhead();
    RequireOpenFile();
    ReadHold hold(*this);
    const std::size_t recLen = recLen_;
    const std::size_t perBlock = std::max<std::size_t>(1, kFieldBlock / recLen);
    const std::size_t at = 1u + shape_.offset[field];  // the flag comes first
    const std::size_t len = shape_.len[field];
    std::vector<char> block(perBlock * recLen);
    while (curRec_ <= recCount_) {
        const std::size_t want =
            std::min<std::size_t>(perBlock, static_cast<std::size_t>(recCount_ - curRec_) + 1) * recLen;
        file_.Seek(RecordOffset(curRec_));
        const std::size_t got = file_.Read(block.data(), want);
        const std::size_t whole = got / recLen;
        for (std::size_t i = 0; i < whole; ++i) visit(std::string_view(block.data() + i * recLen + at, len));
        curRec_ += static_cast<std::int32_t>(whole);
        if (got < want) {  // a file shorter than its header says
            recCount_ = curRec_ - 1;
            break;
        }
    }
    file_.Seek(ImageOffset(curRec_));
}

std::size_t TBase::FoundIndex(std::int32_t i) const {
    return order_.empty() ? static_cast<std::size_t>(i - 1) : order_[static_cast<std::size_t>(i - 1)];
}

void TBase::GetFoundFields(std::int32_t i, std::array<std::string_view, 5>& fields) const {
    if (i < 1 || i > FoundCount()) {
        fields.fill({});
        return;
    }
    const char* entry = FoundFields(FoundIndex(i));
    for (std::size_t f = 0; f < fields.size(); ++f) fields[f] = {entry + foundShape_.offset[f], foundShape_.len[f]};
}

std::int32_t TBase::GetFoundRecNo(std::int32_t i) const {
    return i < 1 || i > FoundCount() ? 0 : foundRecNo_[FoundIndex(i)];
}

void TBase::PrefetchFound(std::int32_t i) const {
    if (i < 1 || i > FoundCount()) return;
    const char* entry = FoundFields(FoundIndex(i));
#if defined(__GNUC__) || defined(__clang__)
    for (std::size_t at = 0; at < foundShape_.fieldsLen; at += 64) __builtin_prefetch(entry + at);
    __builtin_prefetch(&foundRecNo_[FoundIndex(i)]);
#else
    (void)entry;  // a hint only: compilers without it read the entry when it is used
#endif
}

}  // namespace store
