/*
 * Turns an id into the text of a whole record and back, and lays out the table file that such
 * records fit. Reading back takes the id from two fields, builds the record anew and compares, so
 * MakeRecord alone decides what counts as whole. The records and the file header share one array
 * of field widths.
 */
#include "stress_records.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace stress {

using store::TBaseRec;

namespace {

constexpr std::size_t kLens[5] = {10, 30, 30, 6, 5};

// Cuts as well as pads: a value longer than the field loses its tail silently.
std::string Fill(std::string value, std::size_t len) {
    value.resize(len, ' ');
    return value;
}

std::string Format(const char* format, long long a, long long b = 0, long long c = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

// Mixes the id into a number written in the street field: a record torn
// between two versions, or between two records, fails it.
unsigned long long Check(const RecordId& id) {
    unsigned long long h = 1469598103934665603ull;
    for (long long part :
         {static_cast<long long>(id.writer), static_cast<long long>(id.number), static_cast<long long>(id.version)})
        h = (h ^ static_cast<unsigned long long>(part)) * 1099511628211ull;
    // Keeps 32 bits, at most eight hex digits, so the street text takes 29 of its 30 characters.
    return h & 0xFFFFFFFFull;
}

}  // namespace

// Writer 3, number 42 gives Tel "0300000042". Writers above 99, numbers above 99999999 or versions
// above 999999 overflow their digits, are cut, and no longer read back.
TBaseRec MakeRecord(const RecordId& id) {
    TBaseRec rec;
    rec.Tel = Fill(Format("%02lld%08lld", id.writer, id.number), kLens[0]);
    rec.FIO = Fill(Format("writer %02lld record %08lld", id.writer, id.number), kLens[1]);
    rec.Ul = Fill(Format("version %06lld check %08llx", id.version, static_cast<long long>(Check(id))), kLens[2]);
    rec.Dom = Fill(Format("%06lld", id.version), kLens[3]);
    rec.Kv = Fill(Format("%05lld", id.writer), kLens[4]);
    return rec;
}

std::optional<RecordId> ReadId(const TBaseRec& rec) {
    RecordId id;
    long long writer = 0, number = 0, version = 0;
    if (std::sscanf(rec.Tel.c_str(), "%2lld%8lld", &writer, &number) != 2) return std::nullopt;
    if (std::sscanf(rec.Dom.c_str(), "%6lld", &version) != 1) return std::nullopt;
    id.writer = static_cast<int>(writer);
    id.number = number;
    id.version = static_cast<int>(version);
    TBaseRec expected = MakeRecord(id);
    // RecNo is not derived from the id, so it is copied over to keep it from deciding the
    // comparison.
    expected.RecNo = rec.RecNo;
    if (!(expected == rec)) return std::nullopt;
    return id;
}

TBaseRec Criterion(int writer, std::int64_t number) {
    TBaseRec criteria;
    criteria.Tel = Format("%02lld%08lld", writer, number);
    return criteria;
}

void CreateTable(const std::string& path) {
    std::string bytes(32, '\0');
    bytes[0] = 0x03;
    bytes[1] = 124;
    bytes[2] = 5;
    bytes[3] = 17;
    bytes[29] = 0x26;  // code page 866
    // Header 193 bytes, record 82 with its leading deletion flag; both are stored low byte first,
    // so 193 becomes C1 00. The record count in bytes 4 to 7 stays zero.
    const unsigned headerLen = 32 + 32 * 5 + 1, recLen = 1 + 10 + 30 + 30 + 6 + 5;
    bytes[8] = static_cast<char>(headerLen & 0xFF);
    bytes[9] = static_cast<char>(headerLen >> 8);
    bytes[10] = static_cast<char>(recLen & 0xFF);
    bytes[11] = static_cast<char>(recLen >> 8);
    const char* names[5] = {"TEL", "FIO", "UL", "DOM", "KV"};
    for (int i = 0; i < 5; ++i) {
        std::string d(32, '\0');
        d.replace(0, std::string(names[i]).size(), names[i]);
        d[11] = 'C';
        d[16] = static_cast<char>(kLens[i]);
        bytes += d;
    }
    bytes += '\x0D';
    bytes += '\x1A';
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace stress
