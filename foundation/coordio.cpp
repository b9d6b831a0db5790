/*
 * Reads and writes points, boxes and placements as binary records, and converts legacy 16-bit
 * placements. Boxes are built from the point functions, so field order and scaling are settled
 * there. The stream readers scale by the current read context's factor, the record readers by
 * their own, so the factor must be set before coordinates are read.
 */
#include "foundation/coordio.h"

#include "foundation/coord.h"

std::int16_t rotation_precision = 1;
std::int32_t legacy_x_factor = 1;
std::int32_t legacy_y_factor = -1;
std::int32_t legacy_rotation_factor = -10;

namespace {

std::int32_t scaled(std::int32_t v, std::int32_t factor)
{
  // Multiplies in 64 bits before dividing, then saturates: 2000000000 with factor 2 gives
  // 2147483647, not a wrapped negative.
  return coord::clamp(std::int64_t(v) * factor / program_unit_divisor);
}

}  // namespace

void read_point(IPOINT& point, STREAM& stream)
{
  std::int32_t x = read_int32(stream, "a point record");
  std::int32_t y = read_int32(stream, "a point record");
  point = {scaled(x, file_unit_factor), scaled(y, file_unit_factor)};
}

void read_box(IBOX& box, STREAM& stream)
{
  IPOINT a, b;
  read_point(a, stream);
  read_point(b, stream);
  box = IBOX(a, b);
}

PLACEMENT& read_placement(PLACEMENT& placement, STREAM& stream)
{
  // Filled as a local and assigned last, so a record that ends early leaves the caller's placement
  // unchanged.
  PLACEMENT p;
  p.origin.x = read_int32(stream, "a placement record");
  p.origin.y = read_int32(stream, "a placement record");
  p.rotation = read_int16(stream, "a placement record");
  p.mirror = static_cast<std::uint16_t>(read_int16(stream, "a placement record"));
  p.rescale(file_unit_factor, program_unit_divisor);
  placement = p;
  return placement;
}

void read_point(IPOINT& point, RECREADER& in)
{
  std::int32_t x = in.i32("point");
  std::int32_t y = in.i32("point");
  point = {scaled(x, in.unit_factor()), scaled(y, in.unit_factor())};
}

void read_box(IBOX& box, RECREADER& in)
{
  IPOINT a, b;
  read_point(a, in);
  read_point(b, in);
  box = IBOX(a, b);
}

PLACEMENT& read_placement(PLACEMENT& placement, RECREADER& in)
{
  PLACEMENT p;
  p.origin.x = in.i32("placement");
  p.origin.y = in.i32("placement");
  p.rotation = in.i16("placement");
  p.mirror = in.u16("placement");
  p.rescale(in.unit_factor(), program_unit_divisor);
  placement = p;
  return placement;
}

// Coordinates go out unscaled, in program units; they read back unchanged only under a unit factor
// of 1.
void write_point(const IPOINT& point, STREAM& stream)
{
  write_int32(point.x, stream);
  write_int32(point.y, stream);
}

void write_box(const IBOX& box, STREAM& stream)
{
  write_point({box.x1, box.y1}, stream);
  write_point({box.x2, box.y2}, stream);
}

void write_placement(const PLACEMENT& placement, STREAM& stream)
{
  write_point(placement.origin, stream);
  write_int16(placement.rotation, stream);
  write_int16(placement.mirror, stream);
}

// With the initial factors, (100, 50) rotated 90 becomes origin (100, -50) and rotation -900.
PLACEMENT scale_legacy_placement(std::int16_t x, std::int16_t y, std::int16_t rotation, std::int16_t mirror)
{
  PLACEMENT p;
  p.origin = {coord::clamp(std::int64_t(x) * legacy_x_factor), coord::clamp(std::int64_t(y) * legacy_y_factor)};
  p.rotation = static_cast<std::int16_t>(rotation * legacy_rotation_factor);
  p.mirror = static_cast<std::uint16_t>(mirror);
  return p;
}

PLACEMENT scale_legacy_placement(const unsigned char* r)
{
  // The cast to 16 bits restores the sign: bytes 0x38, 0xFF form 0xFF38, which is -200.
  auto value = [r](int i) { return static_cast<std::int16_t>(r[2 * i] | (r[2 * i + 1] << 8)); };
  return scale_legacy_placement(value(0), value(1), value(2), value(3));
}
