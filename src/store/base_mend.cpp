// Mending a table that another program left out of shape: the count, the
// end mark and the file's length are set to what the records the file holds
// whole call for. Nothing else is written.
#include <cstdint>

#include "store/base.h"
#include "store/base_change.h"
#include "store/dbf_layout.h"

namespace store {

namespace {

using dbf::kEndMark;

}  // namespace

// Under the header lock, as every change: the end mark first, the count
// next, the cut last (it cannot be put back), so that a write that fails
// part way leaves the table as it was. Only the bytes that differ are
// written.
TMendResult TBase::Mend() {
    ForgetReadAhead();
    RequireOpenFile();
    Change change(*this, "Исправление таблицы");
    TMendResult result;
    result.oldCount = HeaderCount();
    const std::int64_t size = change.SizeBefore();
    const std::int32_t whole = RecordsHeldBy(size);
    const std::int64_t end = RecordOffset(whole + 1);  // where the end mark belongs

    char mark = 0;
    file_.Seek(end);
    if (size <= end || file_.Read(&mark, 1) != 1 || mark != kEndMark) {
        change.Write(end, &kEndMark, 1);
        result.endMarkPut = true;
    }
    if (result.oldCount != whole) change.WriteCount(whole);
    if (size > end + 1) {
        change.Truncate(end + 1);
        result.bytesCut = size - (end + 1);
    }
    change.Done();
    recCount_ = whole;
    result.newCount = recCount_;
    curRec_ = recCount_ + 1;
    file_.Seek(end + 1);
    return result;
}

}  // namespace store
