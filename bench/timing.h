// Measuring one case of the benchmark: wall-clock times of repeated runs,
// summed up as median, minimum and maximum, and the process's peak memory.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Times {
    std::vector<double> seconds;  // one per run, in the order run

    double Median() const;
    double Min() const;
    double Max() const;
};

// Seconds that `work` takes, on the steady clock.
double TimeOnce(const std::function<void()>& work);

// Seconds that `cat PATH > /dev/null` takes as a whole process.
double TimeCat(const std::string& path);

// The peak resident set of this process so far, in MiB (getrusage).
double PeakRssMiB();

}  // namespace bench
