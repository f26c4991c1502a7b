#include <windows.h>

#include <sstream>
#include <string>

#include "ui/command_line.h"

namespace ui {

namespace {

std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// A file or a pipe the caller put in place of a standard stream; a window
// program started from Explorer, a shortcut or a console has none.
bool Redirected(HANDLE h) {
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN &&
           !GetConsoleMode(h, &mode);
}

bool WriteAll(HANDLE h, const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        DWORD put = 0;
        if (!WriteFile(h, text.data() + at, static_cast<DWORD>(text.size() - at), &put, nullptr) || put == 0)
            return false;
        at += put;
    }
    return true;
}

}  // namespace

int ShowCommandLineAnswer(const CommandLine& line) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = AnswerCommandLine(line, out, err);
    const std::string text = out.str() + err.str();
    const HANDLE h = GetStdHandle(out.str().empty() ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (Redirected(h) && WriteAll(h, text)) return status;
    MessageBoxW(nullptr, Wide(text).c_str(), L"Abonix_2", MB_OK | (status == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
    return status;
}

}  // namespace ui
