/*
 * Checks rounding to the E12 and E24 series, 1-2-5 steps, decades, integer rounding and the
 * running checksum. Fixed tables give the plain cases. A search over random values then confirms
 * the choice of series value independently, and values right beside powers of ten test the decade,
 * where a logarithm is easily off by one. NaN is the expected answer for input that has no series
 * value.
 */
#include "foundation/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "foundation/checksum.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

void expect_same(double got, double expected, const char* what)
{
  // NaN is not near anything, itself included, so it needs its own check. The tolerance is
  // relative, which means an expected 0 has to match exactly.
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(got)) << what << " gave " << got;
  else
    EXPECT_NEAR(got, expected, std::fabs(expected) * 1e-12) << what;
}

TEST(Numeric, SeriesFollowIec60063)
{
  const double e12[] = {1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2, 10.0};
  const double e24[] = {1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0, 3.3,
                        3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1, 10.0};
  // The thirteenth entry is 10, the first value of the next decade, which is why 9100 can round up
  // to 10000.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(E12_SERIES[i], e12[i]);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(E24_SERIES[i], e24[i]);
  // Every series value in any decade rounds to itself.
  for (double d : {1e-12, 1e-3, 1.0, 1e3, 1e6}) {
    for (int i = 0; i < 12; ++i) expect_same(round_e12(e12[i] * d), e12[i] * d, "E12 value");
    for (int i = 0; i < 24; ++i) expect_same(round_e24(e24[i] * d), e24[i] * d, "E24 value");
  }
}

TEST(Numeric, RoundToSeries)
{
  struct CASE {
    double (*round)(double);
    double x, expected;
  };
  // The border between two values is their geometric mean: for 4700 and 5600 it is about 5130.3,
  // so 5130 goes down and 5200 goes up. The arithmetic mean would be 5150.
  const CASE cases[] = {
      {round_e12, 4700, 4700},  {round_e12, 5000, 4700},       {round_e12, 5130, 4700}, {round_e12, 5200, 5600},
      {round_e12, 9100, 10000}, {round_e12, 4.8e-12, 4.7e-12}, {round_e12, 0, NaN},     {round_e12, -5, NaN},
      {round_e12, NaN, NaN},    {round_e24, 5000, 5100},       {round_e24, 1.05, 1.1},  {round_e24, 9000, 9100},
      {round_e24, 9.6, 10},     {round_e24, 0.999, 1.0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.x);
    expect_same(c.round(c.x), c.expected, "round");
  }
}

TEST(Numeric, RoundToSeriesPicksTheNearestOnALogScale)
{
  // The fixed seed repeats the same values from run to run, so a failure can be reproduced.
  std::mt19937_64 rng(12);
  std::uniform_real_distribution<double> exponent(-15, 12);
  for (int trial = 0; trial < 20000; ++trial) {
    double x = std::pow(10.0, exponent(rng));
    double got = round_e24(x);
    double best = NaN, best_distance = 1e300;
    // Tries three decades, starting one below that of x, so a nearest value across a decade border
    // is found too.
    for (double d = std::pow(10.0, std::floor(std::log10(x)) - 1), k = 0; k < 3; ++k, d *= 10)
      for (int i = 0; i < 24; ++i) {
        double v = E24_SERIES[i] * d, distance = std::fabs(std::log(x / v));
        if (distance < best_distance) best = v, best_distance = distance;
      }
    ASSERT_NEAR(got, best, best * 1e-9) << x;
  }
}

TEST(Numeric, RoundToSeriesIsNeverNaNForAPositiveValue)
{
  std::vector<double> xs = {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::max(), 1e-300, 1e300};
  // Just below and at every power of ten, where the decade is easiest to get wrong.
  for (int e = -300; e <= 300; ++e) {
    double p = std::pow(10.0, e);
    xs.push_back(p);
    xs.push_back(std::nextafter(p, 0.0));
    xs.push_back(std::nextafter(p, 1e308));
  }
  for (double x : xs) {
    EXPECT_FALSE(std::isnan(round_e12(x))) << x;
    EXPECT_FALSE(std::isnan(round_e24(x))) << x;
    EXPECT_GT(round_e12(x), 0) << x;
  }
  // The promise covers finite values only, since infinity belongs to no decade.
  EXPECT_TRUE(std::isnan(round_e12(std::numeric_limits<double>::infinity())));
}

TEST(Numeric, RoundUp125AndDecade)
{
  struct CASE {
    double x, up, decade;
  };
  // Negative values step away from zero, so -3 gives -5. A value that is already a step stays, and
  // 101 goes on to 200.
  const CASE cases[] = {
      {3, 5, 1},    {0.15, 0.2, 0.1}, {100, 100, 100}, {101, 200, 100},       {2, 2, 1}, {7, 10, 1},
      {-3, -5, -1}, {0, 0, 0},        {350, 500, 100}, {-0.03, -0.05, -0.01}, {1, 1, 1}, {0.999, 1, 0.1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.x);
    expect_same(round_up_125(c.x), c.up, "round_up_125");
    expect_same(decade_of(c.x), c.decade, "decade_of");
  }
  for (int e = -300; e <= 300; ++e) {
    double below = std::nextafter(std::pow(10.0, e), 0.0);
    // The logarithm of a value just below 1000 can round to exactly 3, yet its decade is still
    // 100.
    EXPECT_EQ(decade_of(below), std::pow(10.0, e - 1)) << e;
    EXPECT_EQ(decade_of(std::pow(10.0, e)), std::pow(10.0, e)) << e;
  }
}

TEST(Numeric, SignAndRounding)
{
  EXPECT_EQ(sign_of(2.5), 1);
  EXPECT_EQ(sign_of(-1e-300), -1);
  EXPECT_EQ(sign_of(0.0), 0);
  EXPECT_EQ(sign_of(NaN), 0);
  struct CASE {
    double x;
    std::int32_t expected;
  };
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const CASE cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.6, 3}, {-2.6, -3}, {0.5, 0}, {2147483647.0, 2147483647}};
  for (const CASE& c : cases) {
    EXPECT_EQ(round_int(c.x), c.expected) << c.x;
    EXPECT_EQ(round_real(c.x), c.expected) << c.x;
  }
  // Values that do not fit and NaN share one result, INT32_MIN, so a caller cannot tell them
  // apart.
  EXPECT_EQ(round_int(3e9), INT32_MIN);
  EXPECT_EQ(round_int(NaN), INT32_MIN);
}

TEST(Checksum, KnownValues)
{
  std::uint32_t s = 0, b = 0;
  checksum_string(s, "abc");
  checksum_bytes(b, "abc", 3);
  EXPECT_EQ(s, 0x41045FC1u);
  EXPECT_EQ(b, 0x41045FC1u);

  std::uint32_t one = 0, cut = 0;
  checksum_string(one, "a");
  // The literal is split because "\xB5bc" would be read as one longer hex escape. checksum_string
  // stops at the high byte, so only "a" counts.
  checksum_string(cut,
                  "a\xB5"
                  "bc");
  EXPECT_EQ(cut, one);

  std::uint32_t high = 0;
  checksum_bytes(high, "a\xB5", 2);  // the byte variant does take high bytes
  EXPECT_NE(high, one);

  std::uint32_t start = 0x12345678u, kept = start;
  checksum_bytes(kept, "abc", 0);
  // A negative length is treated like zero and leaves the sum unchanged.
  checksum_bytes(kept, "abc", -4);
  checksum_string(kept, "");
  EXPECT_EQ(kept, start);
}

TEST(Checksum, FeedsInPieces)
{
  // The sum itself is all that passes between calls, so text may be split anywhere and the two
  // functions mixed. Starting at 7 shows that the old value is carried on.
  std::uint32_t whole = 7, pieces = 7;
  checksum_string(whole, "PARTITION R1 10k");
  checksum_string(pieces, "PARTITION ");
  checksum_bytes(pieces, "R1 10k", 6);
  EXPECT_EQ(whole, pieces);
}

}  // namespace
