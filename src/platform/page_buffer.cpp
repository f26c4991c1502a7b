/*
 * Grows a byte buffer held in mapped pages. Reserve maps a larger block, copies the used bytes and
 * unmaps the old block, so an Extend that grows makes earlier pointers invalid.
 */
#include "platform/page_buffer.h"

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
    // Rounds up to a multiple of 2 MiB: 2097153 bytes take 4194304.
    const std::size_t capacity = (bytes + (1u << 21) - 1) & ~std::size_t((1u << 21) - 1);
    char* fresh = Map(capacity);
    if (size_) std::memcpy(fresh, data_, size_);
    Unmap(data_, capacity_);
    data_ = fresh;
    capacity_ = capacity;
}

char* PageBuffer::Extend(std::size_t n) {
    if (size_ + n > capacity_) Reserve(capacity_ * 2 > size_ + n ? capacity_ * 2 : size_ + n);
    char* at = data_ + size_;
    size_ += n;
    return at;
}

}  // namespace platform
