#include "file/page_buffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

PageBuffer::~PageBuffer() { Release(); }

void PageBuffer::Release() {
    Unmap(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

void PageBuffer::Reserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    const std::size_t capacity = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    char* fresh = Map(capacity);
    if (size_) std::memcpy(fresh, data_, size_);
    Unmap(data_, capacity_);
    data_ = fresh;
    capacity_ = capacity;
}

// Even an extension by no bytes (the entries of a table whose fields are all
// of length 0) gets mapped room, so that callers never copy to or compare at
// a null address.
char* PageBuffer::Extend(std::size_t n) {
    if (size_ + n > capacity_ || data_ == nullptr) Reserve(std::max({capacity_ * 2, size_ + n, std::size_t{1}}));
    char* at = data_ + size_;
    size_ += n;
    return at;
}

}  // namespace platform
