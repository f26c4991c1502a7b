// Mending a table that another program left out of shape: the count, the
// end mark and the file's length are set to what the records the file holds
// whole call for; and, on its own request, the code page a table saved by
// LibreOffice does not state. Nothing else is written.
#include <cstdint>

#include "store/base.h"
#include "store/internal/base_change.h"
#include "store/internal/dbf_layout.h"

namespace store {

namespace {

using dbf::kEndMark;

}  // namespace

// Under the header lock, as every change: the end mark first, the count
// next, the cut last (it cannot be put back), so that a write that fails
// part way leaves the table as it was. Only the bytes that differ are
// written.
MendResult TBase::Mend() {
    ForgetReadAhead();
    RequireOpenFile();
    Change change(*this, "Исправление таблицы");
    MendResult result;
    result.deleteFinished = change.DeleteFinished();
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

// The text of the table is in code page 866 whatever the byte says; a
// table that says nothing tells other programs so once this is written.
bool TBase::MarkCodePage866() {
    ForgetReadAhead();
    RequireOpenFile();
    const std::int64_t position = file_.Position();
    Change change(*this, "Исправление таблицы");
    unsigned char driver = 0;
    file_.Seek(dbf::kLanguageDriverAt);
    if (file_.Read(&driver, 1) != 1 || driver != dbf::kLanguageDriverUnstated) return false;
    change.Write(dbf::kLanguageDriverAt, &dbf::kLanguageDriver866, 1);
    change.Done();
    file_.Seek(position);
    return true;
}

}  // namespace store
