// glibc's iconv as an independent reader of the code pages.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>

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
    out.resize(out.size() - outLeft);
    return out;
}
