#include "file/file.h"

#include <windows.h>

#include "file/file_faults.h"
#include "file/io_error.h"

namespace platform {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The program's paths are UTF-8; Windows wants UTF-16. Empty when the path
// is not valid UTF-8.
std::wstring WidePath(const std::string& path) {
    if (path.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(), n);
    return wide;
}

int LastError() { return static_cast<int>(GetLastError()); }

// ReadFile and WriteFile move at most a DWORD at a time.
DWORD Chunk(std::size_t left) { return left > 0x40000000u ? DWORD{0x40000000u} : static_cast<DWORD>(left); }

OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return at;
}

DWORD Low(std::int64_t len) { return static_cast<DWORD>(static_cast<std::uint64_t>(len) & 0xFFFFFFFFu); }
DWORD High(std::int64_t len) { return static_cast<DWORD>(static_cast<std::uint64_t>(len) >> 32); }

// The volume and the file's index on it: the same pair is the same file.
bool Identity(HANDLE h, std::uint64_t& volume, std::uint64_t& index) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return false;
    volume = info.dwVolumeSerialNumber;
    index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

std::int64_t Ticks(const LARGE_INTEGER& t) { return t.QuadPart; }

constexpr std::int64_t kRecentTicks = 30'000'000;  // 3 s in 100 ns units

}  // namespace

File::~File() {
    if (IsOpen()) CloseHandle(Handle(handle_));
}

bool File::Exists(const std::string& path) {
    const std::wstring wide = WidePath(path);
    if (wide.empty()) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int File::Open(const std::string& path) { return OpenHandle(path, true, false); }

int File::OpenToRead(const std::string& path) { return OpenHandle(path, false, false); }

int File::Create(const std::string& path) { return OpenHandle(path, true, true); }

// CREATE_NEW refuses any name that is taken, a link's too, so nothing
// prepared under it is written through. Windows keeps access in the
// folder's inherited rules rather than in bits of the file: there is
// nothing of `like` to carry over.
int File::CreateNewLike(const std::string& path, const File& like) {
    if (IsOpen()) return ERROR_BUSY;
    if (!like.IsOpen()) return ERROR_INVALID_HANDLE;
    const std::wstring wide = WidePath(path);
    if (wide.empty()) return path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_NO_UNICODE_TRANSLATION;
    const HANDLE h =
        CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    return Adopt(reinterpret_cast<std::intptr_t>(h), path);
}

// Windows keeps who may open the file in the folder's access rules; what
// is refused here is a link (a reparse point) or anything but a plain file.
int File::OpenOwnedBeside(const std::string& path, const File& like) {
    if (IsOpen()) return ERROR_BUSY;
    if (!like.IsOpen()) return ERROR_INVALID_HANDLE;
    const std::wstring wide = WidePath(path);
    if (wide.empty()) return path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_NO_UNICODE_TRANSLATION;
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(h);
        return ERROR_ACCESS_DENIED;
    }
    return Adopt(reinterpret_cast<std::intptr_t>(h), path);
}

int File::OpenHandle(const std::string& path, bool write, bool create) {
    if (IsOpen()) return ERROR_BUSY;
    const std::wstring wide = WidePath(path);
    if (wide.empty()) return path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_NO_UNICODE_TRANSLATION;
    // Windows refuses to write a read-only file; said here too, so that Wine
    // run by a Unix administrator, who may write anything, answers the same.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (write && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return ERROR_ACCESS_DENIED;
    }
    // Shared for reading and writing: other programs may use the table
    // meanwhile; and for deleting, so that another program may rename or
    // replace it while it is open, as on Linux (the store notices).
    const HANDLE h = CreateFileW(wide.c_str(), write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    return Adopt(reinterpret_cast<std::intptr_t>(h), path);
}

int File::Close() {
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    const HANDLE h = Handle(handle_);
    handle_ = kNoHandle;
    const FileFault fault = detail::AskFileFault(FileStep::Close, 0);
    if (!CloseHandle(h)) return LastError();
    return fault.code;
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
    const std::size_t done = ReadAt(pos_, buf, n);
    pos_ += static_cast<std::int64_t>(done);
    return done;
}

// Each read names its offset in an OVERLAPPED, so that reads made at once
// by several threads never share the handle's file pointer.
std::size_t File::ReadAt(std::int64_t offset, void* buf, std::size_t n) const {
    RequireOpen();
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        OVERLAPPED at{};
        const auto from = static_cast<std::uint64_t>(offset) + done;
        at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD got = 0;
        if (!ReadFile(Handle(handle_), p + done, Chunk(n - done), &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            Fail(LastError());
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

std::size_t File::Write(const void* buf, std::size_t n) {
    RequireOpen();
    const FileFault fault = detail::AskFileFault(FileStep::Write, n);
    const std::size_t wanted = fault.code != 0 && fault.keep < n ? fault.keep : n;
    LARGE_INTEGER at;
    at.QuadPart = pos_;
    if (!SetFilePointerEx(Handle(handle_), at, nullptr, FILE_BEGIN)) Fail(LastError());
    const auto* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < wanted) {
        DWORD put = 0;
        if (!WriteFile(Handle(handle_), p + done, Chunk(wanted - done), &put, nullptr)) Fail(LastError());
        if (put == 0) Fail(ERROR_DISK_FULL);
        done += put;
        pos_ += put;
    }
    if (fault.code != 0) Fail(fault.code);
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
    if (const FileFault fault = detail::AskFileFault(FileStep::Truncate, 0); fault.code != 0) Fail(fault.code);
    LARGE_INTEGER at;
    at.QuadPart = pos_;
    if (!SetFilePointerEx(Handle(handle_), at, nullptr, FILE_BEGIN) || !SetEndOfFile(Handle(handle_))) {
        Fail(LastError());
    }
}

void File::Flush() {
    RequireOpen();
    if (!FlushFileBuffers(Handle(handle_))) Fail(LastError());
}

void File::Lock(std::int64_t offset, std::int64_t len) { TakeLock(LOCKFILE_EXCLUSIVE_LOCK, offset, len, true); }

void File::LockShared(std::int64_t offset, std::int64_t len) { TakeLock(0, offset, len, true); }

bool File::TryLock(std::int64_t offset, std::int64_t len) {
    return TakeLock(LOCKFILE_EXCLUSIVE_LOCK, offset, len, false);
}

bool File::TryLockShared(std::int64_t offset, std::int64_t len) { return TakeLock(0, offset, len, false); }

// A synchronous handle: LockFileEx returns once the range is held.
bool File::TakeLock(short type, std::int64_t offset, std::int64_t len, bool wait) {
    RequireOpen();
    if (const FileFault fault = detail::AskFileFault(FileStep::Lock, 0); fault.code != 0) Fail(fault.code);
    OVERLAPPED at = At(offset);
    const DWORD flags = static_cast<DWORD>(type) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (LockFileEx(Handle(handle_), flags, 0, Low(len), High(len), &at)) return true;
    const DWORD code = GetLastError();
    if (!wait && (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)) return false;
    Fail(static_cast<int>(code));
}

void File::Unlock(std::int64_t offset, std::int64_t len) {
    RequireOpen();
    detail::AskFileFault(FileStep::Unlock, 0);
    OVERLAPPED at = At(offset);
    if (!UnlockFileEx(Handle(handle_), 0, Low(len), High(len), &at)) Fail(LastError());
}

bool File::LockedElsewhere(std::int64_t offset, std::int64_t len) {
    RequireOpen();
    OVERLAPPED at = At(offset);
    if (LockFileEx(Handle(handle_), LOCKFILE_FAIL_IMMEDIATELY, 0, Low(len), High(len), &at)) {
        UnlockFileEx(Handle(handle_), 0, Low(len), High(len), &at);
        return false;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return true;
    Fail(static_cast<int>(code));
}

// The name is opened without asking for any access, so that no sharing
// mode of another handle can refuse it.
bool File::StillNamed() {
    RequireOpen();
    std::uint64_t openVolume = 0, openIndex = 0, namedVolume = 0, namedIndex = 0;
    if (!Identity(Handle(handle_), openVolume, openIndex)) Fail(LastError());
    // Deleted while open (another program may, as the table is shared for
    // deleting): the name lingers until the last handle closes, but names
    // nothing that is to be written.
    FILE_STANDARD_INFO standard;
    if (GetFileInformationByHandleEx(Handle(handle_), FileStandardInfo, &standard, sizeof standard) &&
        standard.DeletePending)
        return false;
    const std::wstring wide = WidePath(path_);
    const HANDLE named = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    const bool known = Identity(named, namedVolume, namedIndex);
    CloseHandle(named);
    return known && openVolume == namedVolume && openIndex == namedIndex;
}

FileStamp File::Stamp() {
    RequireOpen();
    FILE_BASIC_INFO basic;
    LARGE_INTEGER size;
    if (!GetFileInformationByHandleEx(Handle(handle_), FileBasicInfo, &basic, sizeof basic) ||
        !GetFileSizeEx(Handle(handle_), &size))
        Fail(LastError());
    return {size.QuadPart, Ticks(basic.LastWriteTime), Ticks(basic.ChangeTime)};
}

bool File::Recent(const FileStamp& stamp) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    const std::int64_t last = stamp.modified > stamp.changed ? stamp.modified : stamp.changed;
    return ticks - last < kRecentTicks;
}

}  // namespace platform
