#include "store/internal/dbf_layout.h"

#include <algorithm>
#include <vector>

namespace store::dbf {

Header DecodeHeader(const unsigned char* bytes) {
    Header header;
    header.recCount = DecodeCount(bytes + kCountAt);
    header.headerLen = platform::GetLE16(bytes + kHeaderLenAt);
    header.recLen = platform::GetLE16(bytes + kRecLenAt);
    header.languageDriver = bytes[kLanguageDriverAt];
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const unsigned char* d = bytes + kDescriptorsAt + i * kDescriptorSize;
        FieldLayoutEntry& field = header.fields[kFileOrder[i]];
        field.Name.assign(reinterpret_cast<const char*>(d), kNameLen);
        field.Len = platform::GetLE16(d + kFieldLenAt);
    }
    return header;
}

bool Header::Opens() const {
    unsigned fieldsLen = 0;
    for (const FieldLayoutEntry& field : fields) fieldsLen += field.Len;
    return recCount >= 0 && headerLen >= kMinFileSize && recLen >= 2 && recLen <= kMaxRecLen &&
           fieldsLen <= recLen - 1u;
}

Descriptors ScanDescriptors(const unsigned char* header, std::size_t len) {
    Descriptors d;
    while (d.end + kDescriptorSize <= len && header[d.end] != kDescriptorEnd) {
        ++d.count;
        d.end += kDescriptorSize;
    }
    d.terminated = d.end < len && header[d.end] == kDescriptorEnd;
    return d;
}

// Records begin at H, so the descriptors must end there: with the
// terminator inside the header (what follows it, as a FoxPro backlink,
// belongs to the header too), or exactly at H without one.
HeaderFault FaultOf(std::uint16_t headerLen, const Descriptors& descriptors, std::int64_t fileSize) {
    if (headerLen > fileSize) return HeaderFault::PastFile;
    if (descriptors.count < kFieldCount) return HeaderFault::TooFewFields;
    if (!descriptors.terminated && descriptors.end != headerLen) return HeaderFault::CutsDescriptor;
    return HeaderFault::None;
}

// The flags past the counted records, a block at a time: a count far below
// the records costs a read of them, a sound table none.
std::int64_t RecordsOfTable(std::uint16_t headerLen, std::uint16_t recLen, std::int64_t fileSize, std::int64_t counted,
                            const ReadAt& readAt) {
    constexpr std::int64_t kFlagBlock = 64 * 1024;
    const std::int64_t whole = WholeRecords(headerLen, recLen, fileSize);
    const std::int64_t perBlock = std::max<std::int64_t>(kFlagBlock / std::max<std::uint16_t>(recLen, 1), 1);
    std::vector<char> block;
    for (std::int64_t n = std::max<std::int64_t>(counted, 0) + 1; n <= whole;) {
        const std::int64_t records = std::min(perBlock, whole - n + 1);
        // From the flag of the first record to the flag of the last.
        block.resize(static_cast<std::size_t>((records - 1) * recLen + 1));
        const std::size_t got = readAt(RecordOffset(headerLen, recLen, n), block.data(), block.size());
        for (std::int64_t k = 0; k < records; ++k) {
            const auto at = static_cast<std::size_t>(k * recLen);
            if (at >= got || block[at] == kEndMark) return n + k - 1;  // past `got`: cut meanwhile
        }
        n += records;
    }
    return whole;
}

}  // namespace store::dbf
