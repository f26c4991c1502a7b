// The word a command says when its table is held by another program: a
// change waits for the reads under way (a find that was stopped keeps it
// waiting as long as it stays stopped), a read for the change under way.
// The wait is kept, since it is what keeps every read whole; after about a
// second the command says on the error stream why it does nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "store/table_lock.h"

namespace cli {

class WaitNotice : public store::LockWaitWatch {
public:
    static constexpr std::chrono::milliseconds kPatience{1000};

    // `prefix` begins the message ("abonix-cli append: ").
    WaitNotice(std::ostream& err, std::string prefix) : err_(err), prefix_(std::move(prefix)) {}
    ~WaitNotice() override { Waited(); }
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

    void SetTable(const std::string& table) { table_ = table; }

    void Waiting() override;
    void Waited() noexcept override;

    std::string Message() const;

private:
    std::ostream& err_;
    std::string prefix_;
    std::string table_;
    std::mutex mutex_;
    std::condition_variable over_;
    bool waiting_ = false;
    std::thread teller_;  // tells once the patience is out, unless the wait is over first
};

// The notice of the command under way in Run, told the table it waits
// for; null outside Run.
store::LockWaitWatch* WaitNoticeFor(const std::string& table);

}  // namespace cli
