// The error every failed file operation raises: it carries the operating
// system's code (errno, or GetLastError on Windows) and a Russian message
// that names the code and the file.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class IoError : public std::runtime_error {
public:
    IoError(int code, const std::string& path);
    int Code() const { return code_; }

    static std::string Describe(int code);  // "13 (EACCES): Permission denied"

private:
    int code_;
};

}  // namespace platform
