/*
 * Gathers output in a buffer and hands it to Emit when the buffer fills, on Flush or, on a
 * terminal, at a newline; standard error has no buffer and goes straight to Emit.
 */
#include "cli/std_streams.h"

#include <cstdlib>
#include <cstring>

namespace cli {

namespace {

constexpr std::size_t kOutBuffer = 1 << 16;

}  // namespace

StdStreamBuf::StdStreamBuf(Which which) : which_(which), buf_(which == kOut ? kOutBuffer : 0) { Open(); }

StdStreamBuf::~StdStreamBuf() {
    try {
        Flush();
    } catch (...) {  // the program's end already told the error, or cannot
    }
}

// _Exit runs no destructors, so nothing still buffered is written to the closed pipe.
void StdStreamBuf::EndOnClosedPipe() { std::_Exit(kPipeClosed); }

void StdStreamBuf::Flush() {
    if (used_ == 0) return;
    const std::size_t n = used_;
    used_ = 0;  // what failed to go out is not tried again
    Emit(buf_.data(), n);
}

std::streamsize StdStreamBuf::xsputn(const char* s, std::streamsize n) {
    const auto size = static_cast<std::size_t>(n);
    if (buf_.empty()) {  // unbuffered
        Emit(s, size);
        return n;
    }
    // With 65000 of 65536 bytes used, 1000 more flush first and are then copied; 70000 would go
    // out directly, after the older bytes to keep the order.
    if (used_ + size > buf_.size()) {
        Flush();
        if (size >= buf_.size()) {
            Emit(s, size);
            return n;
        }
    }
    std::memcpy(buf_.data() + used_, s, size);
    used_ += size;
    if (terminal_ && std::memchr(s, '\n', size)) Flush();
    return n;
}

StdStreamBuf::int_type StdStreamBuf::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    // Single characters take the same path as longer writes, so a lone newline also flushes a
    // terminal.
    xsputn(&c, 1);
    return ch;
}

int StdStreamBuf::sync() {
    Flush();
    return 0;
}

}  // namespace cli
