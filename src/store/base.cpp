// Opening the table and moving single records: reading, overwriting,
// appending and deleting in place.
#include "store/base.h"
#include "store/internal/base_impl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "store/internal/base_change.h"
#include "store/internal/dbf_layout.h"

namespace store {

std::int32_t SortDir = -1;
TBase* TelBase = nullptr;

namespace {

using dbf::kBlank;
using dbf::kEndMark;
using dbf::kPresent;
constexpr std::size_t kReadAheadBlock = 256 * 1024;

std::string HeaderFaultText(dbf::HeaderFault fault, std::uint16_t headerLen, std::int64_t fileSize,
                            const dbf::Descriptors& descriptors) {
    switch (fault) {
        case dbf::HeaderFault::None: return {};
        case dbf::HeaderFault::PastFile:
            return "длина заголовка " + std::to_string(headerLen) + " больше длины всего файла (" +
                   std::to_string(fileSize) + "), записи за ним не видны";
        case dbf::HeaderFault::TooFewFields:
            return "описаний полей " + std::to_string(descriptors.count) + ", а нужно пять";
        case dbf::HeaderFault::CutsDescriptor:
            return "длина заголовка " + std::to_string(headerLen) +
                   " не сходится с описаниями полей: на ней обрывается описание поля со смещения " +
                   std::to_string(descriptors.end);
    }
    return {};
}

void PutField(char* image, std::size_t offset, std::size_t len, const std::string& value) {
    std::memcpy(image + offset, value.data(), std::min(len, value.size()));
}

}  // namespace

TBase::TBase() : impl_(std::make_unique<Impl>()) { SortDir = -1; }

TBase::~TBase() {
    if (open_) Close();
}

void TBase::SetFileName(const std::string& name) {
    if (!open_) fileName_ = name;
}

std::uint8_t TBase::Open() { return OpenFile(true); }

std::uint8_t TBase::OpenToRead() { return OpenFile(false); }

std::uint8_t TBase::OpenFile(bool write) {
    if (open_) return stAlreadyOpen;
    if (fileName_.empty()) return stNoFileName;
    if (!platform::File::Exists(fileName_)) return stNoSuchFile;
    if ((write ? file_.Open(fileName_) : file_.OpenToRead(fileName_)) != 0) return stCannotOpen;
    std::uint8_t status = stCannotOpen;
    try {
        status = ReadHeader();
    } catch (...) {
        file_.Close();
        throw;
    }
    if (status != stDone) {
        file_.Close();
        return status;
    }
    open_ = true;
    readOnly_ = !write;
    SeekRec(1);
    rec_ = TBaseRec{};
    rec_.Tel.assign(layout_[fiTel].Len, kBlank);
    rec_.FIO.assign(layout_[fiFIO].Len, kBlank);
    rec_.Ul.assign(layout_[fiUl].Len, kBlank);
    rec_.Dom.assign(layout_[fiDom].Len, kBlank);
    rec_.Kv.assign(layout_[fiKv].Len, kBlank);
    return stDone;
}

// Reads the header and the first five descriptors, and refuses a table whose
// header would make a record reach outside its image or into the header.
// Of a table it opens it reads the whole header, to see whether the store
// may change it.
std::uint8_t TBase::ReadHeader() {
    const std::int64_t size = file_.Size();
    if (size < dbf::kMinFileSize) return stCannotOpen;
    std::vector<unsigned char> head(dbf::kMinFileSize);
    file_.Seek(0);
    if (file_.Read(head.data(), head.size()) != head.size()) return stCannotOpen;

    const dbf::Header header = dbf::DecodeHeader(head.data());
    if (!header.Opens()) return stCannotOpen;
    if (header.headerLen > dbf::kMinFileSize) {  // as far as the file has it
        head.resize(static_cast<std::size_t>(std::min<std::int64_t>(header.headerLen, size)));
        const std::size_t rest = head.size() - dbf::kMinFileSize;
        head.resize(dbf::kMinFileSize + file_.Read(head.data() + dbf::kMinFileSize, rest));
    }
    const dbf::Descriptors descriptors = dbf::ScanDescriptors(head.data(), head.size());

    recCount_ = header.recCount;
    headerLen_ = header.headerLen;
    recLen_ = header.recLen;
    layout_ = header.fields;
    impl_->shape = RecordShape::Of(layout_);
    changeFault_ = HeaderFaultText(dbf::FaultOf(headerLen_, descriptors, size), headerLen_, size, descriptors);
    // A count short of the records the file holds (an append killed before
    // it wrote the count) is raised to them, as reads and changes take them;
    // a count beyond the file is kept, and a read that meets the end lowers it.
    recCount_ = std::max(recCount_, RecordsHeldBy(size));
    return stDone;
}

// Each change checks the length again, under its lock: another program may
// have cut the file since the table was opened.
void TBase::RequireChangeableHeader(const char* operation, std::int64_t fileSize) const {
    const std::string fault =
        changeFault_.empty() && headerLen_ > fileSize
            ? HeaderFaultText(dbf::HeaderFault::PastFile, headerLen_, fileSize, dbf::Descriptors{})
            : changeFault_;
    if (fault.empty()) return;
    throw ETableHeader(std::string(operation) + ": таблицу \"" + fileName_ + "\" можно только читать: " + fault +
                       "; таблица не изменена");
}

void TBase::RequireChangeable(const char* operation) {
    RequireOpenFile();
    RequireChangeableHeader(operation, file_.Size());
}

std::uint8_t TBase::Close() {
    if (!open_) return stNotOpen;
    const int failed = file_.Close();  // the handle is given up either way, and its locks with it
    open_ = false;
    changeHolds_ = 0;
    ForgetReadAhead();
    ForgetLastSearch();
    return failed ? stCannotOpen : stDone;
}

// A record is there when its field bytes are all in the file: record n
// needs the file to reach H + n·L. Kept two below the largest number, so
// that a scan's position past the record whose read found the end fits.
std::int32_t TBase::WholeRecordsBy(std::int64_t fileSize) const {
    const std::int64_t records = dbf::WholeRecords(headerLen_, recLen_, fileSize);
    return static_cast<std::int32_t>(std::min<std::int64_t>(records, dbf::kMostRecords));
}

// Past the records the store counts, the end mark in a record's flag ends
// the table; the position is left where it was.
std::int32_t TBase::RecordsHeldBy(std::int64_t fileSize) {
    const std::int64_t position = file_.Position();
    const auto readAt = [this](std::int64_t at, char* into, std::size_t n) {
        file_.Seek(at);
        return file_.Read(into, n);
    };
    const std::int64_t records = dbf::RecordsOfTable(headerLen_, recLen_, fileSize, recCount_, readAt);
    file_.Seek(position);
    return static_cast<std::int32_t>(std::min<std::int64_t>(records, dbf::kMostRecords));
}

std::int32_t TBase::RecordsOfFile(std::int32_t headerCount, std::int64_t fileSize) {
    const std::int32_t counted = recCount_;
    recCount_ = headerCount;
    const std::int32_t records = RecordsHeldBy(fileSize);
    recCount_ = counted;
    return std::max(records, 0);
}

// The count as the header gives it now, whatever the file holds.
std::int32_t TBase::HeaderCount() {
    unsigned char count[dbf::kCountSize] = {};
    file_.Seek(dbf::kCountAt);
    if (file_.Read(count, sizeof count) != sizeof count) return 0;
    return dbf::DecodeCount(count);
}

std::int32_t TBase::WholeRecordsInFile() {
    RequireOpenFile();
    return RecordsHeldBy(file_.Size());
}

bool TBase::EndMarkInPlace() {
    ForgetReadAhead();
    RequireOpenFile();
    const std::int64_t position = file_.Position();
    char mark = 0;
    file_.Seek(RecordOffset(std::int64_t{recCount_} + 1));
    const bool there = file_.Read(&mark, 1) == 1 && mark == kEndMark;
    file_.Seek(position);
    return there;
}

std::int64_t TBase::RecordOffset(std::int64_t n) const { return dbf::RecordOffset(headerLen_, recLen_, n); }

// A closed store fails as the file layer does for a file that is not open.
void TBase::RequireOpenFile() {
    if (!open_) file_.Seek(0);
}

void TBase::RequireRecord(std::int32_t n, const char* operation) const {
    if (n >= 1 && n <= recCount_) return;
    throw ERecordRange(std::string(operation) + ": записи номер " + std::to_string(n) + " нет в таблице \"" +
                       fileName_ + "\" (записей: " + std::to_string(recCount_) + ")");
}

void TBase::RequireSameFile(const char* operation, const char* outcome) {
    if (!file_.StillNamed()) ThrowReplaced(operation, outcome);
}

// Another program may write a new table into the same file (cat new.dbf >
// book.dbf): records written by the old layout would land across the new
// one's fields. To the user that is a replaced table, and told as one.
void TBase::RequireSameLayout(const char* operation, const char* outcome) {
    unsigned char head[dbf::kMinFileSize];
    file_.Seek(0);
    if (file_.Read(head, sizeof head) != sizeof head) ThrowReplaced(operation, outcome);
    const dbf::Header now = dbf::DecodeHeader(head);
    if (now.headerLen != headerLen_ || now.recLen != recLen_ || now.fields != layout_)
        ThrowReplaced(operation, outcome);
}

void TBase::ThrowReplaced(const char* operation, const char* outcome) const {
    throw ETableReplaced(std::string(operation) + ": файл таблицы \"" + fileName_ +
                         "\" удалён или заменён другим файлом после того, как таблица была открыта; " + outcome +
                         ". Таблицу нужно открыть заново");
}

// The five values of `found` against record n's field bytes in the file as
// they are now; values are compared as the store would write them, filled
// with blanks, and a value longer than its field cannot match.
void TBase::RequireUnchanged(std::int32_t n, const TBaseRec& found, const char* operation, const char* outcome) {
    std::string now(impl_->shape.fieldsLen, '\0');
    file_.Seek(ImageOffset(n));
    bool same = file_.Read(now.data(), now.size()) == now.size();
    const std::pair<const std::string*, FieldIndex> fields[] = {
        {&found.Tel, fiTel}, {&found.FIO, fiFIO}, {&found.Ul, fiUl}, {&found.Dom, fiDom}, {&found.Kv, fiKv}};
    for (const auto& [value, field] : fields) {
        if (!same) break;
        const std::string_view stored(now.data() + impl_->shape.offset[field], impl_->shape.len[field]);
        same = value->size() <= stored.size() && stored.substr(0, value->size()) == *value &&
               stored.find_first_not_of(kBlank, value->size()) == std::string_view::npos;
    }
    if (same) return;
    throw EStaleRecord(std::string(operation) + ": запись номер " + std::to_string(n) + " таблицы \"" + fileName_ +
                       "\" уже не та, что была найдена: её изменила или переместила другая программа; " + outcome +
                       ". Повторите поиск");
}

void TBase::SeekRec(std::int32_t n) {
    ForgetReadAhead();
    RequireOpenFile();
    if (n < 1)
        throw ERecordRange("Переход к записи номер " + std::to_string(n) + " в таблице \"" + fileName_ +
                           "\": номера записей начинаются с 1");
    file_.Seek(ImageOffset(n));
    curRec_ = n;
}

void TBase::ForgetReadAhead() {
    aheadUsed_ = 0;
    aheadRun_ = 0;
}

TBase::RecordShape TBase::RecordShape::Of(const FieldLayoutEntries& layout) {
    RecordShape shape;
    unsigned at = 0;
    for (FieldIndex field : kFileOrder) {  // the fields lie in the file's order
        shape.len[field] = layout[field].Len;
        shape.offset[field] = static_cast<std::uint16_t>(at);
        at += layout[field].Len;
    }
    shape.fieldsLen = static_cast<std::uint16_t>(at);
    return shape;
}

void TBase::RecordShape::ToRec(const char* fields, TBaseRec& rec) const {
    rec.Tel.assign(fields + offset[fiTel], len[fiTel]);
    rec.FIO.assign(fields + offset[fiFIO], len[fiFIO]);
    rec.Ul.assign(fields + offset[fiUl], len[fiUl]);
    rec.Dom.assign(fields + offset[fiDom], len[fiDom]);
    rec.Kv.assign(fields + offset[fiKv], len[fiKv]);
}

// A record is there when its field bytes are all in the file; the byte after
// them (the next record's flag, or the end mark) is never needed. A run of
// calls reads ahead in blocks, one record first and then large blocks, so
// that a single ReadRec costs one small read and a whole-table read few.
void TBase::ReadNext(TBaseRec& rec) {
    RequireOpenFile();
    const std::size_t fieldBytes = recLen_ - 1u;
    const std::int64_t at = file_.Position();
    const bool inBlock =
        aheadUsed_ > 0 && at >= aheadStart_ &&
        at + static_cast<std::int64_t>(fieldBytes) <= aheadStart_ + static_cast<std::int64_t>(aheadUsed_);
    if (!inBlock) {
        const std::size_t want = aheadRun_ == 0 ? fieldBytes : std::max(kReadAheadBlock, fieldBytes);
        ahead_.resize(std::max(ahead_.size(), want));
        aheadStart_ = at;
        aheadUsed_ = ReadSteady(at, ahead_.data(), want);
        if (aheadUsed_ < fieldBytes) {
            aheadUsed_ = 0;
            file_.Seek(at);
            --recCount_;  // the end of the file: a sequential read stops here
            return;
        }
    }
    impl_->shape.ToRec(ahead_.data() + (at - aheadStart_), rec_);
    rec_.RecNo = curRec_;
    ++curRec_;
    ++aheadRun_;
    file_.Seek(ImageOffset(curRec_));
    rec = rec_;
}

void TBase::ReadRec(std::int32_t n, TBaseRec& rec) {
    SeekRec(n);
    ReadNext(rec);
}

std::string TBase::BuildFields(const TBaseRec& rec) const {
    std::string image(recLen_ - 1u, kBlank);  // further fields of the table are blanked too
    PutFields(rec, image.data());
    return image;
}

void TBase::ImageOf(const TBaseRec& rec, char* image) const {
    image[0] = dbf::kPresent;
    std::memset(image + 1, kBlank, recLen_ - 1u);
    PutFields(rec, image + 1);
}

void TBase::PutFields(const TBaseRec& rec, char* fields) const {
    PutField(fields, impl_->shape.offset[fiTel], impl_->shape.len[fiTel], rec.Tel);
    PutField(fields, impl_->shape.offset[fiFIO], impl_->shape.len[fiFIO], rec.FIO);
    PutField(fields, impl_->shape.offset[fiUl], impl_->shape.len[fiUl], rec.Ul);
    PutField(fields, impl_->shape.offset[fiDom], impl_->shape.len[fiDom], rec.Dom);
    PutField(fields, impl_->shape.offset[fiKv], impl_->shape.len[fiKv], rec.Kv);
}

// Appends when the current record lies after the last one the store knows
// of; the change itself then takes the count the header has.
std::int32_t TBase::WriteRec(const TBaseRec& rec) {
    ForgetReadAhead();
    RequireOpenFile();
    if (curRec_ < 1) RequireRecord(curRec_, "Запись");
    if (curRec_ <= recCount_)
        Overwrite(curRec_, rec, nullptr, "Запись");
    else
        Append(rec);
    return 0;
}

// Writes the field bytes of record n and nothing else: its own deletion flag
// and the next record's stay as they are. Only when the last record's end
// mark is missing is it put back.
void TBase::Overwrite(std::int32_t n, const TBaseRec& rec, const TBaseRec* found, const char* operation) {
    Change change(*this, operation);
    if (n > change.Records())
        throw ERecordRange(std::string(operation) + ": записи номер " + std::to_string(n) + " нет в файле \"" +
                           fileName_ + "\" (записей: " + std::to_string(change.Records()) + "); таблица не изменена");
    if (found) RequireUnchanged(n, *found, operation, "изменения не записаны");
    const std::string fields = BuildFields(rec);
    change.Write(ImageOffset(n), fields.data(), fields.size());
    if (n == change.Records() && change.SizeBefore() == RecordOffset(n + 1))
        change.Write(RecordOffset(n + 1), &kEndMark, 1);
    change.Done();
    curRec_ = n + 1;
    file_.Seek(ImageOffset(curRec_));
}

// The new record goes right after the last one the file holds: first its
// fields with the end mark after them, beyond the table, then its flag over
// the old end mark, then the new count. Until the flag is written the table
// reads as it did, so a first write that fails or is cut short (a full disk)
// or a process killed there leaves every byte of the table as it was.
void TBase::Append(const TBaseRec& rec) {
    Change change(*this, "Добавление записи");
    const std::int32_t n = change.Records() + 1;
    std::string image = BuildFields(rec);
    image += kEndMark;
    change.Write(ImageOffset(n), image.data(), image.size());
    change.Write(RecordOffset(n), &kPresent, 1);
    change.WriteCount(n);
    change.Done();
    recCount_ = n;
    file_.Seek(file_.Size());
    curRec_ = recCount_ + 1;
}

void TBase::UpdateRec(const TBaseRec& rec) {
    RequireOpenFile();
    if (rec.RecNo < 1) RequireRecord(rec.RecNo, "Изменение записи");
    SeekRec(rec.RecNo);
    Overwrite(rec.RecNo, rec, nullptr, "Изменение записи");
}

void TBase::UpdateRec(const TBaseRec& rec, const TBaseRec& found) {
    RequireOpenFile();
    if (found.RecNo < 1) RequireRecord(found.RecNo, "Изменение записи");
    SeekRec(found.RecNo);
    Overwrite(found.RecNo, rec, &found, "Изменение записи");
}

void TBase::AppendRec(const TBaseRec& rec) {
    ForgetReadAhead();
    RequireOpenFile();
    Append(rec);
}

std::int32_t TBase::LoadOne(std::int32_t n) {
    RequireOpenFile();
    RequireRecord(n, "Загрузка записи");
    RequireSameFile("Загрузка записи", "запись не загружена");
    ClearFoundList();
    impl_->foundMade = true;
    StartFoundList();
    TBaseRec rec;
    ReadRec(n, rec);
    if (rec.RecNo != n)
        throw ERecordRange("Загрузка записи: запись номер " + std::to_string(n) + " не помещается в файле \"" +
                           fileName_ + "\"");
    impl_->found.Reserve(1);
    impl_->found.Add(BuildFields(rec).data(), n);
    return 1;
}

}  // namespace store
