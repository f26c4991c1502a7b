#include "store/table_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "store/base.h"
#include "store/dbf_layout.h"

namespace store {

namespace {

using dbf::kDescriptorOrder;
using dbf::kDescriptorSize;
using dbf::kFieldCount;
using dbf::kMaxRecLen;
constexpr std::int64_t kMinTableSize = dbf::kMinFileSize;
constexpr auto kEndMark = static_cast<unsigned char>(dbf::kEndMark);
constexpr std::size_t kReadBlock = 1 << 20;

// Text as the program shows it: printable ASCII and the 66 Russian letters
// of code page 866. Anything else is shown as another character in the
// window (which reads the bytes through code page 1251) and does not come
// back the same from an export and import.
bool IsPhoneBookText(unsigned char b) {
    return (b >= 0x20 && b < 0x7F) || (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1);
}

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

class Collector {
public:
    Collector(TTableCheck& result, std::size_t listPerKind) : result_(result), limit_(listPerKind) {}
    void Add(TFindingKind kind, std::int64_t offset, std::int64_t a = 0, std::int64_t b = 0, std::int64_t c = 0) {
        const auto k = static_cast<std::size_t>(kind);
        if (listed_[k] == limit_) {
            ++result_.unlisted[k];
            return;
        }
        ++listed_[k];
        result_.findings.push_back({kind, offset, a, b, c});
    }

private:
    TTableCheck& result_;
    std::size_t limit_;
    std::array<std::size_t, kFindingKinds> listed_{};
};

struct Layout {
    std::uint16_t fieldOffset[kFieldCount] = {};  // within the record, flag at 0; by TFieldIndex
    std::uint16_t fieldLen[kFieldCount] = {};
};

// The descriptors from offset 32 on, up to the terminator or the header's
// end: at least five are needed, the header must end where they do, and
// together they fill the record after its flag byte.
Layout CheckDescriptors(const std::vector<unsigned char>& header, const dbf::Header& decoded,
                        const dbf::Descriptors& descriptors, dbf::HeaderFault fault, TTableCheck& result,
                        Collector& found) {
    Layout layout;  // of the five the store reads, terminator or not
    unsigned at = 1;
    for (const TFieldIndex field : kDescriptorOrder) {
        layout.fieldLen[field] = decoded.fields[field].Len;
        layout.fieldOffset[field] = static_cast<std::uint16_t>(std::min(at, 0xFFFFu));
        at += layout.fieldLen[field];
    }

    std::int64_t sum = 0;
    for (std::size_t i = 0; i < descriptors.count; ++i) {
        const unsigned char* d = header.data() + dbf::kDescriptorsAt + i * kDescriptorSize;
        const bool character = d[dbf::kTypeAt] == 'C';  // a character field's length takes both bytes
        sum += character ? dbf::GetLE16(d + dbf::kFieldLenAt) : d[dbf::kFieldLenAt];
    }
    const auto end = static_cast<std::int64_t>(descriptors.end);
    if (descriptors.count < kFieldCount)
        found.Add(TFindingKind::TooFewFields, end, static_cast<std::int64_t>(descriptors.count));
    else if (fault == dbf::HeaderFault::CutsDescriptor && result.headerLen >= kMinTableSize)
        found.Add(TFindingKind::DescriptorCut, end, result.headerLen);
    if (sum + 1 != result.recLen) found.Add(TFindingKind::FieldsDontSum, dbf::kRecLenAt, sum, result.recLen);
    return layout;
}

void CheckHeader(const std::vector<unsigned char>& header, TTableCheck& result, Collector& found) {
    const unsigned char languageDriver = header[dbf::kLanguageDriverAt];
    if (result.recLen < 2 || result.recLen > kMaxRecLen)
        found.Add(TFindingKind::RecordLenUnusable, dbf::kRecLenAt, result.recLen);
    if (result.headerLen < kMinTableSize)
        found.Add(TFindingKind::HeaderLenUnusable, dbf::kHeaderLenAt, result.headerLen);
    if (result.headerLen > result.fileSize)
        found.Add(TFindingKind::HeaderPastFile, dbf::kHeaderLenAt, result.headerLen, result.fileSize);
    result.codePageUnstated = languageDriver == dbf::kLanguageDriverUnstated;
    if (!MarksCodePage866(languageDriver) && !result.codePageUnstated)
        found.Add(TFindingKind::CodePageByte, dbf::kLanguageDriverAt, languageDriver);
}

// Every whole record: its flag, and the first byte in its five fields that
// is not phone-book text.
void CheckRecords(std::ifstream& in, const Layout& layout, TTableCheck& result, Collector& found) {
    const std::size_t recLen = result.recLen;
    const std::size_t perBlock = std::max<std::size_t>(kReadBlock / recLen, 1);
    std::vector<char> block(perBlock * recLen);
    in.seekg(result.headerLen);
    for (std::int64_t first = 1; first <= result.wholeRecords;) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(perBlock, result.wholeRecords - first + 1));
        if (!in.read(block.data(), static_cast<std::streamsize>(count * recLen))) return;  // cut meanwhile
        for (std::size_t k = 0; k < count; ++k) {
            const auto* rec = reinterpret_cast<const unsigned char*>(block.data() + k * recLen);
            const std::int64_t recNo = first + static_cast<std::int64_t>(k);
            const std::int64_t offset = dbf::RecordOffset(result.headerLen, result.recLen, recNo);
            if (rec[0] == dbf::kDeleted)
                found.Add(TFindingKind::MarkedDeleted, offset, recNo);
            else if (rec[0] != dbf::kPresent)
                found.Add(TFindingKind::OddFlag, offset, recNo, rec[0]);
            for (TFieldIndex field : kDescriptorOrder) {
                const std::size_t from = layout.fieldOffset[field];
                const std::size_t to = std::min<std::size_t>(from + layout.fieldLen[field], recLen);
                const auto bad = std::find_if(rec + std::min(from, to), rec + to,
                                              [](unsigned char b) { return !IsPhoneBookText(b); });
                if (bad != rec + to) {
                    found.Add(TFindingKind::ForeignByte, offset + (bad - rec), recNo, *bad, field);
                    break;
                }
            }
        }
        first += static_cast<std::int64_t>(count);
    }
}

// What follows the last whole record: the end mark and nothing after it.
void CheckEnd(std::ifstream& in, TTableCheck& result, Collector& found) {
    const std::int64_t end = dbf::RecordOffset(result.headerLen, result.recLen, result.wholeRecords + 1LL);
    const std::int64_t tail = result.fileSize - end;
    if (tail <= 0) {
        found.Add(TFindingKind::NoEndMark, end, -1);
        return;
    }
    char first = 0;
    in.clear();
    in.seekg(end);
    in.read(&first, 1);
    const auto byte = static_cast<unsigned char>(first);
    if (byte == kEndMark) {
        if (tail > 1) found.Add(TFindingKind::BytesAfterEndMark, end + 1, tail - 1);
    } else if (tail == 1) {
        found.Add(TFindingKind::NoEndMark, end, byte);
    } else {
        found.Add(TFindingKind::CutRecord, end, tail, result.recLen);
    }
}

}  // namespace

bool MarksCodePage866(unsigned char languageDriver) {
    return languageDriver == dbf::kLanguageDriver866 || languageDriver == dbf::kLanguageDriver866Dos;
}

bool TTableCheck::Mendable() const {
    if (!storeChanges) return false;
    return std::any_of(findings.begin(), findings.end(), [](const TFinding& f) {
        return f.kind == TFindingKind::CountDiffers || f.kind == TFindingKind::NoEndMark ||
               f.kind == TFindingKind::BytesAfterEndMark || f.kind == TFindingKind::CutRecord;
    });
}

TCheckStatus CheckTable(const std::string& path, TTableCheck& result, std::size_t listPerKind) {
    result = TTableCheck{};
    std::error_code error;
    const std::filesystem::path file = PathOf(path);
    if (path.empty() || !std::filesystem::is_regular_file(file, error)) return TCheckStatus::NoSuchFile;
    std::ifstream in(file, std::ios::binary);
    if (!in) return TCheckStatus::CannotRead;
    result.fileSize = static_cast<std::int64_t>(std::filesystem::file_size(file, error));
    if (error) return TCheckStatus::CannotRead;
    if (result.fileSize < kMinTableSize) return TCheckStatus::NotATable;

    std::vector<unsigned char> header(kMinTableSize);
    if (!in.read(reinterpret_cast<char*>(header.data()), kMinTableSize)) return TCheckStatus::CannotRead;
    const dbf::Header decoded = dbf::DecodeHeader(header.data());
    result.headerCount = decoded.recCount;
    result.headerLen = decoded.headerLen;
    result.recLen = decoded.recLen;
    if (result.headerLen > kMinTableSize) {  // the descriptors after the fifth, as far as the file has them
        header.resize(static_cast<std::size_t>(std::min<std::int64_t>(result.headerLen, result.fileSize)));
        in.read(reinterpret_cast<char*>(header.data() + kMinTableSize),
                static_cast<std::streamsize>(header.size() - kMinTableSize));
        if (in.bad()) return TCheckStatus::CannotRead;
        header.resize(kMinTableSize + static_cast<std::size_t>(in.gcount()));
        in.clear();
    }

    Collector found(result, listPerKind);
    const dbf::Descriptors descriptors = dbf::ScanDescriptors(header.data(), header.size());
    const dbf::HeaderFault fault = dbf::FaultOf(result.headerLen, descriptors, result.fileSize);
    CheckHeader(header, result, found);
    const Layout layout = CheckDescriptors(header, decoded, descriptors, fault, result, found);
    result.storeChanges = decoded.Opens() && fault == dbf::HeaderFault::None;
    if (result.recLen < 2 || result.headerLen < kMinTableSize || result.headerLen > result.fileSize)
        return TCheckStatus::Done;  // no records to find

    // The store's rule: a record is there when its field bytes are all in the
    // file, and past the counted records an end mark in a flag ends the table.
    const std::int64_t records =
        dbf::RecordsOfTable(result.headerLen, result.recLen, result.fileSize, result.headerCount,
                            [&in](std::int64_t at, char* into, std::size_t n) {
                                in.clear();
                                in.seekg(at);
                                in.read(into, static_cast<std::streamsize>(n));
                                const auto got = static_cast<std::size_t>(in.gcount());
                                if (!in.bad()) in.clear();
                                return got;
                            });
    if (in.bad()) return TCheckStatus::CannotRead;
    result.wholeRecords = static_cast<std::int32_t>(std::min<std::int64_t>(records, INT32_MAX - 2));
    if (result.headerCount != result.wholeRecords)
        found.Add(TFindingKind::CountDiffers, dbf::kCountAt, result.headerCount, result.wholeRecords);
    CheckRecords(in, layout, result, found);
    if (in.bad()) return TCheckStatus::CannotRead;
    CheckEnd(in, result, found);
    if (in.bad()) return TCheckStatus::CannotRead;
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const TFinding& x, const TFinding& y) { return x.offset < y.offset; });
    return TCheckStatus::Done;
}

}  // namespace store
