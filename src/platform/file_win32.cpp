/*
 * Reads and writes one open file through Win32 handles, with the position kept in pos_. Seek
 * changes only pos_; Read, Write and Truncate first move the handle's own file pointer there, and
 * the transfers then advance both together. Paths are converted from UTF-8 before they reach the
 * system. Open and Close return a Windows error code, while the other operations throw through
 * Fail.
 */
#include "platform/file.h"

#include <windows.h>

#include "platform/io_error.h"

namespace platform {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The program's paths are UTF-8; Windows wants UTF-16. Empty when the path
// is not valid UTF-8.
std::wstring WidePath(const std::string& path) {
    if (path.empty()) return {};
    // Called with no output buffer it returns the length needed, without a terminating zero
    // because the input length is explicit. MB_ERR_INVALID_CHARS makes malformed UTF-8 fail
    // instead of being replaced, which could name a different file.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                      static_cast<int>(path.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                        wide.data(), n);
    return wide;
}

int LastError() { return static_cast<int>(GetLastError()); }

// ReadFile and WriteFile move at most a DWORD at a time.
DWORD Chunk(std::size_t left) {
    // The cap is 1 GiB, well within a DWORD: a request of 3 GiB goes out as three full rounds.
    return left > 0x40000000u ? DWORD{0x40000000u} : static_cast<DWORD>(left);
}

}  // namespace

File::~File() {
    if (IsOpen()) CloseHandle(Handle(handle_));
}

bool File::Exists(const std::string& path) {
    const std::wstring wide = WidePath(path);
    if (wide.empty()) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A failed query, for whatever cause, counts as no file, and so does a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int File::Open(const std::string& path) {
    if (IsOpen()) return ERROR_BUSY;
    const std::wstring wide = WidePath(path);
    // WidePath gives an empty result for both cases; the original path tells them apart.
    if (wide.empty()) return path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_NO_UNICODE_TRANSLATION;
    // Windows refuses to write a read-only file; said here too, so that Wine
    // run by a Unix administrator, who may write anything, answers the same.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return ERROR_ACCESS_DENIED;
    }
    // Shared for reading and writing: other programs may use the table meanwhile.
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    // A folder ends here too, since CreateFileW opens one only with FILE_FLAG_BACKUP_SEMANTICS.
    if (h == INVALID_HANDLE_VALUE) return LastError();
    handle_ = reinterpret_cast<std::intptr_t>(h);
    pos_ = 0;
    path_ = path;
    return 0;
}

int File::Close() {
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    const HANDLE h = Handle(handle_);
    // Forgotten before closing, so that neither a second Close nor the destructor closes the same
    // handle value again.
    handle_ = kNoHandle;
    if (!CloseHandle(h)) return LastError();
    return 0;
}

void File::Fail(int code) const { throw IoError(code, path_); }

void File::RequireOpen() const {
    if (!IsOpen()) Fail(ERROR_INVALID_HANDLE);
}

void File::Seek(std::int64_t offset) {
    RequireOpen();
    if (offset < 0) Fail(ERROR_NEGATIVE_SEEK);
    pos_ = offset;
}

std::size_t File::Read(void* buf, std::size_t n) {
    RequireOpen();
    LARGE_INTEGER at;
    at.QuadPart = pos_;
    // Needed on every call, because Seek leaves the handle's pointer where the last transfer put
    // it.
    if (!SetFilePointerEx(Handle(handle_), at, nullptr, FILE_BEGIN)) Fail(LastError());
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        DWORD got = 0;
        if (!ReadFile(Handle(handle_), p + done, Chunk(n - done), &got, nullptr)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            Fail(LastError());
        }
        // A successful read of no bytes means the end of the file; the caller gets the shorter
        // count.
        if (got == 0) break;
        done += got;
        pos_ += got;
    }
    return done;
}

std::size_t File::Write(const void* buf, std::size_t n) {
    RequireOpen();
    LARGE_INTEGER at;
    at.QuadPart = pos_;
    if (!SetFilePointerEx(Handle(handle_), at, nullptr, FILE_BEGIN)) Fail(LastError());
    const auto* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        DWORD put = 0;
        if (!WriteFile(Handle(handle_), p + done, Chunk(n - done), &put, nullptr)) Fail(LastError());
        // Without this a write that makes no progress would loop forever.
        if (put == 0) Fail(ERROR_DISK_FULL);
        done += put;
        pos_ += put;
    }
    return done;
}

std::int64_t File::Size() {
    RequireOpen();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(Handle(handle_), &size)) Fail(LastError());
    return size.QuadPart;
}

void File::Truncate() {
    RequireOpen();
    LARGE_INTEGER at;
    at.QuadPart = pos_;
    // SetEndOfFile works at the handle's pointer, so it has to be moved to pos_ first. A position
    // beyond the end lengthens the file.
    if (!SetFilePointerEx(Handle(handle_), at, nullptr, FILE_BEGIN) || !SetEndOfFile(Handle(handle_))) {
        Fail(LastError());
    }
}

}  // namespace platform
