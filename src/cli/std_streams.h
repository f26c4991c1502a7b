// Standard output and error as abonix-cli sees them on every system: they
// take UTF-8. On Windows a console is written in UTF-16, so that Cyrillic
// survives there too; redirected output is UTF-8 bytes everywhere.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

namespace cli {

// Exit status when standard output turns out to be a pipe whose reader has
// gone (`abonix-cli find ... | head`): the status of a program that SIGPIPE
// ended, which is how other Unix tools end there.
inline constexpr int kPipeClosed = 141;

// Standard output (buffered; line by line on a terminal) or standard error
// (written at once). A write error raises platform::IoError; a closed pipe
// ends the program quietly with kPipeClosed. Errors on standard error are
// ignored: there is nowhere left to tell them.
class StdStreamBuf : public std::streambuf {
public:
    enum Which { kOut, kErr };
    explicit StdStreamBuf(Which which);
    ~StdStreamBuf() override;
    StdStreamBuf(const StdStreamBuf&) = delete;
    StdStreamBuf& operator=(const StdStreamBuf&) = delete;

    void Flush();

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void Open();                                 // the system's handle, and whether it is a terminal
    void Emit(const char* data, std::size_t n);  // to the system, all of it
    [[noreturn]] static void EndOnClosedPipe();

    Which which_;
    std::intptr_t handle_ = -1;
    bool terminal_ = false;
    std::vector<char> buf_;
    std::size_t used_ = 0;
    std::string partial_;  // the start of a UTF-8 sequence that a console write held back
};

}  // namespace cli
