#include "cli/found_rows.h"

#include <algorithm>
#include <vector>

#include "store/on_threads.h"

namespace cli {

namespace {

constexpr std::int32_t kBlockRows = 8192;
constexpr std::int32_t kPrefetchAhead = 16;
constexpr unsigned kMostThreads = 16;  // past these the output, not the formatting, sets the pace

}  // namespace

void WriteFoundRows(const store::TBase& table, std::int32_t count, std::ostream& out, const FoundRowFormat& format) {
    const unsigned threads = count >= 4 * kBlockRows ? std::min(store::ThreadsToUse(), kMostThreads) : 1u;
    std::vector<std::string> blocks(threads);
    const std::int32_t roundRows = kBlockRows * static_cast<std::int32_t>(threads);
    for (std::int32_t first = 1; first <= count; first += std::min(roundRows, count - first + 1)) {
        store::OnThreads(threads, [&](unsigned t) {
            // Filled where only this thread writes: the strings of `blocks`
            // lie side by side, and a length updated on every row by two
            // threads in one cache line would cost more than the rows.
            std::string block;
            block.swap(blocks[t]);
            block.clear();
            const std::int32_t from = first + static_cast<std::int32_t>(t) * kBlockRows;
            const std::int32_t to = std::min(count, from + kBlockRows - 1);
            std::array<std::string_view, store::kFieldCount> fields;
            for (std::int32_t i = from; i <= to; ++i) {
                table.PrefetchFound(i + kPrefetchAhead);  // a sorted list is read in no order memory can guess
                table.GetFoundFields(i, fields);
                format(fields, table.GetFoundRecNo(i), block);
            }
            block.swap(blocks[t]);
        });
        for (const std::string& block : blocks) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

void WriteMatchingRows(store::TBase& table, const store::TBaseRec& criteria, bool telPattern, std::ostream& out,
                       const FoundRowFormat& format, std::string_view head) {
    // Each thread's rows apart from the others': a length updated on every
    // row by two threads in one cache line would cost more than the rows.
    struct alignas(64) Rows {
        std::string bytes;
    };
    const unsigned threads = std::min(store::ThreadsToUse(), kMostThreads);
    std::vector<Rows> rows(threads);
    rows[0].bytes = head;  // out with the first round's rows
    bool headOut = false;
    table.VisitMatches(
        criteria, telPattern, threads, kBlockRows,
        [&](unsigned t, const std::array<std::string_view, store::kFieldCount>& fields, std::int32_t recNo) {
            format(fields, recNo, rows[t].bytes);
        },
        [&](unsigned blocks) {
            for (unsigned t = 0; t < blocks; ++t)
                out.write(rows[t].bytes.data(), static_cast<std::streamsize>(rows[t].bytes.size()));
            for (Rows& r : rows) r.bytes.clear();
            headOut = true;
        });
    if (!headOut) out.write(head.data(), static_cast<std::streamsize>(head.size()));
}

}  // namespace cli
