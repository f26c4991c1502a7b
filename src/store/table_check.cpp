#include "store/table_check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "file/file.h"
#include "file/io_error.h"
#include "store/base.h"
#include "store/internal/dbf_layout.h"
#include "store/internal/delete_journal.h"
#include "store/on_threads.h"

namespace store {

namespace {

using dbf::kDescriptorSize;
using dbf::kMaxRecLen;
constexpr std::int64_t kMinTableSize = dbf::kMinFileSize;
constexpr auto kEndMark = static_cast<unsigned char>(dbf::kEndMark);
constexpr std::size_t kReadBlock = 1 << 20;
constexpr std::size_t kRunBlock = 1 << 18;  // each thread's, as the searches read

// Text as the program shows it: printable ASCII and the 66 Russian letters
// of code page 866. Anything else is shown as another character in the
// window (which reads the bytes through code page 1251) and does not come
// back the same from an export and import.
constexpr bool IsPhoneBookText(unsigned char b) {
    return (b >= 0x20 && b < 0x7F) || (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1);
}

constexpr std::array<bool, 256> kForeign = [] {
    std::array<bool, 256> foreign{};
    for (unsigned b = 0; b < 256; ++b) foreign[b] = !IsPhoneBookText(static_cast<unsigned char>(b));
    return foreign;
}();

// Whether any of eight bytes is not phone-book text, without a branch or a
// look-up for each: on its low seven bits a byte's lane gets its top bit
// set by adding 0x80 - n when those bits are n or more, and no lane
// carries into the next. A byte below 0x80 is foreign below 0x20 or at
// 0x7F; one from 0x80 on at 0xB0-0xDF or from 0xF2.
constexpr bool AnyForeign(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kTop = 0x80 * kOnes;
    const std::uint64_t low = w & ~kTop;
    const std::uint64_t high = w & kTop;
    const auto atLeast = [low](std::uint64_t n) { return (low + (0x80 - n) * kOnes) & kTop; };
    const std::uint64_t foreignAscii = (~atLeast(0x20) | atLeast(0x7F)) & ~high;
    const std::uint64_t foreignHigh = ((atLeast(0x30) & ~atLeast(0x60)) | atLeast(0x72)) & high;
    return ((foreignAscii | foreignHigh) & kTop) != 0;
}

bool AnyForeign(const unsigned char* from, const unsigned char* to) {
    for (; to - from >= 8; from += 8) {
        std::uint64_t w;
        std::memcpy(&w, from, 8);
        if (AnyForeign(w)) return true;
    }
    bool foreign = false;
    for (; from < to; ++from) foreign |= kForeign[*from];
    return foreign;
}

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Lists at most `limit` findings of each kind, in the order they are
// added, and counts the rest.
class Collector {
public:
    Collector(std::vector<Finding>& findings, std::array<std::int64_t, kFindingKinds>& unlisted,
              std::size_t listPerKind)
        : findings_(findings), unlisted_(unlisted), limit_(listPerKind) {}
    Collector(TableCheck& result, std::size_t listPerKind) : Collector(result.findings, result.unlisted, listPerKind) {}
    void Add(FindingKind kind, std::int64_t offset, std::int64_t a = 0, std::int64_t b = 0, std::int64_t c = 0) {
        Add({kind, offset, a, b, c});
    }
    void Add(const Finding& finding) {
        const auto k = static_cast<std::size_t>(finding.kind);
        if (listed_[k] == limit_) {
            ++unlisted_[k];
            return;
        }
        ++listed_[k];
        findings_.push_back(finding);
    }
    void AddUnlisted(std::size_t kind, std::int64_t n) { unlisted_[kind] += n; }

private:
    std::vector<Finding>& findings_;
    std::array<std::int64_t, kFindingKinds>& unlisted_;
    std::size_t limit_;
    std::array<std::size_t, kFindingKinds> listed_{};
};

struct Layout {
    std::uint16_t fieldOffset[kFieldCount] = {};  // within the record, flag at 0; by FieldIndex
    std::uint16_t fieldLen[kFieldCount] = {};
    // The five fields lie one after the other from byte 1 in the order of
    // the descriptors, so together they are this one span of the record.
    std::size_t textEnd = 1;
};

// The descriptors from offset 32 on, up to the terminator or the header's
// end: at least five are needed, the header must end where they do, and
// together they fill the record after its flag byte.
Layout CheckDescriptors(const std::vector<unsigned char>& header, const dbf::Header& decoded,
                        const dbf::Descriptors& descriptors, dbf::HeaderFault fault, TableCheck& result,
                        Collector& found) {
    Layout layout;  // of the five the store reads, terminator or not
    unsigned at = 1;
    for (const FieldIndex field : kFileOrder) {
        layout.fieldLen[field] = decoded.fields[field].Len;
        layout.fieldOffset[field] = static_cast<std::uint16_t>(std::min(at, 0xFFFFu));
        at += layout.fieldLen[field];
    }
    layout.textEnd = std::min<std::size_t>(at, result.recLen);

    std::int64_t sum = 0;
    for (std::size_t i = 0; i < descriptors.count; ++i) {
        const unsigned char* d = header.data() + dbf::kDescriptorsAt + i * kDescriptorSize;
        const bool character = d[dbf::kTypeAt] == 'C';  // a character field's length takes both bytes
        sum += character ? platform::GetLE16(d + dbf::kFieldLenAt) : d[dbf::kFieldLenAt];
    }
    const auto end = static_cast<std::int64_t>(descriptors.end);
    if (descriptors.count < kFieldCount)
        found.Add(FindingKind::TooFewFields, end, static_cast<std::int64_t>(descriptors.count));
    else if (fault == dbf::HeaderFault::CutsDescriptor && result.headerLen >= kMinTableSize)
        found.Add(FindingKind::DescriptorCut, end, result.headerLen);
    if (sum + 1 != result.recLen) found.Add(FindingKind::FieldsDontSum, dbf::kRecLenAt, sum, result.recLen);
    return layout;
}

void CheckHeader(const std::vector<unsigned char>& header, TableCheck& result, Collector& found) {
    const unsigned char languageDriver = header[dbf::kLanguageDriverAt];
    if (result.recLen < 2 || result.recLen > kMaxRecLen)
        found.Add(FindingKind::RecordLenUnusable, dbf::kRecLenAt, result.recLen);
    if (result.headerLen < kMinTableSize)
        found.Add(FindingKind::HeaderLenUnusable, dbf::kHeaderLenAt, result.headerLen);
    if (result.headerLen > result.fileSize)
        found.Add(FindingKind::HeaderPastFile, dbf::kHeaderLenAt, result.headerLen, result.fileSize);
    result.codePageUnstated = languageDriver == dbf::kLanguageDriverUnstated;
    if (!MarksCodePage866(languageDriver) && !result.codePageUnstated)
        found.Add(FindingKind::CodePageByte, dbf::kLanguageDriverAt, languageDriver);
}

// One record's flag, and the first byte in its five fields that is not
// phone-book text; a record whose fields are all text, nearly every one,
// costs one pass over them eight bytes at a time.
void CheckRecord(const unsigned char* rec, std::int64_t recNo, std::int64_t offset, const Layout& layout,
                 std::size_t recLen, Collector& found) {
    if (rec[0] == dbf::kDeleted)
        found.Add(FindingKind::MarkedDeleted, offset, recNo);
    else if (rec[0] != dbf::kPresent)
        found.Add(FindingKind::OddFlag, offset, recNo, rec[0]);
    if (layout.textEnd <= 1 || !AnyForeign(rec + 1, rec + layout.textEnd)) return;
    for (FieldIndex field : kFileOrder) {
        const std::size_t from = layout.fieldOffset[field];
        const std::size_t to = std::min<std::size_t>(from + layout.fieldLen[field], recLen);
        const auto bad = std::find_if(rec + std::min(from, to), rec + to, [](unsigned char b) { return kForeign[b]; });
        if (bad != rec + to) {
            found.Add(FindingKind::ForeignByte, offset + (bad - rec), recNo, *bad, field);
            return;
        }
    }
}

// What one run of records gives: its findings in file order, at most the
// limit of each kind listed, as the whole check would list them had it
// found nothing before the run.
struct RunFindings {
    std::vector<Finding> listed;
    std::array<std::int64_t, kFindingKinds> unlisted{};
    bool cut = false;  // the file ended inside the run: another program cut it meanwhile
};

// Records [first, to) (counted from 0), read in blocks at their offsets.
void CheckRun(const platform::File& file, const Layout& layout, const TableCheck& result, std::size_t first,
              std::size_t to, std::size_t blockRecords, std::size_t listPerKind, RunFindings& run) {
    const std::size_t recLen = result.recLen;
    Collector found(run.listed, run.unlisted, listPerKind);
    std::vector<char> block(std::min(blockRecords, to - first) * recLen);
    for (std::size_t at = first; at < to;) {
        const std::size_t count = std::min(blockRecords, to - at);
        const auto firstNo = static_cast<std::int64_t>(at) + 1;
        const std::int64_t blockAt = dbf::RecordOffset(result.headerLen, result.recLen, firstNo);
        if (file.ReadAt(blockAt, block.data(), count * recLen) < count * recLen) {
            run.cut = true;
            return;
        }
        for (std::size_t k = 0; k < count; ++k) {
            const auto* rec = reinterpret_cast<const unsigned char*>(block.data() + k * recLen);
            const auto delta = static_cast<std::int64_t>(k);
            CheckRecord(rec, firstNo + delta, blockAt + delta * result.recLen, layout, recLen, found);
        }
        at += count;
    }
}

// Every whole record, a long table on several threads, each checking a run
// of records; the runs' findings then go to `found` in file order, so that
// the same ones are listed as when one thread reads them all. A run cut
// short ends the records: those after it lie past the cut.
void CheckRecords(const platform::File& file, const Layout& layout, const TableCheck& result, std::size_t listPerKind,
                  Collector& found) {
    const auto whole = static_cast<std::size_t>(result.wholeRecords);
    if (whole == 0) return;
    const unsigned threads = result.wholeRecords >= kReadOnThreadsFrom ? ThreadsToUse() : 1u;
    const std::size_t blockRecords = std::max<std::size_t>((threads > 1 ? kRunBlock : kReadBlock) / result.recLen, 1);
    std::vector<RunFindings> runs(threads);
    OnThreads(threads, [&](unsigned t) {
        const auto [first, to] = ShareOf(whole, t, threads);
        if (first < to) CheckRun(file, layout, result, first, to, blockRecords, listPerKind, runs[t]);
    });
    for (const RunFindings& run : runs) {
        for (const Finding& f : run.listed) found.Add(f);
        for (std::size_t k = 0; k < kFindingKinds; ++k) found.AddUnlisted(k, run.unlisted[k]);
        if (run.cut) return;
    }
}

// What follows the last whole record: the end mark and nothing after it.
void CheckEnd(const platform::File& file, TableCheck& result, Collector& found) {
    const std::int64_t end = dbf::RecordOffset(result.headerLen, result.recLen, result.wholeRecords + 1LL);
    const std::int64_t tail = result.fileSize - end;
    if (tail <= 0) {
        found.Add(FindingKind::NoEndMark, end, -1);
        return;
    }
    char first = 0;
    file.ReadAt(end, &first, 1);
    const auto byte = static_cast<unsigned char>(first);
    if (byte == kEndMark) {
        if (tail > 1) found.Add(FindingKind::BytesAfterEndMark, end + 1, tail - 1);
    } else if (tail == 1) {
        found.Add(FindingKind::NoEndMark, end, byte);
    } else {
        found.Add(FindingKind::CutRecord, end, tail, result.recLen);
    }
}

}  // namespace

bool MarksCodePage866(unsigned char languageDriver) {
    return languageDriver == dbf::kLanguageDriver866 || languageDriver == dbf::kLanguageDriver866Dos;
}

bool TableCheck::Mendable() const {
    if (!storeChanges) return false;
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.kind == FindingKind::CountDiffers || f.kind == FindingKind::NoEndMark ||
               f.kind == FindingKind::InterruptedDelete || f.kind == FindingKind::BytesAfterEndMark ||
               f.kind == FindingKind::CutRecord;
    });
}

namespace {

CheckStatus CheckOpenFile(platform::File& in, const std::string& path, TableCheck& result, std::size_t listPerKind) {
    result.fileSize = in.Size();
    if (result.fileSize < kMinTableSize) return CheckStatus::NotATable;

    std::vector<unsigned char> header(kMinTableSize);
    if (in.ReadAt(0, header.data(), header.size()) < header.size()) return CheckStatus::CannotRead;
    const dbf::Header decoded = dbf::DecodeHeader(header.data());
    result.headerCount = decoded.recCount;
    result.headerLen = decoded.headerLen;
    result.recLen = decoded.recLen;
    if (result.headerLen > kMinTableSize) {  // the descriptors after the fifth, as far as the file has them
        header.resize(static_cast<std::size_t>(std::min<std::int64_t>(result.headerLen, result.fileSize)));
        const std::size_t got = in.ReadAt(kMinTableSize, header.data() + kMinTableSize, header.size() - kMinTableSize);
        header.resize(kMinTableSize + got);
    }

    Collector found(result, listPerKind);
    std::error_code error;
    const std::string journal = DeleteJournalPath(path);
    if (std::filesystem::symlink_status(PathOf(journal), error).type() != std::filesystem::file_type::not_found) {
        result.journal = journal;
        found.Add(FindingKind::InterruptedDelete, 0);
    }
    const dbf::Descriptors descriptors = dbf::ScanDescriptors(header.data(), header.size());
    const dbf::HeaderFault fault = dbf::FaultOf(result.headerLen, descriptors, result.fileSize);
    CheckHeader(header, result, found);
    const Layout layout = CheckDescriptors(header, decoded, descriptors, fault, result, found);
    result.storeChanges = decoded.Opens() && fault == dbf::HeaderFault::None;
    if (result.recLen < 2 || result.headerLen < kMinTableSize || result.headerLen > result.fileSize)
        return CheckStatus::Done;  // no records to find

    // The store's rule: a record is there when its field bytes are all in the
    // file, and past the counted records an end mark in a flag ends the table.
    const std::int64_t records =
        dbf::RecordsOfTable(result.headerLen, result.recLen, result.fileSize, result.headerCount,
                            [&in](std::int64_t at, char* into, std::size_t n) { return in.ReadAt(at, into, n); });
    result.wholeRecords = static_cast<std::int32_t>(std::min<std::int64_t>(records, dbf::kMostRecords));
    if (result.headerCount != result.wholeRecords)
        found.Add(FindingKind::CountDiffers, dbf::kCountAt, result.headerCount, result.wholeRecords);
    CheckRecords(in, layout, result, listPerKind, found);
    CheckEnd(in, result, found);
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const Finding& x, const Finding& y) { return x.offset < y.offset; });
    return CheckStatus::Done;
}

}  // namespace

CheckStatus CheckTable(const std::string& path, TableCheck& result, std::size_t listPerKind) {
    result = TableCheck{};
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(PathOf(path), error)) return CheckStatus::NoSuchFile;
    platform::File in;
    if (in.OpenToRead(path) != 0) return CheckStatus::CannotRead;
    try {
        return CheckOpenFile(in, path, result, listPerKind);
    } catch (const platform::IoError&) {
        return CheckStatus::CannotRead;
    }
}

}  // namespace store
