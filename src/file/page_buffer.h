// A large, growable byte buffer taken straight from the system's pages. The
// found list of a search that matches millions of records lives here: sized
// from the file before the scan, it is filled once without being moved, and
// on systems that allow it with huge pages, so that the fresh pages cost few
// faults; emptied with Clear, it keeps its pages for the next list.
#pragma once

#include <cstddef>

namespace platform {

class PageBuffer {
public:
    // The pages the system gives such a buffer where it can: the room is
    // taken in whole ones.
    static constexpr std::size_t kLargePage = std::size_t{1} << 21;

    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    // Makes room for at least `bytes` in all; keeps the contents.
    void Reserve(std::size_t bytes);
    // Room for n more bytes at the end; returns where they go.
    char* Extend(std::size_t n);
    // Keeps the first n bytes (n at most Size).
    void Truncate(std::size_t n) { size_ = n < size_ ? n : size_; }
    void Release();  // gives the pages back; the buffer is empty
    // Empty, keeping the pages: filling it again up to its room costs no
    // fresh memory, which the system would first have to clear.
    void Clear() { size_ = 0; }
    std::size_t Room() const { return capacity_; }

    char* Data() { return data_; }
    const char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    static char* Map(std::size_t bytes);
    static void Unmap(char* p, std::size_t bytes);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace platform
