// Sorted-array insertion and lookup of natural-order names (NET1 ... NETn:
// their order is not the byte order, so every comparison reads the digits).
// After the runs a summary gives the time ratio per decade of n: about 11-13
// means n log n, about 100 would mean n squared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/decade_reporter.h"
#include "foundation/sortarray.h"

namespace {

std::vector<std::string> make_names(int n)
{
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) names.push_back("NET" + std::to_string(i));
  return names;
}

void insert_all(SORTARRAY& array, const std::vector<std::string>& names)
{
  for (const std::string& name : names) array.insert(name.c_str(), const_cast<char*>(name.c_str()));
}

void BM_SortArrayInsert(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> names = make_names(n);
  for (auto _ : state) {
    SORTARRAY array(0, DUP_OVERWRITE, nullptr);  // destruction leaves the names alone
    insert_all(array, names);
    benchmark::DoNotOptimize(array.items);
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}

// Lookups in random order pay a cache miss at most steps once the array
// outgrows the caches, so their ratio runs above n log n's; in name order the
// search paths stay cached and show the algorithm alone.
enum ORDER { IN_RANDOM_ORDER, IN_NAME_ORDER };

void find_all(benchmark::State& state, ORDER order)
{
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> names = make_names(n);
  SORTARRAY array(0, DUP_OVERWRITE, nullptr);
  insert_all(array, names);
  std::vector<const char*> keys;
  for (const std::string& name : names) keys.push_back(name.c_str());
  if (order == IN_RANDOM_ORDER) std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
  for (auto _ : state) {
    for (const char* key : keys) benchmark::DoNotOptimize(array.find(key));
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_SortArrayFind(benchmark::State& state) { find_all(state, IN_RANDOM_ORDER); }
void BM_SortArrayFindInOrder(benchmark::State& state) { find_all(state, IN_NAME_ORDER); }

BENCHMARK(BM_SortArrayInsert)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortArrayFind)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortArrayFindInOrder)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

int main(int argc, char** argv) { return run_with_decade_summary(argc, argv); }
