// The file layer: one table file opened for reading and writing, shared with
// other processes, addressed by byte offsets. Open and Close report failure
// by the system's error code (0 is done); every other operation raises
// IoError, also when the file is not open. Every change it makes passes the
// test seam of file_faults.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// What every change of a file moves: its length and its times of the last
// change, as the system keeps them (nanoseconds on POSIX, 100 ns units on
// Windows, each from the system's own epoch).
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    bool operator==(const FileStamp&) const = default;
};

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static bool Exists(const std::string& path);

    int Open(const std::string& path);        // an existing file, read and write
    int OpenToRead(const std::string& path);  // an existing file, reading only
    // A new file, read and write, or an existing one emptied.
    int Create(const std::string& path);
    // A file this call makes, read and write, for a copy made beside a
    // table: never one that is there already, nor the file a link at the
    // name leads to (EEXIST, ERROR_FILE_EXISTS). It gets the permission bits
    // of `like`, an open file, and its owner and group where the process may
    // give them (POSIX); on Windows the folder's own access rules, as any
    // new file there. A file it made and could not set so is removed.
    int CreateNewLike(const std::string& path, const File& like);
    // An existing file beside a table that a run of this program may have
    // made (as CreateNewLike makes it), opened for reading: never through a
    // link at the name, only a plain file, and on POSIX only one owned by
    // this process's user or by `like`'s owner (EPERM otherwise), so that
    // a file another user put there is never taken for one of ours.
    int OpenOwnedBeside(const std::string& path, const File& like);
    // Gives the handle up whatever the outcome: a close that fails (EIO on
    // a network share: writes may not have reached the server) is reported,
    // and the handle is never closed twice.
    int Close();
    bool IsOpen() const { return handle_ != kNoHandle; }

    void Seek(std::int64_t offset);
    std::int64_t Position() const { return pos_; }

    // Read up to n bytes at the position and advance past them; fewer than n
    // only at the end of the file.
    std::size_t Read(void* buf, std::size_t n);
    // The same at a given offset, leaving the position as it is; several
    // threads may read one file so at once.
    std::size_t ReadAt(std::int64_t offset, void* buf, std::size_t n) const;
    // Write all n bytes at the position and advance past them, with one
    // system call when the system takes them all at once.
    std::size_t Write(const void* buf, std::size_t n);

    std::int64_t Size();
    void Truncate();  // cut the file at the position
    void Flush();     // what was written reaches the disk before this returns

    // Advisory byte-range locks, which every program that follows the same
    // convention respects: fcntl locks (of the open file description where
    // the system has them, so that two handles in one process exclude each
    // other too), which NFS and SMB clients pass on to the server;
    // LockFileEx on Windows. Lock waits until it holds the range exclusively;
    // LockShared until it holds it beside other shared holders (it needs no
    // write access). Unlock gives up either.
    void Lock(std::int64_t offset, std::int64_t len);
    void LockShared(std::int64_t offset, std::int64_t len);
    void Unlock(std::int64_t offset, std::int64_t len);
    // Lock and LockShared without waiting: false, holding nothing, when
    // another handle's lock keeps this one out.
    bool TryLock(std::int64_t offset, std::int64_t len);
    bool TryLockShared(std::int64_t offset, std::int64_t len);
    // Whether another handle holds a lock on the range now. Takes nothing
    // (on Windows, which cannot ask, it tries a shared lock and gives it up
    // at once) and never waits.
    bool LockedElsewhere(std::int64_t offset, std::int64_t len);

    // False once the name the file was opened by no longer leads to this
    // file: the file was deleted, or another one was renamed over it or put
    // in its place (device and inode on POSIX, volume and file ID on Windows).
    bool StillNamed();

    FileStamp Stamp();
    // True while a change made now could leave a stamp like this one as it
    // is: its last change is within the few seconds of the coarsest
    // timestamps file systems keep (FAT's two seconds), or in the future.
    static bool Recent(const FileStamp& stamp);

private:
    static constexpr std::intptr_t kNoHandle = -1;
    [[noreturn]] void Fail(int code) const;
    int OpenHandle(const std::string& path, bool write, bool create);
    // Takes over a handle just opened: the file at its start. Returns 0 for the opener to return.
    int Adopt(std::intptr_t handle, const std::string& path) {
        handle_ = handle;
        pos_ = 0;
        path_ = path;
        return 0;
    }
    // F_WRLCK or F_RDLCK; Windows: its flags. Without `wait`, false when the range is held elsewhere.
    bool TakeLock(short type, std::int64_t offset, std::int64_t len, bool wait);
    void RequireOpen() const;

    std::intptr_t handle_ = kNoHandle;  // a descriptor, or a HANDLE on Windows
    std::int64_t pos_ = 0;
    std::string path_;
};

}  // namespace platform
