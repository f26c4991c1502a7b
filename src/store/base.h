// The record store: one phone-book table file (dBase III layout, five
// character fields, code page 866 text), its current record position, the
// searches over it and the found list they fill. The store moves bytes and
// never converts text.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "file/file.h"
#include "file/page_buffer.h"
#include "store/fields.h"
#include "store/table_lock.h"

namespace store {

// One phone-book entry in code page 866. Read from the table, each string is
// exactly as long as its field, trailing blanks included. RecNo counts from
// 1; 0 means no record.
struct TBaseRec {
    std::string Tel;
    std::string FIO;
    std::string Ul;
    std::string Dom;
    std::string Kv;
    std::int32_t RecNo = 0;

    bool operator==(const TBaseRec&) const = default;
};

// The entry's strings by FieldIndex.
inline constexpr std::array<std::string TBaseRec::*, kFieldCount> kRecFields = {
    &TBaseRec::FIO, &TBaseRec::Tel, &TBaseRec::Ul, &TBaseRec::Dom, &TBaseRec::Kv};

// A record number outside the table, refused before anything is read or written.
class ERecordRange : public std::out_of_range {
public:
    explicit ERecordRange(const std::string& message) : std::out_of_range(message) {}
};

// A change through an entry found earlier, refused because the record no
// longer holds the entry's values: another program has changed it, or moved
// another record into its place, since. Nothing is written; the caller can
// search again and show the record as it is now.
class EStaleRecord : public std::runtime_error {
public:
    explicit EStaleRecord(const std::string& message) : std::runtime_error(message) {}
};

// The open file is no longer the file under the table's name: it was
// deleted, or another file was renamed over it or put in its place. The
// change or search is refused and nothing is written; the caller can close
// the store and open (register) the table under its name again.
class ETableReplaced : public std::runtime_error {
public:
    explicit ETableReplaced(const std::string& message) : std::runtime_error(message) {}
};

// A change refused because the table's header does not fit its file or
// does not agree with its field descriptors: the store reads such a table,
// as far as its file lets it, but writes nothing into it, since a change
// would put records where neither it nor any other program reads them.
class ETableHeader : public std::runtime_error {
public:
    explicit ETableHeader(const std::string& message) : std::runtime_error(message) {}
};

// A change refused because the store opened the table for reading only
// (OpenToRead): nothing is written.
class ETableReadOnly : public std::runtime_error {
public:
    explicit ETableReadOnly(const std::string& message) : std::runtime_error(message) {}
};

// A change refused because a delete interrupted earlier left its journal
// beside the table (internal/delete_journal.h) and the store cannot complete it: the
// journal is not one this program made, or the table has been changed since
// by a program that does not keep it. Nothing is written; the message names
// the journal.
class JournalError : public std::runtime_error {
public:
    explicit JournalError(const std::string& message) : std::runtime_error(message) {}
};

// Status codes of Open and Close.
enum : std::uint8_t {
    stDone = 0,
    stNoFileName = 1,   // Open
    stNoSuchFile = 2,   // Open
    stCannotOpen = 3,   // Open: not readable and writable, or not a table; Close: cannot close
    stAlreadyOpen = 4,  // Open
    stNotOpen = 5,      // Close
};

// What Mend changed: the header's count before and after, whether the end
// mark had to be put back, and how many bytes after it were cut.
struct MendResult {
    std::int32_t oldCount = 0;
    std::int32_t newCount = 0;
    bool endMarkPut = false;
    std::int64_t bytesCut = 0;
    bool deleteFinished = false;  // an interrupted delete was completed first
};

// Sort kinds of SortFound.
enum : std::uint8_t { skTel = 0, skFIO = 1, skAdr = 2 };

// Shared sort direction: -1 ascending, +1 descending.
extern std::int32_t SortDir;

// True when the phone field matches the pattern: the pattern is no longer
// than the field and each of its bytes is '?' or the field's byte there.
bool MatchTelPattern(std::string_view pattern, const char* tel, std::size_t telLen);

class TBase {
public:
    TBase();   // a closed store; sets SortDir to -1
    ~TBase();  // closes the table if it is open
    TBase(const TBase&) = delete;
    TBase& operator=(const TBase&) = delete;

    void SetFileName(const std::string& name);  // ignored while open
    std::uint8_t Open();
    // The same for reading only, for a table the user may not write (a file
    // of mode 444, a read-only share): searches and reads go on as usual,
    // and every change, and LockChanges, raises ETableReadOnly before
    // anything is locked or written.
    std::uint8_t OpenToRead();
    // Gives the file up even when closing it fails (status 3: changes made
    // before may not have reached the file): the store is closed either way.
    std::uint8_t Close();

    void SeekRec(std::int32_t n);
    void ReadNext(TBaseRec& rec);
    void ReadRec(std::int32_t n, TBaseRec& rec);
    // From the current record to the end, as ReadNext would go, the bytes of
    // one field of each record, given to `visit` (valid only for the call).
    using FieldVisitor = std::function<void(std::string_view)>;
    void ReadFieldToEnd(FieldIndex field, const FieldVisitor& visit);
    // The same read, on several threads when what is left of the table is
    // long: the records fall into runs in file order, each run read on one
    // thread, and visit(run, value) gives a run's values in order. `begin`
    // learns the number of runs before any visit, so that each run can keep
    // a state of its own; `progress` learns the records read so far, on
    // the calling thread: after each record when one thread reads, after
    // each block of the first run and once at the end when several do. Returns
    // the runs, from the first, that the read counts: where another program
    // cuts the file during the read, a run's values end at the cut and the
    // later runs count for nothing. Leaves the store as ReadFieldToEnd does.
    using RunFieldVisitor = std::function<void(unsigned run, std::string_view)>;
    unsigned ReadFieldToEndInRuns(FieldIndex field, const std::function<void(unsigned runs)>& begin,
                                  const RunFieldVisitor& visit,
                                  const std::function<void(std::int64_t records)>& progress);
    // Every change holds the header lock while it is made, takes as the
    // count the records the file holds then, as every read does (the whole
    // ones, up to an end mark past the header's count; FRecCount follows),
    // and raises ETableReplaced when the file under the table's name is no
    // longer the open one or its header or field layout is no longer the one
    // opened. A change that fails part-way puts back what it had written, as
    // far as the file lets it.
    std::int32_t WriteRec(const TBaseRec& rec);
    void UpdateRec(const TBaseRec& rec);
    void AppendRec(const TBaseRec& rec);
    // The records appended in order in large writes, leaving the file byte
    // for byte as one AppendRec per record would; refused before anything is
    // written when the count has no room for them all. All go in or none,
    // as with an AppendRun.
    void AppendRecs(std::span<const TBaseRec> recs);
    std::int32_t RoomToAppend() const;  // how many more records the count allows
    // The image an append writes for rec, flag first, into FRecLen bytes
    // at `image`; touches nothing of the store, so that records are made on
    // several threads at once.
    void ImageOf(const TBaseRec& rec, char* image) const;
    class AppendRun;
    // Sets the count to the records the file holds whole, puts the end mark
    // right after the last of them and cuts what follows; no record byte or
    // deletion flag changes.
    MendResult Mend();
    // States code page 866 in the header's language driver byte when the
    // table states none (0, as LibreOffice saves it); true when it wrote.
    bool MarkCodePage866();
    std::int32_t DeleteRec(std::int32_t n);
    // The same through an entry found earlier (a found entry, or one
    // LoadOne or ReadRec gave): made only while record found.RecNo still
    // holds the entry's five values, else EStaleRecord and nothing written.
    // UpdateRec writes rec's values over record found.RecNo.
    void UpdateRec(const TBaseRec& rec, const TBaseRec& found);
    std::int32_t DeleteRec(const TBaseRec& found);
    std::int32_t LoadOne(std::int32_t n);
    // Holds the change lock (table_lock.h) until as many UnlockChanges: the
    // changes and reads of other stores wait meanwhile, and this store's own
    // go on under it, so that a run of them is one change to every other
    // reader. UnlockChanges gives the lock up even when the system reports
    // an error; closing the table does so too.
    void LockChanges();
    void UnlockChanges() noexcept;
    // Told whenever a lock of this store's (a change's, a whole read's) has
    // to wait for another program; null tells no one.
    void SetLockWaitWatch(LockWaitWatch* watch) { lockWait_ = watch; }

    // When the criteria only extend those of the search that filled the
    // found list (text added at the end of fields, the same kind of
    // search), no change made through this store since and the file's stamp
    // as it was then, long enough ago that no change could have left it so,
    // the list is narrowed where it lies instead of the table read: the same
    // entries in the same order, as the table holds them still.
    std::int32_t Find(const TBaseRec& rec);
    std::int32_t FindExt(const TBaseRec& rec);
    // Whether the last Find or FindExt narrowed the list it had.
    bool LastFindNarrowed() const { return lastNarrowed_; }
    // How many records Find or FindExt would find, counted where they lie
    // in the file: nothing is copied and the found list stays as it was.
    std::int32_t Count(const TBaseRec& rec);
    std::int32_t CountExt(const TBaseRec& rec);
    // The records Find (FindExt with telPattern) would find, in file order,
    // handed out without a found list, for an output of any size: the file
    // is read in blocks of `blockRecords` records, slot s of `threads` (or
    // fewer, where the system refuses a thread) taking blocks s, s + slots,
    // ... on a thread of its own, calling match(s, fields, recNo) for each
    // of its matches (the fields by FieldIndex, without the blanks that end
    // them, as GetFoundFields gives them) and, once the block is read and
    // every block before it done, blockDone(s): one call at a time, in file
    // order, on the slot's thread, while the other slots read on. The found
    // list stays as it was; the whole visit is one read under the read lock.
    using MatchVisitor =
        std::function<void(unsigned slot, const std::array<std::string_view, kFieldCount>& fields, std::int32_t)>;
    void VisitMatches(const TBaseRec& rec, bool telPattern, unsigned threads, std::size_t blockRecords,
                      const MatchVisitor& match, const std::function<void(unsigned slot)>& blockDone);
    void GetFound(std::int32_t i, TBaseRec& rec) const;
    // Found entry i's five fields where the list keeps them, by FieldIndex,
    // without copying (empty views outside 1..FoundCount); valid until the
    // list changes. The list keeps no blanks at a field's end: a field is
    // its view filled with blanks to FoundFieldLen, as GetFound gives it. PrefetchFound asks for an entry's bytes ahead
    // of use: a sorted list is read in no order the memory can guess.
    void GetFoundFields(std::int32_t i, std::array<std::string_view, kFieldCount>& fields) const;
    void PrefetchFound(std::int32_t i) const;
    std::int32_t GetFoundRecNo(std::int32_t i) const;  // 0 outside 1..FoundCount
    std::uint16_t FoundFieldLen(FieldIndex field) const;
    void SortFound(std::uint8_t kind);
    std::int32_t FoundCount() const;

    // What the window and the command line may read, and not change.
    bool FOpen() const { return open_; }
    bool ReadOnly() const { return open_ && readOnly_; }  // opened by OpenToRead
    std::int32_t FRecCount() const { return recCount_; }
    std::int32_t FCurRec() const { return curRec_; }
    const FieldLayoutEntries& FieldLayout() const { return layout_; }
    const std::string& FFileName() const { return fileName_; }
    std::uint16_t FHeaderLen() const { return headerLen_; }
    std::uint16_t FRecLen() const { return recLen_; }
    // Why every change of the open table is refused (ETableHeader), or
    // empty when the store changes it; RequireChangeable raises that error,
    // as a change would, for a caller that must know before it begins.
    const std::string& ChangeFault() const { return changeFault_; }
    void RequireChangeable(const char* operation);
    std::int64_t FileSize() { return file_.Size(); }
    // Records whose field bytes are all in the file, up to a record past the
    // counted ones whose flag is the end mark: what a search reads.
    std::int32_t WholeRecordsInFile();
    bool EndMarkInPlace();  // the byte after the counted records is 0x1A

private:
    // Where the five fields lie in a record image (internal/base_impl.h).
    struct RecordShape;
    // The found list and the sort's state (internal/base_impl.h).
    struct Impl;
    struct Criteria;
    class Change;

    std::uint8_t OpenFile(bool write);
    std::uint8_t ReadHeader();
    void RequireChangeableHeader(const char* operation, std::int64_t fileSize) const;
    std::int64_t RecordOffset(std::int64_t n) const;  // where record n's deletion flag stands
    std::int64_t ImageOffset(std::int64_t n) const { return RecordOffset(n) + 1; }
    std::int32_t WholeRecordsBy(std::int64_t fileSize) const;
    std::int32_t RecordsHeldBy(std::int64_t fileSize);  // the whole ones, to an end mark past the counted
    std::int32_t RecordsOfFile(std::int32_t headerCount, std::int64_t fileSize);  // the same past this count
    void RequireOpenFile();
    void RequireRecord(std::int32_t n, const char* operation) const;
    void RequireSameFile(const char* operation, const char* outcome);
    void RequireSameLayout(const char* operation, const char* outcome);
    [[noreturn]] void ThrowReplaced(const char* operation, const char* outcome) const;

    std::string BuildFields(const TBaseRec& rec) const;  // the L - 1 field bytes of an image
    void PutFields(const TBaseRec& rec, char* fields) const;
    void Overwrite(std::int32_t n, const TBaseRec& rec, const TBaseRec* found, const char* operation);
    void Append(const TBaseRec& rec);
    std::int32_t Delete(std::int32_t n, const TBaseRec* found);
    void MoveLastInto(std::int32_t n, std::int32_t last, Change& change);
    bool FinishInterruptedDelete(const char* operation);  // under the change lock; true when it did
    std::string ReadBytes(std::int64_t offset, std::size_t n);
    void RequireUnchanged(std::int32_t n, const TBaseRec& found, const char* operation, const char* outcome);
    void ForgetReadAhead();

    // Whole reads hold the read lock (table_lock.h) from their first read to
    // their last, unless this store holds a lock already (base_steady.cpp).
    class ReadHold;
    std::size_t ReadSteady(std::int64_t offset, char* into, std::size_t n);  // one read under the lock

    // The search the found list answers, while it may stand for a read.
    struct SearchBasis {
        TBaseRec criteria;
        bool telPattern = false;
        platform::FileStamp stamp;
    };

    Criteria MakeCriteria(const TBaseRec& rec, bool telPattern) const;
    std::int32_t Search(const TBaseRec& rec, bool telPattern);
    std::int32_t Scan(const Criteria& criteria, platform::FileStamp& stamp);
    bool Narrow(const TBaseRec& rec, bool telPattern, const Criteria& criteria);  // base_narrow.cpp
    void NarrowOrder(std::span<const char> keep);
    void ForgetLastSearch() { lastSearch_.reset(); }
    void ScanInOrder(const Criteria& criteria, std::int32_t whole);
    void ScanInParallel(const Criteria& criteria, std::int32_t whole, unsigned threads);
    std::int32_t CountMatches(const Criteria& criteria);
    void ReadFieldInOrder(FieldIndex field, const FieldVisitor& visit);
    unsigned ReadFieldInParallel(FieldIndex field, std::int64_t records, unsigned threads, const RunFieldVisitor& visit,
                                 const std::function<void(std::int64_t)>& progress);
    void ClearFoundList();
    void StartFoundList();                         // empty, for entries of the open table
    std::size_t FoundIndex(std::int32_t i) const;  // where entry i (1..FoundCount) stands
    std::int32_t HeaderCount();                    // the header's count as it stands in the file

    void SortBy(std::uint8_t kind, std::span<const FieldIndex> key);

    std::int32_t recCount_ = 0;
    std::string fileName_;
    platform::File file_;
    FieldLayoutEntries layout_;
    TBaseRec rec_;  // the record read last
    bool open_ = false;
    bool readOnly_ = false;
    std::uint16_t headerLen_ = 0;
    std::uint16_t recLen_ = 0;
    std::string changeFault_;  // see ChangeFault
    std::int32_t curRec_ = 0;

    // A run of ReadNext calls reads ahead in blocks; any other operation
    // drops the block, so nothing read survives into the next operation.
    std::vector<char> ahead_;
    std::int64_t aheadStart_ = 0;
    std::size_t aheadUsed_ = 0;
    std::size_t aheadRun_ = 0;
    std::int32_t changeHolds_ = 0;  // LockChanges not yet undone, a Change's own included
    std::int32_t readHolds_ = 0;
    LockWaitWatch* lockWait_ = nullptr;

    const std::unique_ptr<Impl> impl_;

    std::optional<SearchBasis> lastSearch_;
    bool lastNarrowed_ = false;
};

// Many appends made as one change, for an import that adds all its records
// or none: the header lock is taken when the run begins and held until it
// ends, so other changes wait for it. The records go past the table's end
// in large writes; only Commit puts the first one's flag over the old end
// mark and writes the new count, so until then every reader sees the table
// as it was. A run that ends without Commit (an error, a refusal, a write
// cut short by a full disk or a file-size limit) cuts the file back to what
// it was, byte for byte.
class TBase::AppendRun {
public:
    explicit AppendRun(TBase& base);
    ~AppendRun();
    AppendRun(const AppendRun&) = delete;
    AppendRun& operator=(const AppendRun&) = delete;

    // Read under the lock when the run began: the count in the header and
    // the records the file holds whole.
    std::int32_t HeaderCount() const { return headerCount_; }
    std::int32_t WholeRecords() const { return wholeRecords_; }
    std::int32_t Room() const { return room_; }  // how many records the count allows to add

    void Add(const TBaseRec& rec);  // ERecordRange once Room is used up
    // `count` whole record images (FRecLen bytes each, the deletion flag
    // first) as ImageOf makes them: the same bytes as an Add of each.
    void AddImages(const char* images, std::size_t count);
    void Commit();  // the records become the table's; the lock goes
    // Cuts the table back now and gives the lock up; true when the file's
    // size, count and end mark are back as they were.
    bool Abandon();

private:
    void Flush();
    void RequireRoom(std::size_t more) const;
    std::string ByteAt(std::int64_t offset);

    TBase& base_;
    std::unique_ptr<Change> change_;
    std::int32_t headerCount_ = 0;
    std::int32_t wholeRecords_ = 0;
    std::int32_t first_ = 0;  // the number the first new record gets
    std::int32_t room_ = 0;
    std::int64_t added_ = 0;
    std::int64_t writeAt_ = 0;  // where the next block goes
    std::string block_;
    std::int64_t sizeBefore_ = 0;
    std::string markBefore_;  // the byte where the first new record's flag goes, if the file has it
    bool markPut_ = false;    // the end mark stands there
};

// The program's one store.
extern TBase* TelBase;

}  // namespace store
