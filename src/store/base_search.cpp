// The searches: a scan of the whole file in large blocks, testing each
// record's fields in place and keeping the matching ones in the found list.
#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "store/base.h"
#include "store/base_read_hold.h"
#include "store/on_threads.h"

namespace store {

namespace {

constexpr std::size_t kScanBlock = 1 << 20;
constexpr char kAnyChar = '?';

}  // namespace

// The non-empty criteria, in the order Tel, FIO, Ul, Dom, Kv, each with
// where its field lies in the record image.
struct TBase::Criteria {
    struct Test {
        std::string value;
        std::size_t offset;
        std::size_t fieldLen;
        bool pattern;  // '?' matches any byte
    };
    std::vector<Test> tests;
    bool impossible = false;  // a criterion longer than its field: nothing can match

    bool Matches(const char* image) const {
        for (const Test& t : tests) {
            const char* field = image + t.offset;
            // Most records differ in the first byte: that test needs no call.
            const bool pass = t.pattern
                                  ? MatchTelPattern(t.value, field, t.fieldLen)
                                  : field[0] == t.value[0] && std::memcmp(field, t.value.data(), t.value.size()) == 0;
            if (!pass) return false;
        }
        return true;
    }
};

bool MatchTelPattern(std::string_view pattern, const char* tel, std::size_t telLen) {
    if (pattern.size() > telLen) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != kAnyChar && pattern[i] != tel[i]) return false;
    return true;
}

TBase::Criteria TBase::MakeCriteria(const TBaseRec& rec, bool telPattern) const {
    Criteria c;
    const auto add = [&](const std::string& value, TFieldIndex field, bool pattern) {
        if (value.empty()) return;
        if (value.size() > shape_.len[field]) c.impossible = true;
        c.tests.push_back({value, shape_.offset[field], shape_.len[field], pattern});
    };
    add(rec.Tel, fiTel, telPattern);
    add(rec.FIO, fiFIO, false);
    add(rec.Ul, fiUl, false);
    add(rec.Dom, fiDom, false);
    add(rec.Kv, fiKv, false);
    return c;
}

std::int32_t TBase::Find(const TBaseRec& rec) { return Scan(MakeCriteria(rec, false)); }

std::int32_t TBase::FindExt(const TBaseRec& rec) { return Scan(MakeCriteria(rec, true)); }

std::int32_t TBase::Count(const TBaseRec& rec) { return CountMatches(MakeCriteria(rec, false)); }

std::int32_t TBase::CountExt(const TBaseRec& rec) { return CountMatches(MakeCriteria(rec, true)); }

// Reads every record whose field bytes are all in the file, whatever the
// header's count says, and leaves the file at its end. The whole scan, from
// measuring the file on, is one read under the read lock, so it sees the
// table as one state (base_steady.cpp).
//
// The file is read in blocks straight into the found list's free room, and
// each matching image is moved down to the end of the entries: a search
// that matches everything copies its bytes once from the kernel and once
// more within the cache, never through a second buffer. The list is sized
// from the file before the scan (untouched room costs address space only),
// so it never moves while a block lies in it.
std::int32_t TBase::Scan(const Criteria& criteria) {
    ClearFoundList();
    foundMade_ = true;
    SeekRec(1);  // a closed store fails here, with the list already empty
    RequireSameFile("Поиск", "поиск не выполнен");
    foundShape_ = shape_;

    ReadHold hold(*this);
    const std::int64_t size = file_.Size();
    const std::int32_t whole = RecordsHeldBy(size);
    if (!criteria.impossible && whole > 0) {
        const unsigned threads = whole >= kReadOnThreadsFrom ? ThreadsToUse() : 1u;
        if (threads > 1)
            ScanInParallel(criteria, whole, threads);
        else
            ScanInOrder(criteria, whole);
    }
    file_.Seek(size);
    curRec_ = whole + 2;  // past the record whose read found the end
    return FoundCount();
}

void TBase::ScanInOrder(const Criteria& criteria, std::int32_t whole) {
    const std::size_t recLen = recLen_;
    const std::size_t entryLen = foundShape_.fieldsLen;
    const std::size_t blockRecords = std::max<std::size_t>(kScanBlock / recLen, 1);
    foundFields_.Reserve(static_cast<std::size_t>(whole) * entryLen + blockRecords * recLen);
    foundRecNo_.reserve(static_cast<std::size_t>(whole));
    std::int32_t recNo = 1;
    for (std::int64_t remaining = whole; remaining > 0;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(remaining, blockRecords));
        char* const block = foundFields_.Data() + foundFields_.Size();
        // The last record of a file without an end mark lacks the byte
        // after its fields, so a block may come one byte short.
        const std::size_t got = file_.Read(block, wanted * recLen);
        const std::size_t complete = std::min(wanted, (got + 1) / recLen);
        char* entry = block;  // where the next match goes; never past its image
        for (std::size_t k = 0; k < complete; ++k) {
            const char* image = block + k * recLen;
            if (!criteria.Matches(image)) continue;
            std::memmove(entry, image, entryLen);
            entry += entryLen;
            foundRecNo_.push_back(recNo + static_cast<std::int32_t>(k));
        }
        foundFields_.Extend(static_cast<std::size_t>(entry - block));  // within the room reserved
        recNo += static_cast<std::int32_t>(complete);
        remaining -= static_cast<std::int64_t>(complete);
        if (complete < wanted) break;  // another program cut the file without the lock
    }
}

// Each thread reads its own run of records, in blocks of its own, and puts
// its matches in the found list where the run's entries would stand if all
// of them matched; the runs are then moved together in order. A search that
// matches everything moves nothing, and the list's fresh pages are first
// touched by the threads that fill them, so that the system clears them on
// every core at once. The read lock held over the whole scan keeps it one
// state of the table, as for one thread.
void TBase::ScanInParallel(const Criteria& criteria, std::int32_t whole, unsigned threads) {
    struct Run {
        std::size_t first = 0;
        std::size_t matched = 0;
        bool cut = false;  // another program cut the file without the lock
    };
    const std::size_t recLen = recLen_;
    const std::size_t entryLen = foundShape_.fieldsLen;
    const std::size_t blockRecords = std::max<std::size_t>(kScanBlock / recLen, 1);
    foundFields_.Reserve(static_cast<std::size_t>(whole) * entryLen);
    foundRecNo_.resize(static_cast<std::size_t>(whole));
    char* const fields = foundFields_.Data();
    std::int32_t* const recNos = foundRecNo_.data();
    std::vector<Run> runs(threads);
    try {
        OnThreads(threads, [&](unsigned t) {
            Run run;
            std::size_t to = 0;
            std::tie(run.first, to) = ShareOf(static_cast<std::size_t>(whole), t, threads);
            std::vector<char> block(std::min(blockRecords, to - run.first) * recLen);
            for (std::size_t at = run.first; at < to && !run.cut;) {
                const std::size_t wanted = std::min(to - at, blockRecords);
                const std::size_t got =
                    file_.ReadAt(ImageOffset(static_cast<std::int64_t>(at) + 1), block.data(), wanted * recLen);
                const std::size_t complete = std::min(wanted, (got + 1) / recLen);
                for (std::size_t k = 0; k < complete; ++k) {
                    const char* image = block.data() + k * recLen;
                    if (!criteria.Matches(image)) continue;
                    const std::size_t slot = run.first + run.matched++;
                    std::memcpy(fields + slot * entryLen, image, entryLen);
                    recNos[slot] = static_cast<std::int32_t>(at + k + 1);
                }
                at += complete;
                run.cut = complete < wanted;
            }
            runs[t] = run;
        });
    } catch (...) {
        ClearFoundList();
        throw;
    }
    std::size_t total = 0;
    for (const Run& run : runs) {
        if (run.first != total) {
            std::memmove(fields + total * entryLen, fields + run.first * entryLen, run.matched * entryLen);
            std::memmove(recNos + total, recNos + run.first, run.matched * sizeof *recNos);
        }
        total += run.matched;
        if (run.cut) break;
    }
    foundFields_.Extend(total * entryLen);  // within the room reserved
    foundRecNo_.resize(total);
}

// Counts as Scan finds, under the read lock, from a block that is read and
// tested in place. Empty criteria match every record the file holds whole,
// which its length tells without a read.
std::int32_t TBase::CountMatches(const Criteria& criteria) {
    SeekRec(1);
    RequireSameFile("Поиск", "поиск не выполнен");
    ReadHold hold(*this);
    const std::int64_t size = file_.Size();
    const std::size_t recLen = recLen_;
    const std::int32_t whole = RecordsHeldBy(size);
    std::int32_t count = 0;
    if (criteria.impossible || whole == 0) {
    } else if (criteria.tests.empty()) {
        count = whole;
    } else {
        const std::size_t blockRecords = std::max<std::size_t>(kScanBlock / recLen, 1);
        std::vector<char> block(blockRecords * recLen);
        for (std::int64_t remaining = whole; remaining > 0;) {
            const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(remaining, blockRecords));
            const std::size_t got = file_.Read(block.data(), wanted * recLen);
            const std::size_t complete = std::min(wanted, (got + 1) / recLen);
            for (std::size_t k = 0; k < complete; ++k) count += criteria.Matches(block.data() + k * recLen);
            remaining -= static_cast<std::int64_t>(complete);
            if (complete < wanted) break;  // another program cut the file without the lock
        }
    }
    file_.Seek(size);
    curRec_ = whole + 2;
    return count;
}

void TBase::ClearFoundList() {
    foundFields_.Clear();
    foundRecNo_.clear();
    order_.clear();
}

void TBase::AddFound(const char* fields, std::int32_t recNo) {
    std::memcpy(foundFields_.Extend(foundShape_.fieldsLen), fields, foundShape_.fieldsLen);
    foundRecNo_.push_back(recNo);
}

const char* TBase::FoundFields(std::size_t index) const { return foundFields_.Data() + index * foundShape_.fieldsLen; }

void TBase::GetFound(std::int32_t i, TBaseRec& rec) const {
    if (i < 1 || i > FoundCount()) {
        rec = TBaseRec{};
        return;
    }
    const std::size_t index =
        order_.empty() ? static_cast<std::size_t>(i - 1) : order_[static_cast<std::size_t>(i - 1)];
    foundShape_.ToRec(FoundFields(index), rec);
    rec.RecNo = foundRecNo_[index];
}

}  // namespace store
