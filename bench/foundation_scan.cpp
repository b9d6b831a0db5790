// Scanning and formatting of 10^6 values: real numbers with multiplier
// letters, lengths with units, engineering and length texts, and whole
// expressions. Each iteration handles every value once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/expreval.h"
#include "foundation/numformat.h"
#include "foundation/scanner.h"

namespace {

// The scanning loops also check their counts against this, so each input must hold exactly this
// many values.
constexpr int VALUES = 1000000;

// A reproducible spread of values over the whole suffix range.
std::vector<double> sample_values()
{
  std::vector<double> values;
  values.reserve(VALUES);
  // A fixed seed gives the same values in every run; the unsigned product wraps around by
  // definition.
  std::uint32_t seed = 12345;
  for (int i = 0; i < VALUES; i++) {
    seed = seed * 1664525 + 1013904223;
    // From 1 to 10.998, in steps of 0.001.
    double mantissa = 1 + (seed >> 8) % 9999 / 1000.0;
    // From -15 to 11. The cast comes before the subtraction, which would otherwise wrap around in
    // unsigned arithmetic.
    int exponent = static_cast<int>(seed % 27) - 15;
    double v = mantissa;
    for (int e = 0; e < exponent; e++) v *= 10;
    for (int e = 0; e > exponent; e--) v /= 10;
    values.push_back((seed & 0x80000000) ? -v : v);
  }
  return values;
}

// One text of blank-separated values in the form a user types them.
std::string value_text(bool suffix_as_point)
{
  std::string text;
  char buf[NUMTEXT_SIZE];
  for (double v : sample_values()) {
    // Appended at once, because the next call reuses the buffer.
    text += format_eng(v, 3, suffix_as_point, buf);
    text += ' ';
  }
  return text;
}

void BM_scan_real(benchmark::State& state)
{
  // The benchmark's argument, 0 or 1, chooses the suffix form. The text is built outside the timed
  // loop.
  std::string text = value_text(state.range(0) != 0);
  for (auto _ : state) {
    // Scanning advances the pointer, so each iteration has to start again from the beginning.
    const char* p = text.c_str();
    double v, sum = 0;
    int n = 0;
    while (scan_real(&p, &v)) {
      sum += v;
      n++;
    }
    benchmark::DoNotOptimize(sum);
    // A scan that stops early would do less work and look faster than it is.
    if (n != VALUES) state.SkipWithError("not every value was read");
  }
  state.SetItemsProcessed(state.iterations() * VALUES);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_scan_real)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_scan_length(benchmark::State& state)
{
  // The count must match the seed % 8 below. The generator's low three bits run through all eight
  // values in turn, so each unit appears equally often.
  static const char* const units[] = {"mm", "in", "th", "", "'6", "um", "\"", "cm"};
  std::string text;
  std::uint32_t seed = 7;
  for (int i = 0; i < VALUES; i++) {
    seed = seed * 1664525 + 1013904223;
    // The fraction isn't padded with zeros: the first seed gives "48.98th,", while a remainder of
    // 5 gives "5.5".
    text += std::to_string(seed % 50) + "." + std::to_string(seed % 100) + units[seed % 8] + ",";
  }
  for (auto _ : state) {
    const char* p = text.c_str();
    std::int32_t v;
    std::int64_t sum = 0;
    int n = 0;
    // The comma is looked for only after a length was read, so a unit that is left unread ends the
    // loop and shows up in the count.
    while (scan_length(&p, &v, 2540000, 1) && scan_char(&p, ',')) {
      sum += v;
      n++;
    }
    benchmark::DoNotOptimize(sum);
    if (n != VALUES) state.SkipWithError("not every length was read");
  }
  state.SetItemsProcessed(state.iterations() * VALUES);
}
BENCHMARK(BM_scan_length)->Unit(benchmark::kMillisecond);

void BM_format_eng(benchmark::State& state)
{
  std::vector<double> values = sample_values();
  char buf[NUMTEXT_SIZE];
  for (auto _ : state) {
    size_t total = 0;
    // Adding up the first characters makes use of every text, so that no call can be dropped.
    for (double v : values) total += format_eng(v, static_cast<int>(state.range(0)), 0, buf)[0];
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * VALUES);
}
BENCHMARK(BM_format_eng)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_format_length(benchmark::State& state)
{
  std::vector<std::int32_t> counts;
  counts.reserve(VALUES);
  std::uint32_t seed = 99;
  for (int i = 0; i < VALUES; i++) {
    seed = seed * 1664525 + 1013904223;
    // From -1000000 to 999999, so both signs are formatted.
    counts.push_back(static_cast<std::int32_t>(seed % 2000000) - 1000000);
  }
  char buf[NUMTEXT_SIZE];
  for (auto _ : state) {
    size_t total = 0;
    for (std::int32_t c : counts) total += format_length(c, nullptr, 2540, buf)[0];
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * VALUES);
}
BENCHMARK(BM_format_length)->Unit(benchmark::kMillisecond);

void BM_eval_expr(benchmark::State& state)
{
  std::vector<std::string> texts;
  texts.reserve(VALUES);
  char buf[NUMTEXT_SIZE];
  std::vector<double> values = sample_values();
  for (int i = 0; i < VALUES; i++) {
    std::string a = format_eng(values[i], 3, 1, buf);
    // Only the first operand varies; the brackets, operators and other operands are the same in
    // every expression.
    texts.push_back("(" + a + " + 4k7) * 2 / 3 - $1F");
  }
  for (auto _ : state) {
    double sum = 0;
    for (const std::string& t : texts) {
      // A fresh pointer for each pass, since the evaluator is given its address and the text must
      // be read again next time.
      const char* p = t.c_str();
      sum += eval_expr(&p, nullptr);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * VALUES);
}
BENCHMARK(BM_eval_expr)->Unit(benchmark::kMillisecond);

}  // namespace
