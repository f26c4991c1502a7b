// The libFuzzer entry: every input is written to one table file of this
// process and run through the store.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "table_harness.h"

namespace {

const std::string& TablePath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/abonix-fuzz-" + std::to_string(::getpid()) + ".dbf";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::RunTableHarness(std::string_view(reinterpret_cast<const char*>(data), size), TablePath());
    return 0;
}
