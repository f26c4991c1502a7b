/*
 * Turns a system error code into text: errno on POSIX, a GetLastError value on Windows. Reason
 * gives a cause in Russian for the user, from a table first and from the system's own message
 * otherwise, while Describe gives the number, the symbolic name and the system's text. The IoError
 * constructor builds its message with Reason and keeps the bare code beside it.
 */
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
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call allocate the text and store its address in
    // wide, hence the cast of &wide. IGNORE_INSERTS leaves placeholders such as %1 alone, as no
    // arguments are passed for them.
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
    std::string text;
    if (n && wide) {
        // n does not count the terminating zero, so neither does len. The first call only
        // measures, the second converts.
        const int len = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        text.resize(static_cast<size_t>(len));
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), text.data(), len, nullptr, nullptr);
        LocalFree(wide);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
    }
    return text;
#else
    // strerror may reuse its buffer on a later call; the returned string is a copy made at once.
    return std::strerror(code);
#endif
}

std::string SymbolicName([[maybe_unused]] int code) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    // Both functions give null for a code glibc does not know, and a std::string must not be built
    // from null.
    if (const char* name = strerrordesc_np(code) ? strerrorname_np(code) : nullptr) return name;
#endif
    return {};
}

struct KnownCause {
    int code;
    const char* name;  // where the system gives none (Windows)
    const char* text;
};

// The causes a user of a phone book meets, each as the user would put it.
const KnownCause kKnownCauses[] = {
#ifdef _WIN32
    {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND", "файла с таким именем нет"},
    {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND", "папки на этом пути нет"},
    {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED", "нет прав доступа или файл только для чтения"},
    {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION", "файл занят другой программой"},
    {ERROR_LOCK_VIOLATION, "ERROR_LOCK_VIOLATION", "часть файла заперта другой программой"},
    {ERROR_HANDLE_DISK_FULL, "ERROR_HANDLE_DISK_FULL", "на диске нет места"},
    {ERROR_DISK_FULL, "ERROR_DISK_FULL", "на диске нет места"},
    {ERROR_WRITE_PROTECT, "ERROR_WRITE_PROTECT", "диск защищён от записи"},
    {ERROR_FILENAME_EXCED_RANGE, "ERROR_FILENAME_EXCED_RANGE", "имя файла длиннее, чем позволяет система"},
    {ERROR_INVALID_NAME, "ERROR_INVALID_NAME", "имя файла недопустимо"},
    {ERROR_DIRECTORY, "ERROR_DIRECTORY", "это папка, а не файл"},
    {ERROR_NO_UNICODE_TRANSLATION, "ERROR_NO_UNICODE_TRANSLATION", "имя файла не в UTF-8"},
    {ERROR_FILE_TOO_LARGE, "ERROR_FILE_TOO_LARGE", "файл стал бы больше, чем позволено"},
    {ERROR_NOT_READY, "ERROR_NOT_READY", "устройство не готово"},
    {ERROR_CRC, "ERROR_CRC", "ошибка чтения с диска"},
#else
    {ENOENT, nullptr, "файла с таким именем нет"},
    {ENOTDIR, nullptr, "часть пути - не папка"},
    {EISDIR, nullptr, "это папка, а не файл"},
    {EACCES, nullptr, "нет прав доступа"},
    {EPERM, nullptr, "действие не разрешено"},
    {EROFS, nullptr, "файловая система только для чтения"},
    {ENAMETOOLONG, nullptr, "имя файла длиннее, чем позволяет система"},
    {ELOOP, nullptr, "слишком много символических ссылок на пути"},
    {ENOSPC, nullptr, "на диске нет места"},
    {EDQUOT, nullptr, "исчерпана квота на диске"},
    {EFBIG, nullptr, "файл стал бы больше, чем позволено"},
    {EIO, nullptr, "ошибка ввода-вывода устройства"},
    {ETXTBSY, nullptr, "файл занят"},
    {EBADF, nullptr, "файл не открыт"},
    {ENXIO, nullptr, "устройства нет"},
#endif
};

}  // namespace

std::string IoError::Reason(int code) {
    std::string text;
    std::string name = SymbolicName(code);
    for (const KnownCause& cause : kKnownCauses) {
        if (cause.code != code) continue;
        text = cause.text;
        // The name from SymbolicName wins; the table's own fills in only where that is empty, as
        // it is on Windows.
        if (name.empty() && cause.name) name = cause.name;
        break;
    }
    if (text.empty()) text = SystemText(code);
    if (text.empty()) text = "неизвестная ошибка";
    // With a recent glibc and the C locale, ENOENT gives "файла с таким именем нет (ENOENT)", and
    // 9999, which is not in the table, gives "Unknown error 9999 (код 9999)".
    return text + " (" + (name.empty() ? "код " + std::to_string(code) : name) + ")";
}

// Where SymbolicName is empty the brackets are left out: on Windows with English messages, code 5
// reads "5: Access is denied".
std::string IoError::Describe(int code) {
    std::string out = std::to_string(code);
    if (const std::string name = SymbolicName(code); !name.empty()) out += " (" + name + ")";
    if (const std::string text = SystemText(code); !text.empty()) out += ": " + text;
    return out;
}

// An empty path drops the file part. For "a.dat" the message starts with: Ошибка ввода-вывода,
// файл "a.dat":
IoError::IoError(int code, const std::string& path)
    : std::runtime_error("Ошибка ввода-вывода" + (path.empty() ? std::string() : ", файл \"" + path + "\"") + ": " +
                         Reason(code)),
      code_(code) {}

}  // namespace platform
