#pragma once
// A position with a rotation (tenths of a degree) and mirror bits (1 = x, 2 = y).
// Points are mirrored, then rotated, then moved by the origin.
#include <cstdint>
#include <cstdio>

#include "foundation/ipoint.h"

struct PLACEMENT {
  IPOINT origin;
  int16_t rotation = 0;
  uint16_t mirror = 0;

  bool operator==(const PLACEMENT&) const = default;

  // |rotation| is 900 or 2700: x and y extents swap.
  bool is_quarter_turn() const;
  // Mirror ^= bits; a single-axis mirror also negates the rotation.
  void toggle_mirror(unsigned bits);
  // Places this placement inside the frame of other.
  void compose(const PLACEMENT& other);
  // As compose, without the final move by other's origin.
  void compose_orientation(const PLACEMENT& other);
  PLACEMENT composed(const PLACEMENT& other) const;
  // Both mirror bits become a half turn; the rotation is brought to -1799..1800.
  void normalise();
  PLACEMENT inverse() const;

  // Origin scaled by a / b (truncating); with the rotation-precision flag set
  // the rotation follows a change between degrees and tenths.
  void rescale(int32_t a, int32_t b);
  // Text form "x y rotation mirror"; read_text returns 1 when all four were read.
  int read_text(FILE* file);
  void write_text(FILE* file) const;
};

inline constexpr PLACEMENT PLACEMENT_IDENTITY{};
