// Values with engineering suffixes and lengths in a chosen or automatically
// picked unit. Numbers print in the C locale with the C library's own forms
// ("inf", "nan", two-digit exponents). Without a buffer the text lies in a
// static buffer of the function, valid until its next call.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for every text of format_eng and format_length.
constexpr size_t NUMTEXT_SIZE = 32;

// x to about digits significant digits with a suffix T G M k m u n p f
// ("4.70k"); with suffix_as_point the suffix stands for the decimal point
// ("4k70"). Tiny values give "0.00"; values beyond the suffix scale
// (1000T and up) the exponent form ("1.00e+15").
const char* format_eng(double x, int digits, int suffix_as_point, char* buffer = nullptr, size_t size = NUMTEXT_SIZE);

// The display unit, in internal units per unit, for count steps of resolution
// internal units each.
std::int32_t pick_length_unit(std::int32_t count, std::int32_t resolution);

// count steps of resolution internal units in the picked unit ("1in", "2.5mm");
// the unit goes to unit when given.
const char* format_length(std::int32_t count, std::int32_t* unit, std::int32_t resolution, char* buffer = nullptr,
                          size_t size = NUMTEXT_SIZE);
