#include "file/page_buffer.h"

#include <windows.h>
#include <new>

namespace platform {

char* PageBuffer::Map(std::size_t bytes) {
    // Committed at once; Windows hands out the pages themselves on first touch.
    void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
    return static_cast<char*>(p);
}

void PageBuffer::Unmap(char* p, std::size_t) {
    if (p) VirtualFree(p, 0, MEM_RELEASE);
}

}  // namespace platform
