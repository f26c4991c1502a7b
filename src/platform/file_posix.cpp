/*
 * Reads and writes one open file at a position kept in pos_, not in the descriptor: Seek only sets
 * pos_, and pread, pwrite and ftruncate are handed it. Open and Close return an errno value, while
 * the other operations throw through Fail.
 */
#include "platform/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io_error.h"

namespace platform {

namespace {
int Fd(std::intptr_t handle) { return static_cast<int>(handle); }
}  // namespace

File::~File() {
    if (IsOpen()) ::close(Fd(handle_));
}

bool File::Exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int File::Open(const std::string& path) {
    if (IsOpen()) return EBUSY;
    // No lock is taken: other programs may read and write the table meanwhile.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // st starts zeroed, so after a failed fstat it does not look like a folder and errno is
        // taken, before close can change it.
        const int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return code;
    }
    handle_ = fd;
    pos_ = 0;
    path_ = path;
    return 0;
}

int File::Close() {
    if (!IsOpen()) return EBADF;
    const int fd = Fd(handle_);
    // Forgotten before closing, so that a failed close is not repeated on a number the system may
    // have given out again.
    handle_ = kNoHandle;
    if (::close(fd) != 0) return errno;
    return 0;
}

// path_ outlives Close, so an error on a closed file still names the last one opened.
void File::Fail(int code) const { throw IoError(code, path_); }

void File::RequireOpen() const {
    if (!IsOpen()) Fail(EBADF);
}

void File::Seek(std::int64_t offset) {
    RequireOpen();
    if (offset < 0) Fail(EINVAL);
    pos_ = offset;
}

std::size_t File::Read(void* buf, std::size_t n) {
    RequireOpen();
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(Fd(handle_), p + done, n - done, static_cast<off_t>(pos_));
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
        // Advances with each part, so after a later failure pos_ stands behind the bytes already
        // read.
        pos_ += got;
    }
    return done;
}

std::size_t File::Write(const void* buf, std::size_t n) {
    RequireOpen();
    const auto* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(Fd(handle_), p + done, n - done, static_cast<off_t>(pos_));
        if (put < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        // Without this a write that makes no progress would loop forever.
        if (put == 0) Fail(ENOSPC);
        done += static_cast<std::size_t>(put);
        pos_ += put;
    }
    return done;
}

std::int64_t File::Size() {
    RequireOpen();
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0) Fail(errno);
    return st.st_size;
}

void File::Truncate() {
    RequireOpen();
    // A position beyond the end lengthens the file with zeros instead of cutting it.
    while (::ftruncate(Fd(handle_), static_cast<off_t>(pos_)) != 0) {
        if (errno != EINTR) Fail(errno);
    }
}

}  // namespace platform
