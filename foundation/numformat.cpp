#include "foundation/numformat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/numeric.h"
#include "foundation/scanner.h"

#include <locale.h>

namespace {

// Texts go to files and dialogs alike: the decimal point is always '.',
// whatever locale the process has been given.
class C_NUMERIC {
 public:
  C_NUMERIC()
  {
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    previous = uselocale(c_locale);
  }
  ~C_NUMERIC() { uselocale(previous); }
  C_NUMERIC(const C_NUMERIC&) = delete;
  C_NUMERIC& operator=(const C_NUMERIC&) = delete;

 private:
  locale_t previous;
};

// The caller's buffer, or the function's own one when none is given.
template <size_t N>
char* out_buffer(char* buffer, size_t& size, char (&own)[N])
{
  if (buffer) return buffer;
  size = N;
  return own;
}

}  // namespace

const char* format_eng(double x, int digits, int suffix_as_point, char* buffer, size_t size)
{
  C_NUMERIC c_numeric;
  static char own[NUMTEXT_SIZE];
  buffer = out_buffer(buffer, size, own);
  if (size == 0) return buffer;
  if (!std::isfinite(x)) {
    snprintf(buffer, size, "%g", x);
    return buffer;
  }
  if (digits > 15) digits = 15;

  static const double scales[] = {1e12, 1e9, 1e6, 1e3, 1, 1e-3, 1e-6, 1e-9, 1e-12, 1e-15, 1e-18};
  static const char* const suffixes[] = {"T", "G", "M", "k", "", "m", "u", "n", "p", "f", "Z"};
  constexpr int stop_mark = 10;
  double ax = std::fabs(x);
  int i = 0;
  while (ax / scales[i] < 0.999999999999999 && i < stop_mark) i++;
  if (i == stop_mark) {
    snprintf(buffer, size, "0.00");
    return buffer;
  }
  double v = ax / scales[i];
  if (v >= 1000) {
    // Beyond the largest suffix: the plain form would grow without bound.
    snprintf(buffer, size, "%.*e", digits > 1 ? digits - 1 : 0, x);
    return buffer;
  }

  int precision, width;
  if (v >= 99.99000000000001) {
    precision = 0;
    width = 3;
  } else {
    precision = (digits > 2) + (v < 9.999000000000002);
    width = digits >= 3 ? 4 : (v >= 9.999000000000002 ? 2 : 3);
  }
  if (digits >= 4) {
    precision += digits - 3;
    width += digits - 3;
  }

  const char* suffix = suffixes[i];
  if (!suffix_as_point) {
    snprintf(buffer, size, "%*.*f%s", width, precision, x / scales[i], suffix);
    return buffer;
  }
  snprintf(buffer, size, "%*.*f", width, precision, x / scales[i]);
  if (*suffix) {
    if (char* point = strchr(buffer, '.')) {
      *point = *suffix;
    } else {
      size_t len = strlen(buffer);
      if (len + 1 < size) {
        buffer[len] = *suffix;
        buffer[len + 1] = 0;
      }
    }
  }
  return buffer;
}

std::int32_t pick_length_unit(std::int32_t count, std::int32_t resolution)
{
  double r = resolution;
  std::int32_t base = resolution;
  if (2540 < r && r < 100000)
    base = 100000;
  else if (100 < r && r < 2540)
    base = 2540;
  else if (1 < r && r < 100)
    base = 100;
  double magnitude = std::fabs(static_cast<double>(count));
  if (magnitude < 100) return base;

  double length = magnitude * r;
  // The coarsest step of each system that the length lies on.
  auto grid_step = [&](std::int64_t step, std::int64_t lowest) -> std::int64_t {
    for (; step >= lowest && step >= r; step /= 10)
      if (std::fmod(length + r / 2, static_cast<double>(step)) < r) return step;
    return 0;
  };
  std::int64_t imperial = grid_step(2540000, 254);
  std::int64_t metric = grid_step(100000000, 100);
  if (imperial && (!metric || imperial > metric)) return length >= 254000 ? 2540000 : 2540;
  return length >= 10000 ? 100000 : 100;
}

const char* format_length(std::int32_t count, std::int32_t* unit, std::int32_t resolution, char* buffer, size_t size)
{
  C_NUMERIC c_numeric;
  static char own[NUMTEXT_SIZE];
  buffer = out_buffer(buffer, size, own);
  if (size == 0) return buffer;
  if (count == 0) {
    snprintf(buffer, size, "0");
    return buffer;
  }
  std::int32_t u = pick_length_unit(count, resolution);
  if (unit) *unit = u;
  double v = static_cast<double>(count) * resolution / u;
  const char* suffix = "";
  if (u == 1) {
    suffix = "nm";
    v *= 10;
  } else {
    for (const LENGTHUNIT* entry = length_units; entry->name; entry++) {
      if (entry->units == u && strcmp(entry->name, "nm") != 0 && strcmp(entry->name, "mil") != 0) {
        suffix = entry->name;
        break;
      }
    }
  }
  int decimals = 0;
  if (resolution != 0 && u / resolution > 0)
    decimals = static_cast<int>(std::floor(std::log10(static_cast<double>(u / resolution))));
  if (decimals < 0) decimals = 0;
  double scale = std::pow(10.0, decimals);
  v = round_real(v * scale) / scale;
  snprintf(buffer, size, "%g%s", v, suffix);
  return buffer;
}
