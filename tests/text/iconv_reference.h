// The system's own code page conversion as an independent reader: glibc's
// iconv, or the Windows code page functions.
#pragma once

#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <cstring>

// Converts a string from one code page to another with the platform's own converter, and returns
// no value when the conversion fails, so a caller can tell a failure from an empty result. On
// Windows the text passes through UTF-16 and CodePageId turns the names into numbers; elsewhere
// iconv takes the names directly.
inline unsigned CodePageId(const char* name) {
    if (std::strcmp(name, "CP866") == 0) return 866;
    if (std::strcmp(name, "CP1251") == 0) return 1251;
    return CP_UTF8;
}

inline std::optional<std::string> Iconv(const std::string& in, const char* from, const char* to) {
    if (in.empty()) return std::string();
    const unsigned src = CodePageId(from), dst = CodePageId(to);
    const int inLen = static_cast<int>(in.size());
    std::wstring wide(in.size() * 2 + 2, L'\0');
    const int wn = MultiByteToWideChar(src, src == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, in.data(), inLen, wide.data(),
                                       static_cast<int>(wide.size()));
    if (wn <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(wn) * 4 + 4, '\0');
    BOOL usedDefault = FALSE;
    // Windows rejects the default-character pointer and the best-fit flag when the target is
    // UTF-8, so both are passed for the other pages alone. There they make a character the page
    // lacks end as a failure.
    const int n = WideCharToMultiByte(dst, dst == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS, wide.data(), wn, out.data(),
                                      static_cast<int>(out.size()), nullptr, dst == CP_UTF8 ? nullptr : &usedDefault);
    if (n <= 0 || usedDefault) return std::nullopt;
    out.resize(static_cast<std::size_t>(n));
    return out;
}

#else
#include <iconv.h>

inline std::optional<std::string> Iconv(const std::string& in, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string src = in;
    std::string out(in.size() * 4 + 4, '\0');
    char* inp = src.data();
    char* outp = out.data();
    size_t inLeft = src.size(), outLeft = out.size();
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return std::nullopt;
    // outLeft counts the unused bytes: a buffer of 44 with 24 left gives a result of 20.
    out.resize(out.size() - outLeft);
    return out;
}
#endif
