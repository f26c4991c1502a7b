// A replacing rename (MoveFileEx) fails while any handle holds the target
// open, whatever the handle shares; only the rename of POSIX semantics
// unlinks the old file as rename(2) does, and the holder keeps reading it.
#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "rename_over.h"

namespace uitest {

namespace {

constexpr DWORD kReplaceIfExists = 0x1;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
constexpr DWORD kPosixSemantics = 0x2;   // FILE_RENAME_FLAG_POSIX_SEMANTICS
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

// The name within its folder: a rename to a bare name stays in the folder.
std::wstring BareName(const std::string& path) { return Wide(path.substr(path.find_last_of("\\/") + 1)); }

}  // namespace

bool RenameOver(const std::string& from, const std::string& to) {
    const HANDLE file =
        CreateFileW(Wide(from).c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + from);
    const std::wstring target = BareName(to);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = kReplaceIfExists | kPosixSemantics;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, target.data(), info->FileNameLength);
    const bool renamed =
        SetFileInformationByHandle(file, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size())) != 0;
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (renamed) return true;
    if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED) return false;
    throw std::runtime_error("cannot rename " + from + " over " + to + ": error " + std::to_string(error));
}

}  // namespace uitest
