/*
 * Checks the fast transform and the averaged spectrum built on it against a plain DFT and against
 * signals whose result can be worked out by hand. The transform works in place and expects its
 * input in bit-reversed order. The spectrum takes real samples, cuts them into half-overlapping
 * windowed blocks and gives n/2 bins scaled by the sum of the window weights. Random inputs use
 * fixed seeds, so a failure can be repeated.
 */
#include "foundation/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

using std::numbers::pi;

// Reverses as many low bits as n needs, with n a power of two. For n = 8, i = 3 goes 011 to 110: r
// becomes 1, 3, then 6.
int reverse_bits(int i, int n)
{
  int r = 0;
  for (int b = 1; b < n; b <<= 1, i >>= 1) r = (r << 1) | (i & 1);
  return r;
}

// The transform's sign convention: X[k] = sum x[j] e^{+2 pi i jk / n}.
std::vector<std::complex<double>> direct_dft(const std::vector<std::complex<double>>& x)
{
  int n = static_cast<int>(x.size());
  std::vector<std::complex<double>> out(x.size());
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j) out[k] += x[j] * std::polar(1.0, 2 * pi * j * k / n);
  return out;
}

TEST(Fft, TransformAgreesWithDirectDft)
{
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> value(-10, 10);
  for (int n : {2, 4, 8, 64, 256}) {
    std::vector<std::complex<double>> x(n);
    for (auto& v : x) v = {value(rng), value(rng)};
    std::vector<double> re(n), im(n);
    for (int i = 0; i < n; ++i) {
      // Only the input is permuted; the output is compared in natural order.
      re[reverse_bits(i, n)] = x[i].real();
      im[reverse_bits(i, n)] = x[i].imag();
    }
    fft_transform(re.data(), im.data(), n);
    auto expected = direct_dft(x);
    for (int k = 0; k < n; ++k) {
      // The tolerance grows with n because more rounded terms are added into each output.
      EXPECT_NEAR(re[k], expected[k].real(), 1e-9 * n) << "n=" << n << " k=" << k;
      EXPECT_NEAR(im[k], expected[k].imag(), 1e-9 * n) << "n=" << n << " k=" << k;
    }
  }
}

TEST(Fft, SpectrumOfARandomBlockMatchesTheDirectDft)
{
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> value(-1, 1);
  const int n = 32;
  std::vector<double> samples(n);
  for (double& s : samples) s = value(rng);
  // The loop index is passed on as the window selector, so the choice of weights below must follow
  // the same numbering. Window 0 weighs each sample by 1.
  for (int window = 0; window < 4; ++window) {
    std::vector<std::complex<double>> x(n);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      double w = window == 1   ? window_triangular(i, n)
                 : window == 2 ? window_hann(i, n)
                 : window == 3 ? window_welch(i, n)
                               : 1;
      x[i] = w * samples[i];
      sum += w;
    }
    auto X = direct_dft(x);
    std::vector<double> bins(n / 2);
    fft_spectrum(samples.data(), n, bins.data(), n, window);
    // Bin 0 has no mirror image, so it is a plain magnitude. The other bins join k and n - k as
    // the root of their summed squares; n/2 itself is not reported.
    EXPECT_NEAR(bins[0], std::abs(X[0]) / sum, 1e-12);
    for (int k = 1; k < n / 2; ++k)
      EXPECT_NEAR(bins[k], std::sqrt(std::norm(X[k]) + std::norm(X[n - k])) / sum, 1e-12) << window << " " << k;
  }
}

TEST(Fft, ConstantAndSine)
{
  std::vector<double> bins(4);
  std::vector<double> constant(8, 2.5);
  fft_spectrum(constant.data(), 8, bins.data(), 8, WINDOW_RECTANGULAR);
  const double flat[] = {2.5, 0, 0, 0};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(bins[k], flat[k], 1e-12) << k;

  std::vector<double> sine(8);
  // Amplitude 3 at two cycles per block gives magnitude 12 in X[2] and X[6]. The bin is sqrt(144 +
  // 144) / 8 = 3 / sqrt(2), the RMS value of the sine.
  for (int i = 0; i < 8; ++i) sine[i] = 3 * std::sin(2 * pi * 2 * i / 8);
  fft_spectrum(sine.data(), 8, bins.data(), 8, WINDOW_RECTANGULAR);
  const double peak[] = {0, 0, 3 / std::sqrt(2.0), 0};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(bins[k], peak[k], 1e-9) << k;
}

TEST(Fft, BlocksOverlapByHalfAndOnlyWholeOnesFollow)
{
  // Zeros then ones: the mean of each block shows which blocks were taken.
  std::vector<double> samples(16, 1.0);
  for (int i = 0; i < 8; ++i) samples[i] = 0;
  struct CASE {
    int count;
    double bin0;  // the average block mean
  };
  // Blocks of 8 start every 4 samples. The second needs samples 4 to 11, so 11 samples give one
  // block and 12 give two; at 16 the means 0, 0.5 and 1 average to 0.5.
  const CASE cases[] = {
      {11, 0.0},                  // one block
      {12, (0 + 0.5) / 2},        // two
      {16, (0 + 0.5 + 1.0) / 3},  // three
  };
  std::vector<double> bins(4);
  for (const CASE& c : cases) {
    fft_spectrum(samples.data(), c.count, bins.data(), 8, WINDOW_RECTANGULAR);
    EXPECT_NEAR(bins[0], c.bin0, 1e-12) << c.count;
  }
  // The padding counts in the mean: four ones over a full block of 8 give 0.5.
  std::vector<double> four(4, 1.0);  // one zero-padded block
  fft_spectrum(four.data(), 4, bins.data(), 8, WINDOW_RECTANGULAR);
  EXPECT_NEAR(bins[0], 0.5, 1e-12);
}

TEST(Fft, WindowSums)
{
  struct CASE {
    double (*window)(int, int);
    double sum;
  };
  // The sums are for n = 8. A parabola 1 - ((i - 4) / 4)^2, for example, gives 8 - 44 / 16 = 5.25.
  const CASE cases[] = {{window_triangular, 4}, {window_hann, 4}, {window_welch, 5.25}};
  for (const CASE& c : cases) {
    double sum = 0;
    for (int i = 0; i < 8; ++i) sum += c.window(i, 8);
    EXPECT_NEAR(sum, c.sum, 1e-12);
  }
}

}  // namespace
