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
#include <thread>
#include <vector>

#include "cli/text_read.h"

namespace cli {

class ReadAhead {
public:
    explicit ReadAhead(TextReader& reader);
    ~ReadAhead();  // stops the reading, at the latest after the row at hand
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next rows, empty at the end of the input; what the reader threw
    // is thrown here. The rows stay valid until the next call.
    std::span<const TextRow> Next();

private:
    struct Batch {
        std::vector<TextRow> rows;
        std::size_t count = 0;
    };
    void Read();
    Batch* FreeBatch();

    TextReader& reader_;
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
