#pragma once
// A console reporter that keeps the time per iteration of each run and, after
// the runs, prints the time ratio per decade of n beside n log n and n^2:
// about 11-13 means n log n, about 100 n squared.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class DECADEREPORTER : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        std::string name = run.benchmark_name();
        times_[name.substr(0, name.find('/'))][run.complexity_n] = run.GetAdjustedRealTime();
      }
  }

  void summary() const
  {
    for (const auto& [name, by_n] : times_) {
      if (by_n.size() < 2) continue;  // run at one size only
      std::printf("%s: time ratio per decade of n", name.c_str());
      for (auto it = by_n.begin(), next = std::next(it); next != by_n.end(); ++it, ++next) {
        double ratio = next->second / it->second;
        double n0 = static_cast<double>(it->first), n1 = static_cast<double>(next->first);
        std::printf("  %g->%g: x%.1f (n log n: x%.1f, n^2: x%.0f)", n0, n1, ratio,
                    n1 * std::log(n1) / (n0 * std::log(n0)), (n1 / n0) * (n1 / n0));
      }
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, std::map<std::int64_t, double>> times_;
};

// The main of a benchmark program that ends with the decade summary.
inline int run_with_decade_summary(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  DECADEREPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.summary();
  benchmark::Shutdown();
  return 0;
}
