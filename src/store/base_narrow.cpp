// Narrowing the found list: when the criteria only extend those of the
// search that filled it, every record they match is in the list already,
// so testing the list's entries gives what a new read of the table would.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "store/base.h"
#include "store/internal/base_criteria.h"
#include "store/internal/base_impl.h"
#include "store/internal/base_read_hold.h"
#include "store/on_threads.h"

namespace store {

namespace {

// Shorter lists are tested on the calling thread: a test takes a few
// nanoseconds an entry, less than other threads take to start on a busy
// machine.
constexpr std::size_t kNarrowOnThreadsFrom = 1 << 19;
// Testing a list goes from entry to entry, reading the table goes by
// blocks on every core: a long list that holds a large share of the table
// (every record, when the first letter follows an empty search) is
// quicker read again.
constexpr std::size_t kNarrowAnyBelow = 1 << 16;
constexpr std::int64_t kNarrowShare = 8;  // at most one record in this many

// Entries left after earlier narrowing lie apart in memory: each is asked
// for this many entries ahead of its test.
constexpr std::size_t kPrefetchAhead = 16;

bool Extends(const TBaseRec& next, const TBaseRec& last) {
    const auto extends = [](const std::string& n, const std::string& l) { return n.starts_with(l); };
    return extends(next.Tel, last.Tel) && extends(next.FIO, last.FIO) && extends(next.Ul, last.Ul) &&
           extends(next.Dom, last.Dom) && extends(next.Kv, last.Kv);
}

const std::string& FieldOf(const TBaseRec& rec, FieldIndex field) {
    switch (field) {
        case fiTel: return rec.Tel;
        case fiFIO: return rec.FIO;
        case fiUl: return rec.Ul;
        case fiDom: return rec.Dom;
        default: return rec.Kv;
    }
}

// What is left to test of one field: every entry matches the last
// criterion, so only the bytes added after it.
struct AddedBytes {
    std::string_view value;
    std::size_t from;
    std::size_t fieldLen;
    bool pattern;
    FieldIndex field;
};

// The test of a record's field, made on a found entry's field kept
// without the blanks that end it, from byte `from` of the criterion on.
bool KeptFieldMatches(const AddedBytes& added, std::string_view kept) {
    const std::string_view value = added.value;
    const bool pattern = added.pattern;
    if (value.size() > added.fieldLen) return false;
    for (std::size_t i = added.from; i < value.size(); ++i) {
        const char byte = i < kept.size() ? kept[i] : ' ';
        if (value[i] != byte && !(pattern && value[i] == kAnyChar)) return false;
    }
    return true;
}

}  // namespace

bool TBase::Narrow(const TBaseRec& rec, bool telPattern, const Criteria& criteria) {
    if (!lastSearch_ || lastSearch_->telPattern != telPattern || !Extends(rec, lastSearch_->criteria)) return false;
    SeekRec(1);
    RequireSameFile("Поиск", "поиск не выполнен");
    ReadHold hold(*this);
    // An unchanged stamp proves nothing while a change could still leave
    // the times as they are.
    if (file_.Stamp() != lastSearch_->stamp || platform::File::Recent(lastSearch_->stamp)) return false;
    const std::int64_t size = file_.Size();
    const std::int32_t whole = RecordsHeldBy(size);
    const std::size_t count = impl_->found.Count();
    if (count >= kNarrowAnyBelow && static_cast<std::int64_t>(count) * kNarrowShare > whole) return false;

    std::vector<AddedBytes> tests;
    for (const auto& t : criteria.tests) {
        const std::size_t from = FieldOf(lastSearch_->criteria, t.field).size();
        if (t.value.size() > from) tests.push_back({t.value, from, t.fieldLen, t.pattern, t.field});
    }
    std::vector<char> keep(count, 1);
    if (criteria.impossible) {
        std::fill(keep.begin(), keep.end(), 0);
    } else if (!tests.empty()) {
        const auto test = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                if (i + kPrefetchAhead < to) impl_->found.Prefetch(i + kPrefetchAhead);
                bool pass = true;
                for (const AddedBytes& t : tests)
                    if (!(pass = KeptFieldMatches(t, impl_->found.Value(i, t.field)))) break;
                keep[i] = pass;
            }
        };
        const unsigned threads = count >= kNarrowOnThreadsFrom ? ThreadsToUse() : 1u;
        OnThreads(threads, [&](unsigned t) {
            const auto [from, to] = ShareOf(count, t, threads);
            test(from, to);
        });
    }
    NarrowOrder(keep);
    impl_->found.KeepOnly(keep);
    lastSearch_->criteria = rec;
    file_.Seek(size);
    curRec_ = whole + 2;  // as a scan leaves it
    return true;
}

// The list stands in file order after a search; the order it had, if a new
// sort would give it (not one turned round, whose equal keys stand the
// other way), is kept for SortFound with the kept entries renumbered.
void TBase::NarrowOrder(std::span<const char> keep) {
    const bool fromOrder = !impl_->order.empty() && !impl_->orderTurned;
    const SortedOrder& from = fromOrder ? impl_->order : impl_->keptOrder;
    if (from.empty()) {
        impl_->order.clear();
        impl_->keptOrder.clear();
        return;
    }
    std::vector<std::uint32_t> renumbered(keep.size());
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < keep.size(); ++i) {
        renumbered[i] = next;
        next += keep[i] ? 1u : 0u;
    }
    SortRoom room(static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(next, 1) * sizeof(std::uint32_t))));
    if (!room) throw std::bad_alloc();
    std::size_t at = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        const std::uint32_t index = from[i];
        if (!keep[index]) continue;
        std::memcpy(room.get() + at * sizeof(std::uint32_t), &renumbered[index], sizeof(std::uint32_t));
        ++at;
    }
    if (fromOrder) {
        impl_->keptKind = impl_->sortedKind;
        impl_->keptDir = impl_->sortedDir;
    }
    impl_->order.clear();
    impl_->keptOrder = SortedOrder(std::move(room), at);
}

}  // namespace store
