#include "file/io_error.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

namespace {

std::string SystemText(int code) {
#ifdef _WIN32
    wchar_t* wide = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(code), 0,
                                   reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
    std::string text;
    if (n && wide) {
        const int len = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        text.resize(static_cast<size_t>(len));
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), text.data(), len, nullptr, nullptr);
        LocalFree(wide);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
    }
    return text;
#else
    return std::strerror(code);
#endif
}

std::string SymbolicName([[maybe_unused]] int code) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (const char* name = strerrordesc_np(code) ? strerrorname_np(code) : nullptr) return name;
#endif
    return {};
}

}  // namespace

std::string IoError::Describe(int code) {
    std::string out = std::to_string(code);
    if (const std::string name = SymbolicName(code); !name.empty()) out += " (" + name + ")";
    if (const std::string text = SystemText(code); !text.empty()) out += ": " + text;
    return out;
}

IoError::IoError(int code, const std::string& path)
    : std::runtime_error("Ошибка ввода-вывода " + Describe(code) +
                         (path.empty() ? std::string() : ", файл \"" + path + "\"")),
      code_(code) {}

}  // namespace platform
