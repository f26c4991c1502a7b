// The searches: a scan of the whole file in large blocks, testing each
// record's fields in place and keeping the matching ones in the found list.
#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "store/base.h"
#include "store/internal/base_criteria.h"
#include "store/internal/base_impl.h"
#include "store/internal/base_read_hold.h"
#include "store/on_threads.h"

namespace store {

namespace {

constexpr std::size_t kScanBlock = 1 << 20;
constexpr std::size_t kRunBlock = 1 << 18;  // each thread's: its reads, not their size, are few

}  // namespace

bool MatchTelPattern(std::string_view pattern, const char* tel, std::size_t telLen) {
    if (pattern.size() > telLen) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != kAnyChar && pattern[i] != tel[i]) return false;
    return true;
}

TBase::Criteria TBase::MakeCriteria(const TBaseRec& rec, bool telPattern) const {
    Criteria c;
    const auto add = [&](const std::string& value, FieldIndex field, bool pattern) {
        if (value.empty()) return;
        if (value.size() > impl_->shape.len[field]) c.impossible = true;
        c.tests.push_back({value, impl_->shape.offset[field], impl_->shape.len[field], pattern, field});
    };
    add(rec.Tel, fiTel, telPattern);
    add(rec.FIO, fiFIO, false);
    add(rec.Ul, fiUl, false);
    add(rec.Dom, fiDom, false);
    add(rec.Kv, fiKv, false);
    return c;
}

std::int32_t TBase::Find(const TBaseRec& rec) { return Search(rec, false); }

std::int32_t TBase::FindExt(const TBaseRec& rec) { return Search(rec, true); }

std::int32_t TBase::Search(const TBaseRec& rec, bool telPattern) {
    lastNarrowed_ = false;
    const Criteria criteria = MakeCriteria(rec, telPattern);
    if (Narrow(rec, telPattern, criteria)) {
        lastNarrowed_ = true;
        return FoundCount();
    }
    platform::FileStamp stamp;
    Scan(criteria, stamp);
    lastSearch_ = SearchBasis{rec, telPattern, stamp};
    return FoundCount();
}

std::int32_t TBase::Count(const TBaseRec& rec) { return CountMatches(MakeCriteria(rec, false)); }

std::int32_t TBase::CountExt(const TBaseRec& rec) { return CountMatches(MakeCriteria(rec, true)); }

// Reads every record whose field bytes are all in the file, whatever the
// header's count says, and leaves the file at its end. The whole scan, from
// measuring the file on, is one read under the read lock, so it sees the
// table as one state (base_steady.cpp).
std::int32_t TBase::Scan(const Criteria& criteria, platform::FileStamp& stamp) {
    ClearFoundList();
    impl_->foundMade = true;
    SeekRec(1);  // a closed store fails here, with the list already empty
    RequireSameFile("Поиск", "поиск не выполнен");
    StartFoundList();

    ReadHold hold(*this);
    stamp = file_.Stamp();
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

// The list is sized from the file before the scan (untouched room costs
// address space only), so that it never moves while it is filled.
void TBase::ScanInOrder(const Criteria& criteria, std::int32_t whole) {
    const std::size_t recLen = recLen_;
    const std::size_t blockRecords = std::max<std::size_t>(kScanBlock / recLen, 1);
    std::vector<char> block(std::min(blockRecords, static_cast<std::size_t>(whole)) * recLen);
    impl_->found.ReserveRuns(static_cast<std::size_t>(whole), 1);
    FoundList::RunCursor run = impl_->found.RunFrom(0);
    std::int32_t recNo = 1;
    for (std::int64_t remaining = whole; remaining > 0;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(remaining, blockRecords));
        // The last record of a file without an end mark lacks the byte
        // after its fields, so a block may come one byte short.
        const std::size_t got = file_.Read(block.data(), wanted * recLen);
        const std::size_t complete = std::min(wanted, (got + 1) / recLen);
        for (std::size_t k = 0; k < complete; ++k) {
            const char* image = block.data() + k * recLen;
            if (criteria.Matches(image)) impl_->found.AddInRun(run, image, recNo + static_cast<std::int32_t>(k));
        }
        recNo += static_cast<std::int32_t>(complete);
        remaining -= static_cast<std::int64_t>(complete);
        if (complete < wanted) break;  // another program cut the file without the lock
    }
    impl_->found.JoinRuns({&run, 1});
}

// Each thread reads its own run of records, in blocks of its own, and puts
// its matches in the found list from the slot where the run's entries
// would stand if all of them matched, their bytes in chunks of the list's
// room it takes as it fills them; the runs are then joined in order. The list's
// fresh pages are first touched by the threads that fill them, so that the
// system clears them on every core at once. The read lock held over the
// whole scan keeps it one state of the table, as for one thread.
void TBase::ScanInParallel(const Criteria& criteria, std::int32_t whole, unsigned threads) {
    const std::size_t recLen = recLen_;
    const std::size_t blockRecords = std::max<std::size_t>(kRunBlock / recLen, 1);
    impl_->found.ReserveRuns(static_cast<std::size_t>(whole), threads);
    std::vector<FoundList::RunCursor> runs(threads);
    std::vector<char> cut(threads, 0);  // another program cut the file without the lock
    try {
        OnThreads(threads, [&](unsigned t) {
            const auto [first, to] = ShareOf(static_cast<std::size_t>(whole), t, threads);
            FoundList::RunCursor run = impl_->found.RunFrom(first);
            std::vector<char> block(std::min(blockRecords, to - first) * recLen);
            for (std::size_t at = first; at < to && !cut[t];) {
                const std::size_t wanted = std::min(to - at, blockRecords);
                const std::size_t got =
                    file_.ReadAt(ImageOffset(static_cast<std::int64_t>(at) + 1), block.data(), wanted * recLen);
                const std::size_t complete = std::min(wanted, (got + 1) / recLen);
                for (std::size_t k = 0; k < complete; ++k) {
                    const char* image = block.data() + k * recLen;
                    if (criteria.Matches(image))
                        impl_->found.AddInRun(run, image, static_cast<std::int32_t>(at + k + 1));
                }
                at += complete;
                cut[t] = complete < wanted;
            }
            runs[t] = run;
        });
    } catch (...) {
        ClearFoundList();
        throw;
    }
    // A run cut short ends the list: the runs after it lie past the cut.
    std::size_t counting = 0;
    while (counting < threads && !cut[counting]) ++counting;
    impl_->found.JoinRuns({runs.data(), std::min<std::size_t>(counting + 1, threads)});
}

// Counts as Scan finds, under the read lock, from blocks that are read and
// tested in place; a long table on several threads, each counting a run of
// records as ScanInParallel finds them. Empty criteria match every record
// the file holds whole, which its length tells without a read.
std::int32_t TBase::CountMatches(const Criteria& criteria) {
    SeekRec(1);
    RequireSameFile("Поиск", "поиск не выполнен");
    ReadHold hold(*this);
    const std::int64_t size = file_.Size();
    const std::size_t recLen = recLen_;
    const std::int32_t whole = RecordsHeldBy(size);
    std::int64_t count = 0;
    if (criteria.impossible || whole == 0) {
    } else if (criteria.tests.empty()) {
        count = whole;
    } else {
        const unsigned threads = whole >= kReadOnThreadsFrom ? ThreadsToUse() : 1u;
        const std::size_t blockRecords = std::max<std::size_t>((threads > 1 ? kRunBlock : kScanBlock) / recLen, 1);
        std::vector<std::int64_t> counts(threads, 0);
        std::vector<char> cut(threads, 0);  // another program cut the file without the lock
        OnThreads(threads, [&](unsigned t) {
            const auto [first, to] = ShareOf(static_cast<std::size_t>(whole), t, threads);
            std::vector<char> block(std::min(blockRecords, to - first) * recLen);
            std::int64_t matched = 0;
            for (std::size_t at = first; at < to && !cut[t];) {
                const std::size_t wanted = std::min(to - at, blockRecords);
                // The last record of a file without an end mark lacks the
                // byte after its fields, so a block may come one byte short.
                const std::size_t got =
                    file_.ReadAt(ImageOffset(static_cast<std::int64_t>(at) + 1), block.data(), wanted * recLen);
                const std::size_t complete = std::min(wanted, (got + 1) / recLen);
                for (std::size_t k = 0; k < complete; ++k) matched += criteria.Matches(block.data() + k * recLen);
                at += complete;
                cut[t] = complete < wanted;
            }
            counts[t] = matched;
        });
        // A run cut short ends the count: the runs after it lie past the cut.
        for (unsigned t = 0; t < threads; ++t) {
            count += counts[t];
            if (cut[t]) break;
        }
    }
    file_.Seek(size);
    curRec_ = whole + 2;
    return static_cast<std::int32_t>(count);
}

void TBase::ClearFoundList() {
    impl_->found.Clear();
    impl_->order.clear();
    impl_->keptOrder.clear();
    ForgetLastSearch();
}

void TBase::StartFoundList() { impl_->found.Start(impl_->shape.len, impl_->shape.offset); }

void TBase::GetFound(std::int32_t i, TBaseRec& rec) const {
    if (i < 1 || i > FoundCount()) {
        rec = TBaseRec{};
        return;
    }
    const std::size_t index = FoundIndex(i);
    impl_->found.Field(index, fiTel, rec.Tel);
    impl_->found.Field(index, fiFIO, rec.FIO);
    impl_->found.Field(index, fiUl, rec.Ul);
    impl_->found.Field(index, fiDom, rec.Dom);
    impl_->found.Field(index, fiKv, rec.Kv);
    rec.RecNo = impl_->found.RecNo(index);
}

}  // namespace store
