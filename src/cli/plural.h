// A Russian count with its noun in the right form: 1 знак, 2 знака, 5 знаков.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

inline std::string Counted(std::int64_t n, const char* one, const char* few, const char* many) {
    const std::int64_t last = n % 10, lastTwo = n % 100;
    const char* word = lastTwo >= 11 && lastTwo <= 14 ? many : last == 1 ? one : last >= 2 && last <= 4 ? few : many;
    return std::to_string(n) + " " + word;
}

}  // namespace cli
