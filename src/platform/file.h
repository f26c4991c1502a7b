// The file layer: one table file opened for reading and writing, shared with
// other processes, addressed by byte offsets. Open and Close report failure
// by the system's error code (0 is done); every other operation raises
// IoError, also when the file is not open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static bool Exists(const std::string& path);

    int Open(const std::string& path);  // an existing file, read and write
    int Close();
    bool IsOpen() const { return handle_ != kNoHandle; }

    void Seek(std::int64_t offset);
    std::int64_t Position() const { return pos_; }

    // Read up to n bytes at the position and advance past them; fewer than n
    // only at the end of the file.
    std::size_t Read(void* buf, std::size_t n);
    // Write all n bytes at the position and advance past them.
    std::size_t Write(const void* buf, std::size_t n);

    std::int64_t Size();
    void Truncate();  // cut the file at the position

private:
    static constexpr std::intptr_t kNoHandle = -1;
    [[noreturn]] void Fail(int code) const;
    void RequireOpen() const;

    std::intptr_t handle_ = kNoHandle;  // a descriptor, or a HANDLE on Windows
    std::int64_t pos_ = 0;
    std::string path_;
};

}  // namespace platform
