#include <windows.h>

#include "cli/std_streams.h"
#include "file/io_error.h"

namespace cli {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// How many bytes from the start form whole UTF-8 sequences: a sequence cut
// by the end of a buffer waits for the rest.
std::size_t WholeSequences(const std::string& s) {
    std::size_t start = s.size();
    for (std::size_t back = 0; back < 4 && start > 0; ++back) {
        const auto b = static_cast<unsigned char>(s[start - 1]);
        if ((b & 0xC0) != 0x80) {  // the lead byte of the last sequence
            const std::size_t need = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
            return s.size() - (start - 1) >= need ? s.size() : start - 1;
        }
        --start;
    }
    return s.size();
}

}  // namespace

void StdStreamBuf::Open() {
    const HANDLE h = GetStdHandle(which_ == kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    handle_ = reinterpret_cast<std::intptr_t>(h);
    DWORD mode = 0;
    terminal_ = h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// A console takes UTF-16, whatever its code page; a file or a pipe gets the
// UTF-8 bytes themselves.
void StdStreamBuf::Emit(const char* data, std::size_t n) {
    const HANDLE h = Handle(handle_);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return;  // no standard output at all
    if (terminal_) {
        partial_.append(data, n);
        const std::size_t whole = WholeSequences(partial_);
        const int wideLen = MultiByteToWideChar(CP_UTF8, 0, partial_.data(), static_cast<int>(whole), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(wideLen), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, partial_.data(), static_cast<int>(whole), wide.data(), wideLen);
        partial_.erase(0, whole);
        for (std::size_t at = 0; at < wide.size();) {
            DWORD put = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
            if (!WriteConsoleW(h, wide.data() + at, chunk, &put, nullptr) || put == 0) {
                if (which_ == kErr) return;
                throw platform::IoError(static_cast<int>(GetLastError()), "консоль");
            }
            at += put;
        }
        return;
    }
    while (n > 0) {
        DWORD put = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
        if (!WriteFile(h, data, chunk, &put, nullptr)) {
            const DWORD code = GetLastError();
            if (code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED)
                EndOnClosedPipe();
            if (which_ == kErr) return;
            throw platform::IoError(static_cast<int>(code), "стандартный вывод");
        }
        data += put;
        n -= put;
    }
}

}  // namespace cli
