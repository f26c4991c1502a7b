/*
 * A helper thread prints the message unless Waited clears waiting_ within kPatience; both sides
 * touch that flag only under the mutex.
 */
#include "cli/wait_notice.h"

namespace cli {

std::string WaitNotice::Message() const {
    return prefix_ + "таблица \"" + table_ +
           "\" занята другой программой, которая её сейчас читает или меняет; команда ждёт, пока таблица "
           "освободится\n";
}

void WaitNotice::Waiting() {
    Waited();  // a wait before this one is over
    std::lock_guard lock(mutex_);
    waiting_ = true;
    teller_ = std::thread([this, message = Message()] {
        std::unique_lock wait(mutex_);
        if (over_.wait_for(wait, kPatience, [this] { return !waiting_; })) return;
        err_ << message << std::flush;
    });
}

void WaitNotice::Waited() noexcept {
    {
        std::lock_guard lock(mutex_);
        waiting_ = false;
    }
    over_.notify_all();
    // Joined after the lock is released, since the teller must retake the mutex to wake and
    // finish.
    if (teller_.joinable()) teller_.join();
}

}  // namespace cli
