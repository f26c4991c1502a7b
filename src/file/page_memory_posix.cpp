/*
 * Supplies PageBuffer's pages with mmap and returns them with munmap.
 */
#include "file/page_buffer.h"

#include <sys/mman.h>
#include <cstring>
#include <new>

namespace platform {

char* PageBuffer::Map(std::size_t bytes) {
    // MAP_NORESERVE sets no swap aside for room that may never be filled.
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, bytes, MADV_HUGEPAGE);  // only advice: fine if the system says no
#endif
    return static_cast<char*>(p);
}

void PageBuffer::Unmap(char* p, std::size_t bytes) {
    if (p) ::munmap(p, bytes);
}

}  // namespace platform
