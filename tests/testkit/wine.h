// Whether a Windows test program runs under Wine, where a few things of the
// file system behave unlike Windows and a test says which.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace testkit {

inline bool UnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

}  // namespace testkit
