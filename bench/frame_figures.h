// What the frame benchmarks count, shared by them.
#ifndef BENCH_FRAME_FIGURES_H
#define BENCH_FRAME_FIGURES_H

#include <sys/resource.h>

#include <algorithm>
#include <vector>

// Page faults the process has taken so far: a steady frame should take none.
inline long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

#endif  // BENCH_FRAME_FIGURES_H
