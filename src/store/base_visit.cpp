// A search whose matches go straight to their reader, a block of records
// at a time, instead of into the found list: an export of every record
// then needs the memory of a few blocks, not of the table.
#include <algorithm>
#include <vector>

#include "store/base.h"
#include "store/internal/base_criteria.h"
#include "store/internal/base_impl.h"
#include "store/internal/base_read_hold.h"
#include "store/on_threads.h"

namespace store {

namespace {

// As the found list keeps a field: without the blanks that end it.
std::string_view KeptField(const char* field, std::size_t len) {
    while (len > 0 && field[len - 1] == ' ') --len;
    return {field, len};
}

}  // namespace

// Reads what Scan reads, the records whose field bytes are all in the
// file, and stops after a block that comes short, as a scan does.
void TBase::VisitMatches(const TBaseRec& rec, bool telPattern, unsigned threads, std::size_t blockRecords,
                         const MatchVisitor& match, const std::function<void(unsigned)>& roundDone) {
    const Criteria criteria = MakeCriteria(rec, telPattern);
    SeekRec(1);  // a closed store fails here
    RequireSameFile("Поиск", "поиск не выполнен");
    ReadHold hold(*this);
    const std::int64_t size = file_.Size();
    const std::int32_t whole = RecordsHeldBy(size);
    const std::size_t recLen = recLen_;
    threads = std::max(threads, 1u);
    blockRecords = std::max<std::size_t>(blockRecords, 1);
    std::vector<std::vector<char>> blocks(threads);
    std::vector<char> cut(threads, 0);  // another program cut the file without the lock
    const auto total = static_cast<std::size_t>(criteria.impossible ? 0 : std::max(whole, 0));
    for (std::size_t first = 0; first < total;) {
        const std::size_t roundEnd = std::min(total, first + blockRecords * threads);
        const auto used = static_cast<unsigned>((roundEnd - first + blockRecords - 1) / blockRecords);
        OnThreads(used, [&](unsigned t) {
            const std::size_t from = first + t * blockRecords;
            const std::size_t wanted = std::min(roundEnd, from + blockRecords) - from;
            std::vector<char>& block = blocks[t];
            block.resize(wanted * recLen);
            const std::size_t got =
                file_.ReadAt(ImageOffset(static_cast<std::int64_t>(from) + 1), block.data(), wanted * recLen);
            // The last record of a file without an end mark lacks the byte
            // after its fields, so a block may come one byte short.
            const std::size_t complete = std::min(wanted, (got + 1) / recLen);
            cut[t] = complete < wanted;
            std::array<std::string_view, kFieldCount> fields;
            for (std::size_t k = 0; k < complete; ++k) {
                const char* image = block.data() + k * recLen;
                if (!criteria.Matches(image)) continue;
                for (std::size_t f = 0; f < kFieldCount; ++f)
                    fields[f] = KeptField(image + impl_->shape.offset[f], impl_->shape.len[f]);
                match(t, fields, static_cast<std::int32_t>(from + k + 1));
            }
        });
        unsigned done = 0;  // a block cut short ends the visit: the blocks after it lie past the cut
        while (done < used && !cut[done]) ++done;
        roundDone(std::min(done + 1, used));
        if (done < used) break;
        first = roundEnd;
    }
    file_.Seek(size);
    curRec_ = whole + 2;  // past the record whose read found the end
}

}  // namespace store
