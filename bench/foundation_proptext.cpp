// Property lookup and change in long property texts. Every operation reads
// the text line by line from the start, so its cost grows linearly with the
// text's size (the complexity fit reports it).
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/proptext.h"

namespace {

// n entries "P<i>=VALUE<i>" in a few sections, every tenth one hidden.
std::string make_text(int n)
{
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i % 1000 == 0) text.append("*SECTION").append(std::to_string(i / 1000)).append("\n");
    const bool hidden = i % 10 == 9;
    if (hidden) text += '{';
    text.append("P").append(std::to_string(i)).append("=VALUE").append(std::to_string(i));
    text.append(hidden ? "}\n" : "\n");
  }
  return text;
}

void find_last(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  PROPTEXT p(make_text(n).c_str());
  const std::string name = std::string("p").append(std::to_string(n - 1));
  for (auto _ : state) benchmark::DoNotOptimize(p.find_value(name.c_str()));
  state.SetComplexityN(n);
}
BENCHMARK(find_last)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

void find_first(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  PROPTEXT p(make_text(n).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(p.find_value("P0"));
}
BENCHMARK(find_first)->Arg(10000);

// A placed component's few properties, looked up by name as placing does.
void find_in_component(benchmark::State& state)
{
  PROPTEXT p("REF=U12\nVALUE=74HC00\n{PINOUT=DIP14}\nPKG=DIP 14\nPREFIX=U\n");
  for (auto _ : state) benchmark::DoNotOptimize(p.find_value("PREFIX"));
}
BENCHMARK(find_in_component);

void find_missing(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  PROPTEXT p(make_text(n).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(p.find_value("ABSENT"));
  state.SetComplexityN(n);
}
BENCHMARK(find_missing)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

void set_value(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  PROPTEXT p(make_text(n).c_str());
  int i = 0;
  for (auto _ : state) p.set_value(nullptr, "P5", (i++ & 1) ? "A" : "B", 0);
  state.SetComplexityN(n);
}
BENCHMARK(set_value)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

}  // namespace
