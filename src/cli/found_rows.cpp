#include "cli/found_rows.h"

#include <algorithm>
#include <vector>

#include "store/on_threads.h"

namespace cli {

namespace {

constexpr std::int32_t kBlockRows = 8192;
constexpr std::int32_t kPrefetchAhead = 16;
constexpr unsigned kMostThreads = 16;  // past these the output, not the formatting, sets the pace

void Write(std::ostream& out, std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void WriteFoundRows(const store::TBase& table, std::int32_t count, std::ostream& out, const FoundRowFormat& format) {
    const unsigned threads = count >= 4 * kBlockRows ? std::min(store::ThreadsToUse(), kMostThreads) : 1u;
    std::vector<RowBlock> blocks(threads);
    const std::int32_t roundRows = kBlockRows * static_cast<std::int32_t>(threads);
    for (std::int32_t first = 1; first <= count; first += std::min(roundRows, count - first + 1)) {
        store::OnThreads(threads, [&](unsigned t) {
            // Filled where only this thread writes: the strings of `blocks`
            // lie side by side, and a length updated on every row by two
            // threads in one cache line would cost more than the rows.
            RowBlock block;
            std::swap(block, blocks[t]);
            block.Clear();
            const std::int32_t from = first + static_cast<std::int32_t>(t) * kBlockRows;
            const std::int32_t to = std::min(count, from + kBlockRows - 1);
            std::array<std::string_view, store::kFieldCount> fields;
            for (std::int32_t i = from; i <= to; ++i) {
                table.PrefetchFound(i + kPrefetchAhead);  // a sorted list is read in no order memory can guess
                table.GetFoundFields(i, fields);
                format(fields, table.GetFoundRecNo(i), block);
            }
            std::swap(block, blocks[t]);
        });
        for (const RowBlock& block : blocks) Write(out, block.Bytes());
    }
}

void WriteMatchingRows(store::TBase& table, const store::TBaseRec& criteria, bool telPattern, std::ostream& out,
                       const FoundRowFormat& format, std::string_view head) {
    // Each thread's rows apart from the others': a length updated on every
    // row by two threads in one cache line would cost more than the rows.
    struct alignas(64) Rows {
        RowBlock bytes;
    };
    const unsigned threads = std::min(store::ThreadsToUse(), kMostThreads);
    std::vector<Rows> rows(threads);
    rows[0].bytes.Append(head);  // out with the first block's rows
    bool headOut = false;
    table.VisitMatches(
        criteria, telPattern, threads, kBlockRows,
        [&](unsigned slot, const std::array<std::string_view, store::kFieldCount>& fields, std::int32_t recNo) {
            format(fields, recNo, rows[slot].bytes);
        },
        [&](unsigned slot) {
            Write(out, rows[slot].bytes.Bytes());
            rows[slot].bytes.Clear();
            headOut = true;
        });
    if (!headOut) Write(out, head);
}

}  // namespace cli
