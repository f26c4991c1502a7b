// The error every failed file operation raises: it carries the operating
// system's code (errno, or GetLastError on Windows) and a Russian message
// that names the file and the cause.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class IoError : public std::runtime_error {
public:
    IoError(int code, const std::string& path);
    int Code() const { return code_; }

    static std::string Describe(int code);  // "13 (EACCES): Permission denied"
    // What a user reads: the cause in plain Russian where the program knows
    // the code ("нет прав доступа"), else the system's own text, with the
    // code's name for whoever looks it up: "нет прав доступа (EACCES)".
    static std::string Reason(int code);

private:
    int code_;
};

}  // namespace platform
