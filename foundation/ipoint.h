#pragma once
// Integer points in design or device units.
#include <cstdint>

struct PLACEMENT;
struct SNAPQUERY;

struct IPOINT {
  int32_t x = 0;
  int32_t y = 0;

  bool operator==(const IPOINT&) const = default;

  IPOINT add(const IPOINT& other) const;
  IPOINT sub(const IPOINT& other) const;
  IPOINT negate() const;

  // Bit 1 negates x, bit 2 negates y.
  void mirror(unsigned bits);
  // Counter-clockwise in a y-up frame, tenths of a degree; quarter turns are exact.
  void rotate(int angle);
  // Mirror, then rotate, then move by the offset.
  void transform(const IPOINT& offset, int angle, unsigned mirror_bits);
  // Move back, rotate by -angle, then mirror: the inverse of transform.
  void untransform(const IPOINT& offset, int angle, unsigned mirror_bits);
  void transform_by(const PLACEMENT& placement);

  int32_t distance(const IPOINT& other) const;

  // Offers this point to a snap query; 1 when it became the new best.
  int try_snap(uint16_t& flags, SNAPQUERY& query, int32_t d) const;
};

inline constexpr IPOINT IPOINT_ZERO{0, 0};

// Square root of a non-negative value, truncated; negative input gives 0 and
// values past the 32-bit range give the largest coordinate.
int32_t int_sqrt(double value);

void transform_points4(IPOINT points[4], const PLACEMENT& placement);
