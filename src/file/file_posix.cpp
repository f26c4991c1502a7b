#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <ctime>

#include "file/file.h"
#include "file/file_faults.h"
#include "file/io_error.h"

namespace platform {

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// Locks of the open file description belong to the handle, not to the
// process: another handle of the same process is kept out too, and closing
// another descriptor of the file does not drop them. Where the system lacks
// them, the process's own fcntl locks serve.
#ifdef F_OFD_SETLKW
constexpr int kSetLockWait = F_OFD_SETLKW;
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kGetLock = F_OFD_GETLK;
#else
constexpr int kSetLockWait = F_SETLKW;
constexpr int kSetLock = F_SETLK;
constexpr int kGetLock = F_GETLK;
#endif

struct flock Range(short type, std::int64_t offset, std::int64_t len) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(len);
    lock.l_pid = 0;  // the description's locks want 0 here
    return lock;
}

std::int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

constexpr std::int64_t kRecentNs = 3'000'000'000;

}  // namespace

File::~File() {
    if (IsOpen()) ::close(Fd(handle_));
}

bool File::Exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int File::Open(const std::string& path) { return OpenHandle(path, true, false); }

int File::OpenToRead(const std::string& path) { return OpenHandle(path, false, false); }

int File::Create(const std::string& path) { return OpenHandle(path, true, true); }

// Made with the owner's access only, so that no one else may open the copy
// before it has the bits of the file it copies; O_NOFOLLOW besides O_EXCL,
// which already refuses a link, for systems that resolve a dangling one.
int File::CreateNewLike(const std::string& path, const File& like) {
    if (IsOpen()) return EBUSY;
    struct stat model {};
    if (!like.IsOpen() || ::fstat(Fd(like.handle_), &model) != 0) return like.IsOpen() ? errno : EBADF;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    // The owner first: a change of owner may clear the set-ID bits. Only a
    // privileged process may give a file away; others keep it as their own.
    int code = 0;
    if (::fchown(fd, model.st_uid, model.st_gid) != 0 && errno != EPERM) code = errno;
    if (code == 0 && ::fchmod(fd, model.st_mode & 07777) != 0) code = errno;
    if (code != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return code;
    }
    return Adopt(fd, path);
}

int File::OpenOwnedBeside(const std::string& path, const File& like) {
    if (IsOpen()) return EBUSY;
    struct stat model {};
    if (!like.IsOpen() || ::fstat(Fd(like.handle_), &model) != 0) return like.IsOpen() ? errno : EBADF;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    int code = ::fstat(fd, &st) != 0 ? errno : 0;
    if (code == 0 && !S_ISREG(st.st_mode)) code = EPERM;
    if (code == 0 && st.st_uid != ::geteuid() && st.st_uid != model.st_uid) code = EPERM;
    if (code != 0) {
        ::close(fd);
        return code;
    }
    return Adopt(fd, path);
}

int File::OpenHandle(const std::string& path, bool write, bool create) {
    if (IsOpen()) return EBUSY;
    // Shared: other programs may read and write the table meanwhile; changes
    // hold a lock (Lock) while they are made.
    const int flags = (write ? O_RDWR : O_RDONLY) | (create ? O_CREAT | O_TRUNC : 0) | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return code;
    }
    return Adopt(fd, path);
}

// Linux gives the descriptor up even when close fails, and retrying could
// close a descriptor another thread has just been given: one close only.
int File::Close() {
    if (!IsOpen()) return EBADF;
    const int fd = Fd(handle_);
    handle_ = kNoHandle;
    const FileFault fault = detail::AskFileFault(FileStep::Close, 0);
    if (::close(fd) != 0) return errno;
    return fault.code;
}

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
    const std::size_t done = ReadAt(pos_, buf, n);
    pos_ += static_cast<std::int64_t>(done);
    return done;
}

std::size_t File::ReadAt(std::int64_t offset, void* buf, std::size_t n) const {
    RequireOpen();
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got =
            ::pread(Fd(handle_), p + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t File::Write(const void* buf, std::size_t n) {
    RequireOpen();
    const FileFault fault = detail::AskFileFault(FileStep::Write, n);
    const std::size_t wanted = fault.code != 0 && fault.keep < n ? fault.keep : n;
    const auto* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t put = ::pwrite(Fd(handle_), p + done, wanted - done, static_cast<off_t>(pos_));
        if (put < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (put == 0) Fail(ENOSPC);
        done += static_cast<std::size_t>(put);
        pos_ += put;
    }
    if (fault.code != 0) Fail(fault.code);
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
    if (const FileFault fault = detail::AskFileFault(FileStep::Truncate, 0); fault.code != 0) Fail(fault.code);
    while (::ftruncate(Fd(handle_), static_cast<off_t>(pos_)) != 0) {
        if (errno != EINTR) Fail(errno);
    }
}

void File::Flush() {
    RequireOpen();
    while (::fsync(Fd(handle_)) != 0) {
        if (errno != EINTR) Fail(errno);
    }
}

void File::Lock(std::int64_t offset, std::int64_t len) { TakeLock(F_WRLCK, offset, len, true); }

void File::LockShared(std::int64_t offset, std::int64_t len) { TakeLock(F_RDLCK, offset, len, true); }

bool File::TryLock(std::int64_t offset, std::int64_t len) { return TakeLock(F_WRLCK, offset, len, false); }

bool File::TryLockShared(std::int64_t offset, std::int64_t len) { return TakeLock(F_RDLCK, offset, len, false); }

bool File::TakeLock(short type, std::int64_t offset, std::int64_t len, bool wait) {
    RequireOpen();
    if (const FileFault fault = detail::AskFileFault(FileStep::Lock, 0); fault.code != 0) Fail(fault.code);
    struct flock lock = Range(type, offset, len);
    while (::fcntl(Fd(handle_), wait ? kSetLockWait : kSetLock, &lock) != 0) {
        if (!wait && (errno == EAGAIN || errno == EACCES)) return false;
        if (errno != EINTR) Fail(errno);
    }
    return true;
}

void File::Unlock(std::int64_t offset, std::int64_t len) {
    RequireOpen();
    detail::AskFileFault(FileStep::Unlock, 0);
    struct flock lock = Range(F_UNLCK, offset, len);
    while (::fcntl(Fd(handle_), kSetLockWait, &lock) != 0) {
        if (errno != EINTR) Fail(errno);
    }
}

bool File::LockedElsewhere(std::int64_t offset, std::int64_t len) {
    RequireOpen();
    struct flock lock = Range(F_WRLCK, offset, len);
    if (::fcntl(Fd(handle_), kGetLock, &lock) != 0) Fail(errno);
    return lock.l_type != F_UNLCK;
}

bool File::StillNamed() {
    RequireOpen();
    struct stat open {};
    struct stat named {};
    if (::fstat(Fd(handle_), &open) != 0) Fail(errno);
    if (::stat(path_.c_str(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

FileStamp File::Stamp() {
    RequireOpen();
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0) Fail(errno);
    return {st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

bool File::Recent(const FileStamp& stamp) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t last = stamp.modified > stamp.changed ? stamp.modified : stamp.changed;
    return Nanoseconds(now) - last < kRecentNs;
}

}  // namespace platform
