#include "store/table_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "store/base.h"
#include "store/dbf_layout.h"

namespace store {

namespace {

using dbf::kDescriptorSize;
using dbf::kFieldCount;
using dbf::kHeaderSize;
using dbf::kMaxRecLen;
using dbf::LE16;
using dbf::LE32;
constexpr std::int64_t kMinTableSize = dbf::kMinFileSize;
constexpr auto kEndMark = static_cast<unsigned char>(dbf::kEndMark);
constexpr unsigned char kDescriptorEnd = 0x0D;
constexpr std::size_t kLanguageDriverAt = 29;
constexpr std::size_t kReadBlock = 1 << 20;
// The file's first five descriptors in their order.
constexpr TFieldIndex kDescriptorOrder[kFieldCount] = {fiTel, fiFIO, fiUl, fiDom, fiKv};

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
    unsigned fiveLen = 0;  // the five fields together
};

// The descriptors from offset 32 on, up to the terminator or the header's
// end: at least five are needed, and together they fill the record after
// its flag byte.
Layout CheckDescriptors(const std::vector<unsigned char>& header, TTableCheck& result, Collector& found) {
    Layout layout;
    unsigned at = 1;
    for (std::size_t i = 0; i < kFieldCount; ++i) {  // the store reads these five, terminator or not
        const unsigned char* d = header.data() + kHeaderSize + i * kDescriptorSize;
        const TFieldIndex field = kDescriptorOrder[i];
        layout.fieldLen[field] = LE16(d + 16);
        layout.fieldOffset[field] = static_cast<std::uint16_t>(std::min(at, 0xFFFFu));
        at += layout.fieldLen[field];
    }
    layout.fiveLen = at - 1;

    std::size_t descriptors = 0;
    std::int64_t sum = 0;
    std::size_t d = kHeaderSize;
    for (; d + kDescriptorSize <= header.size() && header[d] != kDescriptorEnd; d += kDescriptorSize) {
        ++descriptors;
        const bool character = header[d + 11] == 'C';  // a character field's length takes both bytes
        sum += character ? LE16(&header[d + 16]) : header[d + 16];
    }
    if (descriptors < kFieldCount) found.Add(TFindingKind::TooFewFields, static_cast<std::int64_t>(d), descriptors);
    if (sum + 1 != result.recLen) found.Add(TFindingKind::FieldsDontSum, 10, sum, result.recLen);
    return layout;
}

void CheckHeader(const std::vector<unsigned char>& header, TTableCheck& result, Collector& found) {
    const unsigned char languageDriver = header[kLanguageDriverAt];
    if (result.recLen < 2 || result.recLen > kMaxRecLen) found.Add(TFindingKind::RecordLenUnusable, 10, result.recLen);
    if (result.headerLen < kMinTableSize) found.Add(TFindingKind::HeaderLenUnusable, 8, result.headerLen);
    if (result.headerLen > result.fileSize) found.Add(TFindingKind::HeaderPastFile, 8, result.headerLen, result.fileSize);
    if (!MarksCodePage866(languageDriver)) found.Add(TFindingKind::CodePageByte, kLanguageDriverAt, languageDriver);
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
            const std::int64_t offset = result.headerLen + (recNo - 1) * static_cast<std::int64_t>(recLen);
            if (rec[0] == '*')
                found.Add(TFindingKind::MarkedDeleted, offset, recNo);
            else if (rec[0] != ' ')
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
    const std::int64_t end = result.headerLen + static_cast<std::int64_t>(result.wholeRecords) * result.recLen;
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

bool MarksCodePage866(unsigned char languageDriver) { return languageDriver == 0x26 || languageDriver == 0x65; }

bool TTableCheck::Mendable() const {
    if (!storeOpens) return false;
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
    result.headerCount = LE32(header.data() + 4);
    result.headerLen = LE16(header.data() + 8);
    result.recLen = LE16(header.data() + 10);
    if (result.headerLen > kMinTableSize) {  // the descriptors after the fifth, as far as the file has them
        header.resize(static_cast<std::size_t>(std::min<std::int64_t>(result.headerLen, result.fileSize)));
        in.read(reinterpret_cast<char*>(header.data() + kMinTableSize),
                static_cast<std::streamsize>(header.size() - kMinTableSize));
        if (in.bad()) return TCheckStatus::CannotRead;
        header.resize(kMinTableSize + static_cast<std::size_t>(in.gcount()));
        in.clear();
    }

    Collector found(result, listPerKind);
    CheckHeader(header, result, found);
    const Layout layout = CheckDescriptors(header, result, found);
    result.storeOpens = result.headerCount >= 0 && result.headerLen >= kMinTableSize &&
                        result.headerLen <= result.fileSize && result.recLen >= 2 && result.recLen <= kMaxRecLen &&
                        layout.fiveLen <= result.recLen - 1u;
    if (result.recLen < 2 || result.headerLen < kMinTableSize || result.headerLen > result.fileSize)
        return TCheckStatus::Done;  // no records to find

    // The store's rule: a record is there when its field bytes are all in the file.
    const std::int64_t records = std::max<std::int64_t>(result.fileSize - result.headerLen, 0) / result.recLen;
    result.wholeRecords = static_cast<std::int32_t>(std::min<std::int64_t>(records, INT32_MAX - 2));
    if (result.headerCount != result.wholeRecords)
        found.Add(TFindingKind::CountDiffers, 4, result.headerCount, result.wholeRecords);
    CheckRecords(in, layout, result, found);
    if (in.bad()) return TCheckStatus::CannotRead;
    CheckEnd(in, result, found);
    if (in.bad()) return TCheckStatus::CannotRead;
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const TFinding& x, const TFinding& y) { return x.offset < y.offset; });
    return TCheckStatus::Done;
}

}  // namespace store
