/*
 * Turns a delete's intent into one string of bytes and back, touching no file itself. Encoding
 * lays down a mark, fixed-width numbers, the two record images and a sum over all of these.
 * Decoding takes the same layout apart and gives an intent only when mark, length and sum agree,
 * so both sides must change together.
 */
#include "store/internal/delete_journal.h"

#include <cstring>

#include "file/little_endian.h"
#include "store/internal/dbf_layout.h"

namespace store {

namespace {

constexpr char kMagic[8] = {'A', 'B', 'X', 'D', 'E', 'L', '1', '\n'};
constexpr std::size_t kFixedLen = sizeof kMagic + 2 + 2 + 4 + 4 + 8;
constexpr std::size_t kSumLen = 8;

// FNV-1a: enough to tell a journal written whole from one cut short.
std::uint64_t Sum(const char* bytes, std::size_t n) {
    std::uint64_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < n; ++i) {
        // The cast keeps bytes above 0x7F from being sign-extended where char is signed, which
        // would change the sum between platforms.
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

// 64-bit numbers as two little-endian halves, the low one first.
void Put64(std::string& out, std::uint64_t v) {
    unsigned char bytes[8];
    platform::PutLE32(bytes, static_cast<std::uint32_t>(v));
    platform::PutLE32(bytes + 4, static_cast<std::uint32_t>(v >> 32));
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::uint64_t Get64(const unsigned char* p) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return platform::GetLE32(p) | (static_cast<std::uint64_t>(platform::GetLE32(p + 4)) << 32);
}

}  // namespace

std::string DeleteJournalPath(const std::string& tablePath) { return tablePath + ".journal"; }

std::string EncodeJournal(const DeleteIntent& intent) {
    std::string out(kMagic, sizeof kMagic);
    unsigned char n[4];
    platform::PutLE16(n, intent.headerLen);
    out.append(reinterpret_cast<char*>(n), 2);
    platform::PutLE16(n, intent.recLen);
    out.append(reinterpret_cast<char*>(n), 2);
    dbf::EncodeCount(intent.records, n);
    out.append(reinterpret_cast<char*>(n), 4);
    dbf::EncodeCount(intent.deleted, n);
    out.append(reinterpret_cast<char*>(n), 4);
    Put64(out, static_cast<std::uint64_t>(intent.sizeBefore));
    // The images carry no lengths of their own: each must be recLen bytes, or decoding refuses the
    // journal.
    out += intent.deletedBytes;
    out += intent.movedBytes;
    // The sum is taken before Put64 appends, so it covers everything but itself.
    Put64(out, Sum(out.data(), out.size()));
    return out;
}

std::optional<DeleteIntent> DecodeJournal(const std::string& bytes) {
    if (bytes.size() < kFixedLen + kSumLen || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + sizeof kMagic;
    DeleteIntent intent;
    intent.headerLen = platform::GetLE16(p);
    intent.recLen = platform::GetLE16(p + 2);
    intent.records = dbf::DecodeCount(p + 4);
    intent.deleted = dbf::DecodeCount(p + 8);
    intent.sizeBefore = static_cast<std::int64_t>(Get64(p + 12));
    const std::size_t len = intent.recLen;
    // recLen fixes the exact size: for 100 it is 28 + 200 + 8 = 236 bytes. Longer input is refused
    // too, and the substr calls below stay in range.
    if (bytes.size() != kFixedLen + 2 * len + kSumLen) return {};
    const std::size_t summed = bytes.size() - kSumLen;
    if (Get64(reinterpret_cast<const unsigned char*>(bytes.data()) + summed) != Sum(bytes.data(), summed)) return {};
    intent.deletedBytes = bytes.substr(kFixedLen, len);
    intent.movedBytes = bytes.substr(kFixedLen + len, len);
    return intent;
}

}  // namespace store
