// Mending a table that another program left out of shape: the count, the
// end mark and the file's length are set to what the records the file holds
// whole call for. Nothing else is written.
#include <cstdint>

#include "store/base.h"
#include "store/dbf_layout.h"

namespace store {

namespace {

using dbf::kEndMark;

}  // namespace

// The end mark and the cut come first, the count last, so that a write
// that fails part way leaves a table no worse than before. Only the bytes
// that differ are written.
TMendResult TBase::Mend() {
    ForgetReadAhead();
    RequireOpenFile();
    TMendResult result;
    result.oldCount = recCount_;
    const std::int64_t size = file_.Size();
    if (size < headerLen_)  // the end mark would land inside the header
        throw ERecordRange("Исправление таблицы: заголовок таблицы \"" + fileName_ + "\" длиннее файла (" +
                           std::to_string(headerLen_) + " байт, файл " + std::to_string(size) +
                           "); таблица не изменена");
    const std::int32_t whole = RecordsHeldBy(size);
    const std::int64_t end = RecordOffset(whole + 1);  // where the end mark belongs

    char mark = 0;
    file_.Seek(end);
    if (size <= end || file_.Read(&mark, 1) != 1 || mark != kEndMark) {
        file_.Seek(end);
        file_.Write(&kEndMark, 1);
        result.endMarkPut = true;
    }
    if (size > end + 1) {
        file_.Seek(end + 1);
        file_.Truncate();
        result.bytesCut = size - (end + 1);
    }
    if (recCount_ != whole) {
        recCount_ = whole;
        WriteCount();
    }
    result.newCount = recCount_;
    curRec_ = recCount_ + 1;
    file_.Seek(end + 1);
    return result;
}

}  // namespace store
