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

}  // namespace store::dbf
