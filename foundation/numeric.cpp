#include "foundation/numeric.h"

#include <cfenv>
#include <cmath>
#include <limits>

const double E12_SERIES[13] = {1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2, 10.0};
const double E24_SERIES[25] = {1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0, 3.3,
                               3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1, 10.0};

int sign_of(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

double decade_of(double x)
{
  double m = std::fabs(x);
  if (!(m > 0) || !std::isfinite(m)) return sign_of(x) * std::pow(10.0, std::floor(std::log10(m)));
  double e = std::floor(std::log10(m));
  double d = std::pow(10.0, e);
  // log10 can round across a power of ten; keep d <= |x| < the next power.
  if (d > m)
    d = std::pow(10.0, e - 1);
  else if (std::pow(10.0, e + 1) <= m)
    d = std::pow(10.0, e + 1);
  return sign_of(x) * d;
}

double round_to_series(double x, const double* table, int steps)
{
  if (!(x > 0) || !std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  // Far down the subnormals the decade itself is not representable.
  if (x < 1e-290) return round_to_series(x * 1e300, table, steps) * 1e-300;
  double d = decade_of(x);
  double c = x / d;
  for (int i = 0; i < steps; ++i) {
    if (c < std::sqrt(table[i] * table[i + 1])) return d * table[i];
    if (c <= table[i + 1]) return d * table[i + 1];
  }
  // Only a quotient rounded up past the top of the decade gets here.
  return d * table[steps];
}

double round_e12(double x) { return round_to_series(x, E12_SERIES, 12); }

double round_e24(double x) { return round_to_series(x, E24_SERIES, 24); }

double round_up_125(double x)
{
  if (x < 0) return -round_up_125(-x);
  double d = decade_of(x);
  double c = x / d;
  if (c <= 1) return d;
  if (c <= 2) return 2 * d;
  if (c <= 5) return 5 * d;
  return 10 * d;
}

double round_real(double x) { return std::nearbyint(x); }

std::int32_t round_int(double x)
{
  double r = std::nearbyint(x);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}
