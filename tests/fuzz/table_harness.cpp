// Beyond surviving the bytes, the run checks the rules every table must keep:
// a match-all search finds every whole record, found entries have their
// fields' lengths and record numbers inside the scan, a sort orders the
// list, and a write is read back as written.
#include "table_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

#include "store/base.h"
#include "store/table_check.h"

namespace fuzz {

using store::SortDir;
using store::TBase;
using store::TBaseRec;

namespace {

[[noreturn]] void Broken(const char* rule) {
    std::fprintf(stderr, "store rule broken: %s\n", rule);
    std::abort();
}

void Check(bool kept, const char* rule) {
    if (!kept) Broken(rule);
}

void WriteBytes(std::string_view bytes, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Broken("the harness could not write its table file");
}

bool HasFieldLengths(const TBaseRec& rec, const store::FieldLayoutEntries& layout) {
    return rec.Tel.size() == layout[store::fiTel].Len && rec.FIO.size() == layout[store::fiFIO].Len &&
           rec.Ul.size() == layout[store::fiUl].Len && rec.Dom.size() == layout[store::fiDom].Len &&
           rec.Kv.size() == layout[store::fiKv].Len;
}

void CheckFoundEntries(const TBase& base, std::int32_t scanned) {
    for (std::int32_t i = 1; i <= base.FoundCount(); ++i) {
        TBaseRec rec;
        base.GetFound(i, rec);
        Check(HasFieldLengths(rec, base.FieldLayout()), "a found entry keeps its fields' lengths");
        Check(rec.RecNo >= 1 && rec.RecNo <= scanned, "a found entry names a scanned record");
    }
    TBaseRec past;
    base.GetFound(base.FoundCount() + 1, past);
    Check(past == TBaseRec{}, "past the found list comes an empty record");
}

std::string SortKey(const TBaseRec& rec, std::uint8_t kind) {
    switch (kind) {
        case store::skTel: return rec.Tel;
        case store::skFIO: return rec.FIO;
        default: return rec.Ul + rec.Dom + rec.Kv;
    }
}

void CheckSorted(TBase& base, std::uint8_t kind, std::int32_t direction) {
    SortDir = direction;
    base.SortFound(kind);
    TBaseRec previous;
    for (std::int32_t i = 1; i <= base.FoundCount(); ++i) {
        TBaseRec rec;
        base.GetFound(i, rec);
        if (i > 1) {
            const int order = SortKey(previous, kind).compare(SortKey(rec, kind));
            Check(direction < 0 ? order <= 0 : order >= 0, "a sorted list is in the order of its keys");
        }
        previous = rec;
    }
    SortDir = -1;
}

void Searches(TBase& base) {
    base.EndMarkInPlace();  // as info asks, for any count and record length
    const std::int32_t whole = base.WholeRecordsInFile();
    const std::int32_t all = base.Find(TBaseRec{});
    Check(all == std::min(whole, INT32_MAX - 2), "a match-all search finds every whole record");
    CheckFoundEntries(base, all);
    for (std::uint8_t kind : {store::skTel, store::skFIO, store::skAdr}) {
        CheckSorted(base, kind, -1);
        CheckSorted(base, kind, +1);
    }
    base.SortFound(3);

    TBaseRec first;
    if (all > 0) base.GetFound(1, first);
    TBaseRec prefix;
    prefix.FIO = first.FIO.substr(0, 2);
    prefix.Dom = first.Dom.substr(0, 1);
    Check(base.Find(prefix) >= (all > 0 ? 1 : 0), "a search for a record's own prefixes finds it");
    CheckFoundEntries(base, all);

    TBaseRec pattern;
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "?" + text in a Release build.
    pattern.Tel = "?";
    if (!first.Tel.empty()) pattern.Tel += first.Tel.substr(1, 3);
    base.FindExt(pattern);
    CheckFoundEntries(base, all);
}

// Reads while the current record is within the count, as the registration
// does; the count falls when a read meets the end of the file, so the loop
// ends after at most the whole records plus the records the header claims
// beyond them.
void SequentialRead(TBase& base) {
    base.SeekRec(1);
    std::int64_t steps = 0;
    const std::int64_t bound = static_cast<std::int64_t>(base.WholeRecordsInFile()) + 2;
    while (base.FCurRec() <= base.FRecCount() && steps < bound) {
        TBaseRec rec;
        const std::int32_t before = base.FCurRec();
        base.ReadNext(rec);
        if (base.FCurRec() == before + 1)
            Check(rec.RecNo == before && HasFieldLengths(rec, base.FieldLayout()), "a read gives its record");
        else
            Check(base.FCurRec() == before, "a read past the end leaves the position");
        ++steps;
    }
}

TBaseRec Sample(std::int32_t recNo) {
    TBaseRec rec;
    rec.Tel = "1234567890123";
    rec.FIO = "\x8f\xa5\xe2\xe0\xae\xa2 \x8f.\x8f.";  // Петров П.П. in code page 866
    rec.Ul = "Lenina";
    rec.Dom = "12";
    rec.Kv.assign(1, '7');  // not = "7": GCC 12 warns falsely (-Wrestrict) on it in a Release build
    rec.RecNo = recNo;
    return rec;
}

void CheckReadBack(TBase& base, std::int32_t n, const TBaseRec& written) {
    TBaseRec back;
    base.ReadRec(n, back);
    if (back.RecNo != n) return;  // a header count past the file's end: nothing to read back
    const auto& layout = base.FieldLayout();
    const auto fitted = [](const std::string& value, std::size_t len) {
        std::string f = value.substr(0, len);
        f.resize(len, ' ');
        return f;
    };
    Check(back.Tel == fitted(written.Tel, layout[store::fiTel].Len) &&
              back.FIO == fitted(written.FIO, layout[store::fiFIO].Len) &&
              back.Ul == fitted(written.Ul, layout[store::fiUl].Len) &&
              back.Dom == fitted(written.Dom, layout[store::fiDom].Len) &&
              back.Kv == fitted(written.Kv, layout[store::fiKv].Len),
          "a written record reads back as written");
}

// Each change may be refused (a record number beyond the records the file
// holds, a record that is not in the file); a refusal is no fault. The
// table has the records the header counts, as far as the file holds them.
template <typename Step>
void Attempt(Step step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

std::int32_t RecordsOfTable(TBase& base) { return std::min(base.FRecCount(), base.WholeRecordsInFile()); }

void Changes(TBase& base) {
    Attempt([&] {
        if (base.FRecCount() < 1) return;
        const TBaseRec rec = Sample(1);
        base.UpdateRec(rec);
        CheckReadBack(base, 1, rec);
    });
    Attempt([&] {
        const std::int32_t before = RecordsOfTable(base);
        const std::int64_t sizeBefore = base.FileSize();
        const TBaseRec rec = Sample(0);
        base.AppendRec(rec);
        Check(base.FRecCount() == before + 1, "an append goes right after the last record the table has");
        const std::int64_t end = base.FHeaderLen() + std::int64_t{before + 1} * base.FRecLen() + 1;
        Check(base.FileSize() == std::max(sizeBefore, end), "an append writes nothing past its record's end mark");
        CheckReadBack(base, base.FRecCount(), rec);
    });
    Attempt([&] {
        const std::int32_t before = RecordsOfTable(base);
        if (before < 1) return;
        Check(base.DeleteRec(1) == before - 1, "a delete lowers the count of the table's records by one");
        Check(base.WholeRecordsInFile() == before - 1, "a delete cuts the file after the new last record");
    });
}

// A block of appends raises the count by as many and reads back.
void BlockAppend(TBase& base) {
    Attempt([&] {
        const std::int32_t before = base.FRecCount();
        const std::vector<TBaseRec> recs = {Sample(0), Sample(0), Sample(0)};
        base.AppendRecs(recs);
        Check(base.FRecCount() == before + 3, "a block append raises the count by its records");
        CheckReadBack(base, base.FRecCount(), recs.back());
    });
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsEndFinding(store::FindingKind kind) {
    using store::FindingKind;
    return kind == FindingKind::CountDiffers || kind == FindingKind::NoEndMark ||
           kind == FindingKind::BytesAfterEndMark || kind == FindingKind::CutRecord;
}

// The check reads any bytes. A mend of what it finds mendable leaves the
// count and the end right, keeps every whole record, and changes no byte
// before the end but the count's.
void CheckAndMend(std::string_view bytes, const std::string& path) {
    WriteBytes(bytes, path);
    store::TableCheck before;
    if (store::CheckTable(path, before) != store::CheckStatus::Done) return;
    for (const auto& f : before.findings)
        Check(f.offset >= 0 && f.offset <= before.fileSize, "a finding lies inside the file or at its end");
    if (!before.Mendable()) return;
    {
        TBase base;
        base.SetFileName(path);
        Check(base.Open() == store::stDone, "a table the check finds mendable opens");
        Attempt([&] { base.Mend(); });
        Check(base.Close() == store::stDone, "an open table closes");
    }
    store::TableCheck after;
    Check(store::CheckTable(path, after) == store::CheckStatus::Done, "a mended table is checked");
    Check(std::none_of(after.findings.begin(), after.findings.end(),
                       [](const store::Finding& f) { return IsEndFinding(f.kind); }),
          "a mended table has its count and its end right");
    Check(after.wholeRecords == before.wholeRecords, "a mend keeps every whole record");
    const std::string mended = ReadBytes(path);
    const std::size_t end = before.headerLen + static_cast<std::size_t>(before.wholeRecords) * before.recLen;
    Check(mended.size() == end + 1 && mended[end] == '\x1A', "a mended table ends with the end mark");
    Check(mended.compare(0, 4, bytes.substr(0, 4)) == 0 && mended.compare(8, end - 8, bytes.substr(8, end - 8)) == 0,
          "a mend changes no byte before the end but the count");
}

}  // namespace

// The changes start from a fresh open, so that they meet the header's count
// as it stands and not as a read that ran into the end lowered it.
void RunTableHarness(std::string_view bytes, const std::string& path) {
    WriteBytes(bytes, path);
    TBase base;
    base.SetFileName(path);
    if (base.Open() != store::stDone) {
        CheckAndMend(bytes, path);
        return;
    }
    Attempt([&] { Searches(base); });
    Attempt([&] { SequentialRead(base); });
    Check(base.Close() == store::stDone, "an open table closes");
    Check(base.Open() == store::stDone, "a table that opened once opens again");
    Changes(base);
    BlockAppend(base);
    Check(base.Close() == store::stDone, "an open table closes");
    CheckAndMend(bytes, path);
}

}  // namespace fuzz
