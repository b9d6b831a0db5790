#pragma once
// Coordinate records on a stream (little-endian): a point is x, y as 32-bit
// values; a box two points; a placement the origin, then the rotation and the
// mirror bits as 16-bit values. Readers rescale by the file unit factor over
// the program unit divisor.
#include <cstdint>

#include "foundation/ibox.h"
#include "foundation/ipoint.h"
#include "foundation/placement.h"
#include "foundation/recreader.h"
#include "foundation/stream.h"

// Design units per unit of the file being read: the unit factor of the
// current read context. A reader sets it from its file before reading
// coordinates; a file read inside another (a library inside a design) has a
// RECREADER of its own, so what it sets ends with it.
struct FILEUNITFACTOR {
  operator std::int32_t() const { return current_read_context().unit_factor; }
  FILEUNITFACTOR& operator=(std::int32_t factor)
  {
    current_read_context().unit_factor = factor;
    return *this;
  }
};
inline FILEUNITFACTOR file_unit_factor;
// The program's own unit scale.
inline constexpr std::int32_t program_unit_divisor = 1;
// Set at start, cleared by the editor before any design is read: while set,
// rescaling a placement between scales also rescales its rotation.
extern std::int16_t rotation_precision;

// Factors of the legacy 16-bit records (signed 16-bit values, low byte first).
extern std::int32_t legacy_x_factor;         // 1
extern std::int32_t legacy_y_factor;         // -1
extern std::int32_t legacy_rotation_factor;  // -10

// A stream that ends inside a record raises ERR_STREAM_DATA.
void read_point(IPOINT& point, STREAM& stream);
void read_box(IBOX& box, STREAM& stream);
PLACEMENT& read_placement(PLACEMENT& placement, STREAM& stream);
// The same records through a record reader, scaled by its own unit factor.
void read_point(IPOINT& point, RECREADER& in);
void read_box(IBOX& box, RECREADER& in);
PLACEMENT& read_placement(PLACEMENT& placement, RECREADER& in);
void write_point(const IPOINT& point, STREAM& stream);
void write_box(const IBOX& box, STREAM& stream);
void write_placement(const PLACEMENT& placement, STREAM& stream);

// A legacy placement record of four signed 16-bit values (x, y, rotation,
// mirror bits) through the legacy factors; the mirror bits are taken as they are.
PLACEMENT scale_legacy_placement(std::int16_t x, std::int16_t y, std::int16_t rotation, std::int16_t mirror);
// The same, from 8 bytes of a record (low byte first).
PLACEMENT scale_legacy_placement(const unsigned char* record);
