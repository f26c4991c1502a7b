// Deleting a record: the last one takes its place and the file is cut by
// one record. Moving it is the one change whose steps, cut off between
// them, leave a table that is neither the old one nor the new one (the
// moved record twice), so it is journalled (internal/delete_journal.h).
#include <filesystem>

#include "file/io_error.h"
#include "store/base.h"
#include "store/internal/base_change.h"
#include "store/internal/dbf_layout.h"
#include "store/internal/delete_journal.h"

namespace store {

namespace {

using dbf::kEndMark;

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool Taken(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(PathOf(path), error).type() != std::filesystem::file_type::not_found;
}

void RemoveJournal(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(PathOf(path), error);
}

std::string JournalText(const std::string& operation, const std::string& path) {
    return operation + ": журнал прерванного удаления \"" + path + "\" ";
}

}  // namespace

std::int32_t TBase::DeleteRec(std::int32_t n) {
    ForgetReadAhead();
    RequireOpenFile();
    if (n < 1) RequireRecord(n, "Удаление записи");
    return Delete(n, nullptr);
}

std::int32_t TBase::DeleteRec(const TBaseRec& found) {
    ForgetReadAhead();
    RequireOpenFile();
    if (found.RecNo < 1) RequireRecord(found.RecNo, "Удаление записи");
    return Delete(found.RecNo, &found);
}

std::string TBase::ReadBytes(std::int64_t offset, std::size_t n) {
    std::string bytes(n, '\0');
    file_.Seek(offset);
    bytes.resize(file_.Read(bytes.data(), n));
    return bytes;
}

// The last record moves into the place of record n, its own deletion flag
// with it; then the count, the end mark after the new last record, and the
// cut.
std::int32_t TBase::Delete(std::int32_t n, const TBaseRec* found) {
    Change change(*this, "Удаление записи");
    const std::int32_t last = change.Records();
    if (n > last)
        throw ERecordRange("Удаление записи: записи номер " + std::to_string(n) + " нет в таблице \"" + fileName_ +
                           "\" (записей: " + std::to_string(last) + "); таблица не изменена");
    if (found) RequireUnchanged(n, *found, "Удаление записи", "запись не удалена");
    if (n < last) {
        MoveLastInto(n, last, change);
    } else {
        change.WriteCount(last - 1);
        change.Write(RecordOffset(last), &kEndMark, 1);
        change.Truncate(RecordOffset(last) + 1);
    }
    change.Done();
    recCount_ = last - 1;
    curRec_ = recCount_ + 1;
    file_.Seek(file_.Size());
    return recCount_;
}

// The journal is on the disk before the first byte of the table changes,
// and the table is on the disk before the journal goes. A delete that fails
// part-way (a full disk) puts back what it wrote; the journal goes only when
// the table is seen as it was, else the next change completes the delete.
void TBase::MoveLastInto(std::int32_t n, std::int32_t last, Change& change) {
    DeleteIntent intent{headerLen_,
                        recLen_,
                        last,
                        n,
                        change.SizeBefore(),
                        ReadBytes(RecordOffset(n), recLen_),
                        ReadBytes(RecordOffset(last), recLen_)};
    if (intent.movedBytes.size() < recLen_)  // another program cut the file meanwhile
        throw ERecordRange("Удаление записи: последняя запись (номер " + std::to_string(last) +
                           ") не помещается в файле \"" + fileName_ + "\"; таблица не изменена");
    const std::string path = DeleteJournalPath(fileName_);
    {
        platform::File journal;
        if (const int code = journal.CreateNewLike(path, file_))
            throw JournalError(JournalText("Удаление записи", path) + "не создан (" +
                               platform::IoError(code, path).what() + "); запись не удалена");
        try {
            const std::string bytes = EncodeJournal(intent);
            journal.Write(bytes.data(), bytes.size());
            journal.Flush();
            if (const int code = journal.Close()) throw platform::IoError(code, path);
        } catch (...) {
            journal.Close();
            RemoveJournal(path);
            throw;
        }
    }
    try {
        change.Write(RecordOffset(n), intent.movedBytes.data(), intent.movedBytes.size());
        change.WriteCount(last - 1);
        change.Write(RecordOffset(last), &kEndMark, 1);
        change.Truncate(RecordOffset(last) + 1);
        file_.Flush();
    } catch (...) {
        change.Undo();
        bool asBefore = false;
        try {
            asBefore = file_.Size() == intent.sizeBefore && ReadBytes(RecordOffset(n), recLen_) == intent.deletedBytes;
        } catch (...) {
        }
        if (asBefore) RemoveJournal(path);
        throw;
    }
    RemoveJournal(path);
}

// A journal cut short was being written when the delete stopped, before
// it changed anything: it goes. A whole one is completed, when the table is
// in one of the states the delete passes through: its size as before or as
// cut, record n as it was or as moved, and, before the cut, record R still
// the moved one (its flag perhaps already the end mark). The steps are the
// delete's own, and each may be made again.
bool TBase::FinishInterruptedDelete(const char* operation) {
    const std::string path = DeleteJournalPath(fileName_);
    if (!Taken(path)) return false;
    std::string bytes;
    {
        platform::File journal;
        if (const int code = journal.OpenOwnedBeside(path, file_))
            throw JournalError(JournalText(operation, path) + "не читается или сделан не этой программой (" +
                               platform::IoError(code, path).what() +
                               "); таблица не изменена. Проверьте таблицу и уберите журнал");
        bytes.resize(kMostJournalBytes);
        bytes.resize(journal.Read(bytes.data(), bytes.size()));
        journal.Close();
    }
    const std::optional<DeleteIntent> intent = DecodeJournal(bytes);
    if (!intent) {
        RemoveJournal(path);
        return false;
    }
    const std::int32_t n = intent->deleted, last = intent->records;
    const std::int64_t cut = RecordOffset(last) + 1;
    const std::int64_t size = file_.Size();
    const auto fits = [&] {
        if (intent->headerLen != headerLen_ || intent->recLen != recLen_ || n < 1 || n >= last) return false;
        if (size != intent->sizeBefore && size != cut) return false;
        const std::string atN = ReadBytes(RecordOffset(n), recLen_);
        if (atN != intent->movedBytes && (size == cut || atN != intent->deletedBytes)) return false;
        if (size == cut) return true;
        const std::string atLast = ReadBytes(RecordOffset(last), recLen_);
        return atLast.size() == recLen_ && atLast.substr(1) == intent->movedBytes.substr(1) &&
               (atLast[0] == intent->movedBytes[0] || atLast[0] == kEndMark);
    };
    if (!fits())
        throw JournalError(JournalText(operation, path) +
                           "не сходится с таблицей: её изменила другая программа; таблица не изменена. Проверьте "
                           "таблицу и уберите журнал");
    unsigned char count[dbf::kCountSize];
    dbf::EncodeCount(last - 1, count);
    file_.Seek(RecordOffset(n));
    file_.Write(intent->movedBytes.data(), intent->movedBytes.size());
    file_.Seek(dbf::kCountAt);
    file_.Write(count, sizeof count);
    file_.Seek(RecordOffset(last));
    file_.Write(&kEndMark, 1);
    file_.Seek(cut);
    file_.Truncate();
    file_.Flush();
    RemoveJournal(path);
    return true;
}

}  // namespace store
