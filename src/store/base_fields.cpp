// Reading fields without making whole entries: one field of every record
// to the end of the table, in large blocks, as a registration of millions
// of records needs; and the fields of a found entry where the list keeps
// them, as the grid takes a million of them.
#include <algorithm>
#include <atomic>
#include <vector>

#include "store/base.h"
#include "store/internal/base_impl.h"
#include "store/internal/base_read_hold.h"
#include "store/on_threads.h"

namespace store {

namespace {
constexpr std::size_t kFieldBlock = 1024 * 1024;
}  // namespace

// Ends as a run of ReadNext calls to the end ends: after the last record
// the header counts, or, in a file that holds fewer, after its last whole
// record with the count lowered to it. One read under the read lock, visits
// included, so that it sees the table as one state.
void TBase::ReadFieldToEnd(FieldIndex field, const FieldVisitor& visit) {
    ForgetReadAhead();
    RequireOpenFile();
    ReadHold hold(*this);
    ReadFieldInOrder(field, visit);
}

unsigned TBase::ReadFieldToEndInRuns(FieldIndex field, const std::function<void(unsigned runs)>& begin,
                                     const RunFieldVisitor& visit,
                                     const std::function<void(std::int64_t records)>& progress) {
    ForgetReadAhead();
    RequireOpenFile();
    ReadHold hold(*this);
    // The records to read are those the header counts from here, as far as
    // the file holds them whole: the later ones would only end the read.
    const std::int64_t counted = std::max<std::int64_t>(0, std::int64_t{recCount_} - curRec_ + 1);
    const std::int64_t held = std::max<std::int64_t>(0, (file_.Size() - RecordOffset(curRec_)) / recLen_);
    const std::int64_t records = std::min(counted, held);
    const unsigned threads = records >= kReadOnThreadsFrom ? ThreadsToUse() : 1u;
    begin(threads);
    if (threads == 1) {
        std::int64_t read = 0;
        ReadFieldInOrder(field, [&](std::string_view value) {
            visit(0, value);
            if (progress) progress(++read);
        });
        return 1;
    }
    const std::int32_t from = curRec_;
    const unsigned counting = ReadFieldInParallel(field, records, threads, visit, progress);
    if (curRec_ - from < counted) recCount_ = curRec_ - 1;  // a file shorter than its header says
    file_.Seek(ImageOffset(curRec_));
    return counting;
}

void TBase::ReadFieldInOrder(FieldIndex field, const FieldVisitor& visit) {
    const std::size_t recLen = recLen_;
    const std::size_t perBlock = std::max<std::size_t>(1, kFieldBlock / recLen);
    const std::size_t at = 1u + impl_->shape.offset[field];  // the flag comes first
    const std::size_t len = impl_->shape.len[field];
    std::vector<char> block(perBlock * recLen);
    while (curRec_ <= recCount_) {
        const std::size_t want =
            std::min<std::size_t>(perBlock, static_cast<std::size_t>(recCount_ - curRec_) + 1) * recLen;
        file_.Seek(RecordOffset(curRec_));
        const std::size_t got = file_.Read(block.data(), want);
        const std::size_t whole = got / recLen;
        for (std::size_t i = 0; i < whole; ++i) visit(std::string_view(block.data() + i * recLen + at, len));
        curRec_ += static_cast<std::int32_t>(whole);
        if (got < want) {  // a file shorter than its header says
            recCount_ = curRec_ - 1;
            break;
        }
    }
    file_.Seek(ImageOffset(curRec_));
}

// Each thread reads its own run of records in blocks of its own; the
// calling thread, which reads the first run, tells the progress of all of
// them. Moves FCurRec past the records the read counts.
unsigned TBase::ReadFieldInParallel(FieldIndex field, std::int64_t records, unsigned threads,
                                    const RunFieldVisitor& visit, const std::function<void(std::int64_t)>& progress) {
    struct Run {
        std::size_t read = 0;
        bool cut = false;  // another program cut the file without the lock
    };
    const std::size_t recLen = recLen_;
    const std::size_t perBlock = std::max<std::size_t>(1, kFieldBlock / recLen);
    const std::size_t at = 1u + impl_->shape.offset[field];
    const std::size_t len = impl_->shape.len[field];
    const std::int64_t first = curRec_;
    std::vector<Run> runs(threads);
    std::atomic<std::int64_t> readByAll{0};
    OnThreads(threads, [&](unsigned t) {
        const auto [from, to] = ShareOf(static_cast<std::size_t>(records), t, threads);
        std::vector<char> block(std::min(perBlock, to - from) * recLen);
        Run run;
        for (std::size_t rec = from; rec < to && !run.cut;) {
            const std::size_t wanted = std::min(to - rec, perBlock);
            const std::size_t got =
                file_.ReadAt(RecordOffset(first + static_cast<std::int64_t>(rec)), block.data(), wanted * recLen);
            const std::size_t whole = std::min(wanted, got / recLen);
            for (std::size_t i = 0; i < whole; ++i) visit(t, std::string_view(block.data() + i * recLen + at, len));
            rec += whole;
            run.read += whole;
            run.cut = whole < wanted;
            const std::int64_t all =
                readByAll.fetch_add(static_cast<std::int64_t>(whole)) + static_cast<std::int64_t>(whole);
            if (t == 0 && progress) progress(all);
        }
        runs[t] = run;
    });
    std::int64_t counted = 0;
    unsigned counting = 0;
    while (counting < threads) {
        const Run& run = runs[counting++];
        counted += static_cast<std::int64_t>(run.read);
        if (run.cut) break;
    }
    curRec_ += static_cast<std::int32_t>(counted);
    if (progress) progress(counted);
    return counting;
}

std::int32_t TBase::FoundCount() const { return static_cast<std::int32_t>(impl_->found.Count()); }

std::uint16_t TBase::FoundFieldLen(FieldIndex field) const { return impl_->found.FieldLen(field); }

std::size_t TBase::FoundIndex(std::int32_t i) const {
    return impl_->order.empty() ? static_cast<std::size_t>(i - 1) : impl_->order[static_cast<std::size_t>(i - 1)];
}

void TBase::GetFoundFields(std::int32_t i, std::array<std::string_view, kFieldCount>& fields) const {
    if (i < 1 || i > FoundCount()) {
        fields.fill({});
        return;
    }
    impl_->found.Values(FoundIndex(i), fields);
}

std::int32_t TBase::GetFoundRecNo(std::int32_t i) const {
    return i < 1 || i > FoundCount() ? 0 : impl_->found.RecNo(FoundIndex(i));
}

// Called for entries in turn, some way ahead of use: the place of an entry
// further on is asked for now, so that its bytes can be asked for when
// that entry's turn comes.
void TBase::PrefetchFound(std::int32_t i) const {
    constexpr std::int32_t kPlaceAhead = 16;
    if (i >= 1 && i <= FoundCount() - kPlaceAhead) impl_->found.PrefetchPlace(FoundIndex(i + kPlaceAhead));
    if (i >= 1 && i <= FoundCount()) impl_->found.Prefetch(FoundIndex(i));
}

}  // namespace store
