// Scanning functions over a text cursor (a pointer to a character pointer into
// a NUL-terminated text), used by every text format of the program. Each one
// advances the cursor past what it consumed and returns its success; unless
// told otherwise it skips blanks first, and a failing one may leave the cursor
// after those blanks. Character classes are ASCII (foundation/charclass.h).
//
// Functions that copy into a caller's buffer take its size (the array forms
// take it from the array) and never write past it.
#pragma once

#include <cstddef>
#include <cstdint>

// Internal length units (10 nm) per unit.
constexpr double UNIT_M = 100000000;
constexpr double UNIT_CM = 1000000;
constexpr double UNIT_MM = 100000;
constexpr double UNIT_UM = 100;
constexpr double UNIT_NM = 0.1;
constexpr double UNIT_YD = 91440000;
constexpr double UNIT_FT = 30480000;
constexpr double UNIT_IN = 2540000;
constexpr double UNIT_TH = 2540;

struct LENGTHUNIT {
  const char* name;
  double units;
};
// m, cm, mm, um, nm, yd, ft, in, th, mil; ended by a null name.
extern const LENGTHUNIT length_units[];

// Moves over blanks; true when the text goes on.
bool skip_blanks(const char** cursor);
// Moves to c (the cursor stays on it) or the end, skipping double-quoted runs
// on the way; no blanks skipped first. True when c was found.
bool scan_to(const char** cursor, char c);
// scan_to, then steps over c when found.
bool scan_past(const char** cursor, char c);
// After blanks, consumes c; otherwise restores the cursor and fails.
bool scan_char(const char** cursor, char c);
// An identifier equal to keyword ignoring case; otherwise restores the cursor.
bool scan_keyword(const char** cursor, const char* keyword);

// A letter or '_' and then letters, digits and '_'. At most size - 1
// characters are taken; the rest of a longer identifier stays in the text.
bool scan_ident(const char** cursor, char* buffer, size_t size);
template <size_t N>
bool scan_ident(const char** cursor, char (&buffer)[N])
{
  return scan_ident(cursor, buffer, N);
}
// The same with at most n characters (buffer holds n + 1).
bool scan_ident_n(const char** cursor, char* buffer, int n);

// A double-quoted string (a doubled quote is one quote; an unclosed string
// runs to the end) or the characters up to a stop character or the end. At
// most size - 1 characters are taken; the cursor stays where reading stopped.
// True when the cursor was not at the end before the blanks.
bool scan_token(const char** cursor, char* buffer, size_t size, const char* stops);
template <size_t N>
bool scan_token(const char** cursor, char (&buffer)[N], const char* stops)
{
  return scan_token(cursor, buffer, N, stops);
}
// The same with at most n characters (buffer holds n + 1).
bool scan_token_n(const char** cursor, char* buffer, const char* stops, int n);

// One field of a delimited list such as NAME=VALUE: at most 63 characters
// (fewer when the buffer is smaller), quoted or with trailing blanks cut;
// succeeds only when the delimiter follows, which is consumed. Delimiter 0
// reads to the end of the text.
constexpr size_t FIELD_SIZE = 64;
bool scan_field(const char** cursor, char* buffer, size_t size, char delimiter);
template <size_t N>
bool scan_field(const char** cursor, char (&buffer)[N], char delimiter)
{
  return scan_field(cursor, buffer, N, delimiter);
}

// TRUE, T, ON or '1' give 1; FALSE, F, OFF or '0' give 0 (keywords ignore
// case and are whole identifiers).
bool scan_bool(const char** cursor, std::int16_t* out);
// Decimal digits, wrapping in 32 bits; out = 0 when there is none.
bool scan_uint(const char** cursor, std::uint32_t* out);
// A '+' or '-' counts only when a digit follows it.
bool scan_int(const char** cursor, std::int32_t* out);
bool scan_binary(const char** cursor, std::uint32_t* out);
bool scan_hex(const char** cursor, std::uint32_t* out);
// A real number with fraction, exponent and the multiplier letters
// f p n u m R k K M G T (4k7 = 4700); fails unless the result is finite.
bool scan_real(const char** cursor, double* out);
// A length in internal units: the number syntax of scan_real without
// multiplier letters, with a unit name, a feet mark ' (5'6 is 5.5 feet) or an
// inch mark "; a number without one is in unit (internal units per unit).
// The result is divided by divisor, rounded, and must stay within 32 bits.
bool scan_length(const char** cursor, std::int32_t* out, double unit, double divisor);
