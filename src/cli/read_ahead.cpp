#include "cli/read_ahead.h"

namespace cli {

namespace {

constexpr std::size_t kBatchRows = 8192;
constexpr std::size_t kBatches = 3;  // one being read, one being checked, one waiting
// A batch ends early once its values take this much: a file of long values
// takes no more memory than one of short ones.
constexpr std::size_t kBatchBytes = 1 << 20;

}  // namespace

ReadAhead::ReadAhead(TextReader& reader) : reader_(reader), batches_(kBatches) {
    for (Batch& batch : batches_) {
        batch.rows.resize(kBatchRows);
        batch.bytes.reserve(kBatchBytes);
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

// Rows into the batch up to its bounds; the cells' views are made once no
// more bytes come, as the bytes may move while they grow.
void ReadAhead::Fill(Batch& batch, bool& end) {
    batch.count = 0;
    batch.bytes.clear();
    batch.at.clear();
    batch.kept.clear();
    while (!end && batch.count < kBatchRows && batch.bytes.size() < kBatchBytes) {
        end = !reader_.Next(row_);
        if (end) break;
        ReadRow& row = batch.rows[batch.count++];
        row.line = row_.line;
        row.columns = row_.columns;
        row.fault = row_.fault;
        row.faultCell = row_.faultCell;
        row.faultLine = row_.faultLine;
        batch.kept.push_back(row_.cells.size());
        for (const std::string& cell : row_.cells) {
            batch.at.emplace_back(batch.bytes.size(), cell.size());
            batch.bytes += cell;
        }
    }
    batch.cells.clear();
    for (const auto& [offset, length] : batch.at) batch.cells.emplace_back(batch.bytes.data() + offset, length);
    std::size_t first = 0;
    for (std::size_t r = 0; r < batch.count; ++r) {
        batch.rows[r].cells = {batch.cells.data() + first, batch.kept[r]};
        first += batch.kept[r];
    }
}

void ReadAhead::Read() {
    try {
        for (;;) {
            Batch* batch = FreeBatch();
            if (!batch) return;
            bool end = false;
            Fill(*batch, end);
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

std::span<const ReadRow> ReadAhead::Next() {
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
