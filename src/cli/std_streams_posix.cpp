#include <unistd.h>
#include <cerrno>

#include "cli/std_streams.h"
#include "file/io_error.h"

namespace cli {

void StdStreamBuf::Open() {
    handle_ = which_ == kOut ? STDOUT_FILENO : STDERR_FILENO;
    terminal_ = ::isatty(static_cast<int>(handle_)) == 1;
}

// Where SIGPIPE is not ignored, the write that meets a closed pipe ends the
// program by that signal; where it is, the write fails with EPIPE.
void StdStreamBuf::Emit(const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(static_cast<int>(handle_), data, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE) EndOnClosedPipe();
            if (which_ == kErr) return;
            throw platform::IoError(errno, "стандартный вывод");
        }
        data += put;
        n -= static_cast<std::size_t>(put);
    }
}

}  // namespace cli
