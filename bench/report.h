// The benchmark's table: one line per case with its median, minimum and
// maximum time, the median's ratio to cat, the count it gave and the
// process's peak memory after its first run.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "store_cases.h"
#include "timing.h"

namespace bench {

struct CaseResult {
    Times times;
    std::int64_t count = 0;
    double peakMiBAfter = 0;
};

struct Results {
    explicit Results(std::size_t caseCount) : cases(caseCount) {}
    Times cat;
    std::vector<CaseResult> cases;
};

void PrintReport(std::ostream& out, const std::string& table, store::TBase& base, const std::string& fio,
                 const std::string& tel, const std::vector<StoreCase>& cases, const Results& results);

}  // namespace bench
