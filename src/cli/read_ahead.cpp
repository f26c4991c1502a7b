#include "cli/read_ahead.h"

namespace cli {

namespace {

constexpr std::size_t kBatchRows = 8192;
constexpr std::size_t kBatches = 3;  // one being read, one being checked, one waiting
// A batch ends early once its values take this much: a file of long values
// takes no more memory than one of short ones.
constexpr std::size_t kBatchBytes = 1 << 20;
// A value's room is given back past this, so that the rooms of the long
// values a batch once held do not add up over the batches.
constexpr std::size_t kKeptRoom = 256;

// Reads into a row, first giving back what its long values took.
bool ReadRow(TextReader& reader, TextRow& row, std::size_t& bytes) {
    for (std::string& cell : row.cells)
        if (cell.capacity() > kKeptRoom) std::string().swap(cell);
    if (!reader.Next(row)) return false;
    for (const std::string& cell : row.cells) bytes += cell.size();
    return true;
}

}  // namespace

ReadAhead::ReadAhead(TextReader& reader) : reader_(reader), batches_(kBatches) {
    for (Batch& batch : batches_) {
        batch.rows.resize(kBatchRows);
        free_.push_back(&batch);
    }
    thread_ = std::thread([this] { Read(); });
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// A batch to fill, or none once the reading is to stop.
ReadAhead::Batch* ReadAhead::FreeBatch() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stop_ || !free_.empty(); });
    if (stop_) return nullptr;
    Batch* batch = free_.back();
    free_.pop_back();
    return batch;
}

void ReadAhead::Read() {
    try {
        for (;;) {
            Batch* batch = FreeBatch();
            if (!batch) return;
            batch->count = 0;
            std::size_t bytes = 0;
            bool end = false;
            while (!end && batch->count < kBatchRows && bytes < kBatchBytes) {
                end = !ReadRow(reader_, batch->rows[batch->count], bytes);
                if (!end) ++batch->count;
            }
            {
                const std::lock_guard lock(mutex_);
                full_.push_back(batch);
                done_ = end;
            }
            changed_.notify_all();
            if (end) return;
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            error_ = std::current_exception();
            done_ = true;
        }
        changed_.notify_all();
    }
}

std::span<const TextRow> ReadAhead::Next() {
    std::unique_lock lock(mutex_);
    if (given_) {
        free_.push_back(given_);
        given_ = nullptr;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return done_ || !full_.empty(); });
    if (full_.empty()) {
        if (error_) std::rethrow_exception(error_);
        return {};
    }
    given_ = full_.front();
    full_.pop_front();
    return {given_->rows.data(), given_->count};
}

}  // namespace cli
