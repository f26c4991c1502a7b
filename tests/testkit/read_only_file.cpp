/*
 * Takes write access from a file by its mode and, if the process can still write, by the Linux
 * immutable attribute, and undoes both in the destructor.
 */
#include "testkit/read_only_file.h"

#include <sys/stat.h>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#else
#include <io.h>
#define W_OK 2
#endif

namespace testkit {

ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path) {
    ::chmod(path.c_str(), 0444);
    if (::access(path.c_str(), W_OK) != 0) return;
    immutable_ = SetImmutable(true);
}

// The mode goes back too, so that the test's folder can be removed.
ReadOnlyFile::~ReadOnlyFile() {
    // Goes first, as an immutable file refuses a change of mode.
    if (immutable_) SetImmutable(false);
    ::chmod(path_.c_str(), 0644);
}

bool ReadOnlyFile::Works() const { return ::access(path_.c_str(), W_OK) != 0 || immutable_; }

bool ReadOnlyFile::SetImmutable([[maybe_unused]] bool on) {
#ifndef __linux__
    return false;
#else
    const int fd = ::open(path_.c_str(), O_RDONLY);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // Skipped if the flags could not be read, so that the other attributes are not overwritten
    // from a zero.
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) ::close(fd);
    return done;
#endif
}

}  // namespace testkit
