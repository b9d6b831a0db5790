/*
 * Combines, inverts and rescales placements. Composing carries the origin through the other
 * frame's mirror and rotation before adding that frame's origin. The inverse uses the same
 * mirror-then-rotate order on the negated origin.
 */
#include "foundation/placement.h"

#include <cstdlib>

#include "foundation/coord.h"
#include "foundation/coordio.h"

bool PLACEMENT::is_quarter_turn() const
{
  int r = std::abs(int(rotation));
  return r == 900 || r == 2700;
}

void PLACEMENT::toggle_mirror(unsigned bits)
{
  mirror = uint16_t(mirror ^ bits);
  // One axis mirrored reverses the sense of rotation; both axes is a half turn.
  if (bits == 1 || bits == 2) rotation = int16_t(-rotation);
}

void PLACEMENT::compose_orientation(const PLACEMENT& other)
{
  // Mirroring comes before the angles are added, because it reverses only this placement's own
  // angle: 300 in a frame with mirror 1 and rotation 900 gives -300 + 900 = 600.
  toggle_mirror(other.mirror);
  origin.mirror(other.mirror);
  rotation = int16_t((int(rotation) + int(other.rotation)) % 3600);
  origin.rotate(other.rotation);
}

void PLACEMENT::compose(const PLACEMENT& other)
{
  compose_orientation(other);
  origin = origin.add(other.origin);
}

PLACEMENT PLACEMENT::composed(const PLACEMENT& other) const
{
  PLACEMENT out = *this;
  out.compose(other);
  return out;
}

void PLACEMENT::normalise()
{
  // Working in int leaves room for the half turn: 900 with mirror 3 becomes 2700, then -900.
  int r = rotation;
  if (mirror == 3) {
    r += 1800;
    mirror = 0;
  }
  while (r < -1799) r += 3600;
  while (r > 1800) r -= 3600;
  rotation = int16_t(r);
}

PLACEMENT PLACEMENT::inverse() const
{
  PLACEMENT out;
  out.rotation = int16_t((-int(rotation)) % 3600);
  // A single-axis mirror negates the angle back: rotation 300 with mirror 1 inverts to the same
  // pair.
  out.toggle_mirror(mirror);
  out.origin = origin.negate();
  out.origin.mirror(out.mirror);
  out.origin.rotate(out.rotation);
  return out;
}

void PLACEMENT::rescale(int32_t a, int32_t b)
{
  if (b == 0) return;
  origin.x = coord::clamp(int64_t(origin.x) * a / b);
  origin.y = coord::clamp(int64_t(origin.y) * a / b);
  if (rotation_precision) {
    if (a > 1 && b == 1)
      rotation = int16_t(int(rotation) * 10);
    else if (a == 1 && b > 1)
      rotation = int16_t(int(rotation) / 10);
  }
}

int PLACEMENT::read_text(FILE* file)
{
  int x = 0, y = 0;
  short r = 0, m = 0;
  // Reading into locals leaves the placement unchanged when fewer than four numbers are read.
  if (std::fscanf(file, " %d %d %hd %hd", &x, &y, &r, &m) != 4) return 0;
  origin = {x, y};
  rotation = r;
  mirror = uint16_t(m);
  return 1;
}

void PLACEMENT::write_text(FILE* file) const
{
  std::fprintf(file, "%d %d %d %d", origin.x, origin.y, int(rotation), int(mirror));
}
