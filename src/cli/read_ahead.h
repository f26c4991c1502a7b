// The rows of a text table read on a thread of their own, a batch ahead of
// the one that checks and writes them: reading and converting take about
// the same time, and so an import takes about the time of the longer one.
// The rows come in the file's order; a few batches at most are held, each
// of a bounded size.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/text_read.h"

namespace cli {

// A row as read ahead: a TextRow whose cells lie in the bytes of its batch.
// A batch is one run of bytes rather than a string per cell, so that the
// thread that checks the rows reads a few cache lines where the reading
// thread wrote them, not a scattered string each.
struct ReadRow {
    std::size_t line = 0;
    std::size_t columns = 0;
    std::span<const std::string_view> cells;
    RowFault fault = RowFault::None;
    std::size_t faultCell = 0;
    std::size_t faultLine = 0;
};

class ReadAhead {
public:
    explicit ReadAhead(TextReader& reader);
    ~ReadAhead();  // stops the reading, at the latest after the row at hand
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next rows, empty at the end of the input; what the reader threw
    // is thrown here. The rows stay valid until the next call.
    std::span<const ReadRow> Next();

private:
    struct Batch {
        std::vector<ReadRow> rows;
        std::size_t count = 0;
        std::string bytes;                                    // the cells of all the rows, one after the other
        std::vector<std::pair<std::size_t, std::size_t>> at;  // each cell's offset and length in bytes
        std::vector<std::size_t> kept;                        // each row's cells
        std::vector<std::string_view> cells;                  // the same as views, once the batch is whole
    };
    void Read();
    Batch* FreeBatch();
    void Fill(Batch& batch, bool& end);

    TextReader& reader_;
    TextRow row_;  // the row at hand of the reading thread
    std::vector<Batch> batches_;
    Batch* given_ = nullptr;  // the rows handed out last
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch*> full_;
    std::vector<Batch*> free_;
    bool done_ = false;  // the reader reached the end, or threw
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace cli
