// The store operations the benchmark times, each as a case: an untimed
// preparation and the timed work, which gives a count to print beside the
// time (records found or read) so that a fast but wrong run shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/base.h"

namespace bench {

struct StoreCase {
    std::string name;
    std::function<void()> prepare;  // not timed; may be empty
    std::function<std::int64_t()> work;
};

struct Criteria {
    std::string fioPrefix;   // code page 866
    std::string telPattern;  // '?' matches any byte
};

// The cases over `base`, which stays open at `path` while they run.
std::vector<StoreCase> StoreCases(store::TBase& base, const std::string& path, const Criteria& criteria);

}  // namespace bench
