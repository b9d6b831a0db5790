// Preferred values, 1-2-5 steps, decades and rounding.
#pragma once

#include <cstdint>

// One decade of the IEC 60063 series, each followed by 10.0.
extern const double E12_SERIES[13];
extern const double E24_SERIES[25];

// The series value closest to x on a logarithmic scale (a value on the
// geometric mean of two neighbours goes up); not a number for x <= 0, not a
// number or infinite.
double round_to_series(double x, const double* table, int steps);
double round_e12(double x);
double round_e24(double x);

// The smallest of 1, 2, 5 and 10 times the decade of x not below |x|, with
// the sign of x; 0 for 0.
double round_up_125(double x);
// The signed power of ten at or below |x|; 0 for 0.
double decade_of(double x);
// 1, -1, or 0 for 0 and not a number.
int sign_of(double x);

// To the nearest whole number, halfway cases to the even one.
double round_real(double x);
// The same as a 32-bit integer; a value outside the range (or not a number)
// gives INT32_MIN, as the processor's conversion does.
std::int32_t round_int(double x);
