#include "store/dbf_layout.h"

namespace store::dbf {

Header DecodeHeader(const unsigned char* bytes) {
    Header header;
    header.recCount = DecodeCount(bytes + kCountAt);
    header.headerLen = GetLE16(bytes + kHeaderLenAt);
    header.recLen = GetLE16(bytes + kRecLenAt);
    header.languageDriver = bytes[kLanguageDriverAt];
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const unsigned char* d = bytes + kDescriptorsAt + i * kDescriptorSize;
        TFieldInfo& field = header.fields[kDescriptorOrder[i]];
        field.Name.assign(reinterpret_cast<const char*>(d), kNameLen);
        field.Len = GetLE16(d + kFieldLenAt);
    }
    return header;
}

bool Header::Opens() const {
    unsigned fieldsLen = 0;
    for (const TFieldInfo& field : fields) fieldsLen += field.Len;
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

}  // namespace store::dbf
