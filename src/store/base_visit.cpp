// A search whose matches go straight to their reader, a block of records
// at a time, instead of into the found list: an export of every record
// then needs the memory of a few blocks, not of the table.
#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <vector>

#include "store/base.h"
#include "store/internal/base_criteria.h"
#include "store/internal/base_impl.h"
#include "store/internal/base_read_hold.h"
#include "store/internal/kept_field.h"
#include "store/on_threads.h"

namespace store {

namespace {

// As the found list keeps a field: without the blanks that end it.
std::string_view KeptField(const char* field, std::size_t len) { return {field, KeptLen(field, len)}; }

// The ends of the blocks handed to the caller in file order, whichever
// slot is done with its block first: a slot waits for its block's turn,
// and the others go on with theirs meanwhile. Each slot waits apart, so
// that a turn wakes only the slot whose it is.
class BlocksInOrder {
public:
    explicit BlocksInOrder(unsigned slots) : turns_(slots) {}

    // Waits for the block's turn and calls done() then; false when the
    // visit ends here: the block came short (the blocks after it lie past
    // the cut), or a block before it did, or a slot failed.
    template <typename Done>
    bool Finish(std::size_t block, bool cut, const Done& done) {
        std::unique_lock lock(m_);
        turns_[block % turns_.size()].wait(lock, [&] { return abandoned_ || block > last_ || next_ == block; });
        if (abandoned_ || block > last_) return false;
        if (cut) last_ = block;
        done();  // one block at a time
        ++next_;
        lock.unlock();
        if (cut)
            WakeAll();
        else
            turns_[next_ % turns_.size()].notify_all();  // the one slot waiting there, but for fewer threads than slots
        return !cut;
    }
    void Abandon() {
        {
            std::lock_guard lock(m_);
            abandoned_ = true;
        }
        WakeAll();
    }

private:
    void WakeAll() {
        for (auto& turn : turns_) turn.notify_all();
    }

    std::mutex m_;
    std::vector<std::condition_variable> turns_;                  // by slot
    std::size_t next_ = 0;                                        // the block whose turn it is
    std::size_t last_ = std::numeric_limits<std::size_t>::max();  // the last block that goes out
    bool abandoned_ = false;
};

}  // namespace

// Reads what Scan reads, the records whose field bytes are all in the
// file, and stops after a block that comes short, as a scan does.
void TBase::VisitMatches(const TBaseRec& rec, bool telPattern, unsigned threads, std::size_t blockRecords,
                         const MatchVisitor& match, const std::function<void(unsigned)>& blockDone) {
    const Criteria criteria = MakeCriteria(rec, telPattern);
    SeekRec(1);  // a closed store fails here
    RequireSameFile("Поиск", "поиск не выполнен");
    ReadHold hold(*this);
    const std::int64_t size = file_.Size();
    const std::int32_t whole = RecordsHeldBy(size);
    const std::size_t recLen = recLen_;
    blockRecords = std::max<std::size_t>(blockRecords, 1);
    const auto total = static_cast<std::size_t>(criteria.impossible ? 0 : std::max(whole, 0));
    const std::size_t blockCount = (total + blockRecords - 1) / blockRecords;
    // Whether the block came short: another program cut the file without the lock.
    const auto matchBlock = [&](std::size_t b, unsigned slot, std::vector<char>& block) {
        const std::size_t from = b * blockRecords;
        const std::size_t wanted = std::min(total, from + blockRecords) - from;
        block.resize(wanted * recLen);
        const std::size_t got =
            file_.ReadAt(ImageOffset(static_cast<std::int64_t>(from) + 1), block.data(), wanted * recLen);
        // The last record of a file without an end mark lacks the byte
        // after its fields, so a block may come one byte short.
        const std::size_t complete = std::min(wanted, (got + 1) / recLen);
        std::array<std::string_view, kFieldCount> fields;
        for (std::size_t k = 0; k < complete; ++k) {
            const char* image = block.data() + k * recLen;
            if (!criteria.Matches(image)) continue;
            for (std::size_t f = 0; f < kFieldCount; ++f)
                fields[f] = KeptField(image + impl_->shape.offset[f], impl_->shape.len[f]);
            match(slot, fields, static_cast<std::int32_t>(from + k + 1));
        }
        return complete < wanted;
    };
    const auto slotsWanted = static_cast<unsigned>(std::clamp<std::size_t>(blockCount, 1, std::max(threads, 1u)));
    BlocksInOrder order(slotsWanted);
    OnThreadsAtOnce(slotsWanted, [&](unsigned slot, unsigned slots) {
        std::vector<char> block;
        try {
            for (std::size_t b = slot; b < blockCount; b += slots) {
                const bool cut = matchBlock(b, slot, block);
                if (!order.Finish(b, cut, [&] { blockDone(slot); })) return;
            }
        } catch (...) {
            order.Abandon();  // the others wait for no block of this thread's
            throw;
        }
    });
    file_.Seek(size);
    curRec_ = whole + 2;  // past the record whose read found the end
}

}  // namespace store
