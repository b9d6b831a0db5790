// The magnitude spectrum behind the Fourier graph.
#pragma once

enum FFTWINDOW { WINDOW_RECTANGULAR = 0, WINDOW_TRIANGULAR = 1, WINDOW_HANN = 2, WINDOW_WELCH = 3 };

double window_triangular(int i, int n);
double window_hann(int i, int n);
double window_welch(int i, int n);

// In place, unscaled, over data already in bit-reversed order; n a power of two.
void fft_transform(double* re, double* im, int n);

// The n / 2 root-mean-square magnitudes of the samples, in blocks of n that
// overlap by half (the first zero-padded when short), each windowed and the
// sum normalised by blocks times the window sum. n is a power of two, at
// least 2; window is one of FFTWINDOW.
void fft_spectrum(const double* samples, int count, double* bins, int n, int window);
