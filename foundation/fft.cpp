/*
 * Turns a run of samples into averaged magnitudes per frequency bin. fft_spectrum weights each
 * block with the chosen window, stores it in bit-reversed order, runs fft_transform on it and adds
 * up the magnitudes, which it scales at the end. The transform depends on that reordering and does
 * not do it itself. No state is kept between calls.
 */
#include "foundation/fft.h"

#include <cmath>
#include <numbers>
#include <vector>

double window_triangular(int i, int n)
{
  int h = n / 2;
  return 1.0 - std::fabs(static_cast<double>(i - h) / h);
}

double window_hann(int i, int n) { return (1.0 - std::cos(2.0 * std::numbers::pi * i / n)) * 0.5; }

double window_welch(int i, int n)
{
  int h = n / 2;
  double r = static_cast<double>(i - h) / h;
  return 1.0 - r * r;
}

namespace {

double weight(int window, int i, int n)
{
  switch (window) {
    case WINDOW_TRIANGULAR:
      return window_triangular(i, n);
    case WINDOW_HANN:
      return window_hann(i, n);
    case WINDOW_WELCH:
      return window_welch(i, n);
    default:
      return 1.0;
  }
}

// With bits 3, index 1 (001) goes to 4 (100) and index 3 (011) to 6 (110).
int bit_reversed(int i, int bits)
{
  int r = 0;
  for (int b = 0; b < bits; ++b, i >>= 1) r = (r << 1) | (i & 1);
  return r;
}

}  // namespace

void fft_transform(double* re, double* im, int n)
{
  // Each pass joins pairs of transforms of length h into transforms of length b, so the angle
  // below comes to 2 * pi * i / b.
  for (int b = 2; b <= n; b *= 2) {
    int h = b / 2;
    for (int i = 0; i < h; ++i) {
      double theta = (2.0 * std::numbers::pi / n) * ((n / b) * i);
      double c = std::cos(theta), s = std::sin(theta);
      for (int g = i; g < n; g += b) {
        double p = re[g + h], q = im[g + h];
        double u = p * c - q * s, t = p * s + q * c;
        // The differences are stored first, because re[g] and im[g] are overwritten by the sums.
        re[g + h] = re[g] - u;
        im[g + h] = im[g] - t;
        re[g] += u;
        im[g] += t;
      }
    }
  }
}

void fft_spectrum(const double* samples, int count, double* bins, int n, int window)
{
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  double window_sum = 0;
  if (window == WINDOW_RECTANGULAR)
    window_sum = n;
  else
    for (int i = 0; i < n; ++i) window_sum += weight(window, i, n);

  for (int k = 0; k < n / 2; ++k) bins[k] = 0;
  std::vector<double> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
  int offset = 0, blocks = 0;
  // With count 1024 and n 512 the blocks start at 0, 256 and 512; samples after the last full
  // block are not used.
  do {
    for (int i = 0; i < n; ++i) {
      double value = offset + i < count ? weight(window, i, n) * samples[offset + i] : 0.0;
      int at = bit_reversed(i, bits);
      re[at] = value;
      im[at] = 0;
    }
    fft_transform(re.data(), im.data(), n);
    bins[0] += std::sqrt(re[0] * re[0] + im[0] * im[0]);
    // Bin k takes in its mirror n - k, so with a rectangular window a sine of amplitude 1 that
    // fits bin k exactly ends as 0.707.
    for (int k = 1; k < n / 2; ++k)
      bins[k] += std::sqrt(re[k] * re[k] + re[n - k] * re[n - k] + im[k] * im[k] + im[n - k] * im[n - k]);
    offset += n / 2;
    ++blocks;
  } while (offset + n <= count);
  for (int k = 0; k < n / 2; ++k) bins[k] /= blocks * window_sum;
}
