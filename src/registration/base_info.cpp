/*
 * Reads and writes the members of the 336-byte registration block in place, at fixed offsets.
 * Numbers go through the little-endian helpers, so the bytes do not depend on the machine. Setters
 * touch only their own member's bytes, which leaves padding as it was read. Texts are stored as a
 * length byte followed by their characters.
 */
#include "registration/base_info.h"

#include <algorithm>

#include "file/little_endian.h"

namespace registration {

namespace {

constexpr std::size_t kRecCountAt = 0;
constexpr std::size_t kLayoutAt = 4;
constexpr std::size_t kEntrySize = 14;
constexpr std::size_t kNameLen = 10;
constexpr std::size_t kFieldLenAt = 12;  // within an entry
constexpr std::size_t kFileNameAt = 74;
constexpr std::size_t kStreetCountAt = 332;

}  // namespace

std::int32_t RegistrationBlock::RecCount() const {
    return static_cast<std::int32_t>(platform::GetLE32(&bytes_[kRecCountAt]));
}
void RegistrationBlock::SetRecCount(std::int32_t count) {
    platform::PutLE32(&bytes_[kRecCountAt], static_cast<std::uint32_t>(count));
}

// `entry` is not checked and must be 0 to 4. Entry 2 starts at 4 + 2 * 14 = 32 and has its field
// length at 44. The length byte is capped at 10, so a damaged one cannot draw padding into the
// name.
store::FieldLayoutEntry RegistrationBlock::Layout(std::size_t entry) const {
    const std::size_t at = kLayoutAt + entry * kEntrySize;
    const std::size_t nameLen = std::min<std::size_t>(bytes_[at], kNameLen);
    store::FieldLayoutEntry info;
    info.Name.assign(reinterpret_cast<const char*>(&bytes_[at + 1]), nameLen);
    info.Len = platform::GetLE16(&bytes_[at + kFieldLenAt]);
    return info;
}

void RegistrationBlock::SetLayout(const store::FieldLayoutEntries& layout) {
    for (std::size_t e = 0; e < layout.size(); ++e) {
        const std::size_t at = kLayoutAt + e * kEntrySize;
        const std::string& name = layout[e].Name;
        bytes_[at] = static_cast<std::uint8_t>(kNameLen);
        // Names longer than ten bytes are cut, and shorter ones are filled up with zeros.
        for (std::size_t i = 0; i < kNameLen; ++i)
            bytes_[at + 1 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0;
        platform::PutLE16(&bytes_[at + kFieldLenAt], layout[e].Len);
    }
}

bool RegistrationBlock::LayoutMatches(const store::FieldLayoutEntries& layout) const {
    for (std::size_t e = 0; e < layout.size(); ++e) {
        const std::size_t at = kLayoutAt + e * kEntrySize;
        // The stored name is compared with its length byte: a block whose
        // length is not 10 matches no table.
        if (bytes_[at] != layout[e].Name.size()) return false;
        // Layout caps the length byte, so a stored 200 would look like 10 here; the test above has
        // compared the byte itself.
        if (Layout(e) != layout[e]) return false;
    }
    return true;
}

std::string RegistrationBlock::BaseFileName() const {
    return std::string(reinterpret_cast<const char*>(&bytes_[kFileNameAt + 1]), bytes_[kFileNameAt]);
}

bool RegistrationBlock::SetBaseFileName(const std::string& path) {
    // Checked before anything is written, as the length has to fit in one byte. Bytes of a longer
    // earlier path stay behind the new one, and BaseFileName does not read past the length.
    if (path.size() > kMaxFileName) return false;
    bytes_[kFileNameAt] = static_cast<std::uint8_t>(path.size());
    std::copy(path.begin(), path.end(), bytes_.begin() + kFileNameAt + 1);
    return true;
}

std::int32_t RegistrationBlock::StreetCount() const {
    return static_cast<std::int32_t>(platform::GetLE32(&bytes_[kStreetCountAt]));
}
void RegistrationBlock::SetStreetCount(std::int32_t count) {
    platform::PutLE32(&bytes_[kStreetCountAt], static_cast<std::uint32_t>(count));
}

}  // namespace registration
