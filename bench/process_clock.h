#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

namespace trelmor::bench {

// CPU seconds used so far: by the whole process, or by what `clock` names.
inline double cpu_seconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The middle of the runs' figures (the upper middle for an even count).
inline double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace trelmor::bench
