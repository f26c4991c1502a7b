// One run of the store over arbitrary bytes taken as a table file: what the
// fuzzer calls for every input and what the regression test calls for every
// input that once found a fault.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// Writes `bytes` to `path` and, when the store opens it, runs the searches,
// the sorts, a sequential read, an update, an append, a delete and a block
// append on it; then checks the bytes as a table file and mends them when
// the check finds that it can.
// I/O errors and refused record numbers are outcomes, not faults; a broken
// rule of the store aborts the process.
void RunTableHarness(std::string_view bytes, const std::string& path);

}  // namespace fuzz
