/*
 * Turns the editor's drawing calls into DXF group code and value pairs. begin_document copies the
 * prologue and opens the ENTITIES section, the drawing methods append records to it, and
 * end_document closes it. Segments gather in one open polyline, described by polyline_layer,
 * polyline_width and pending, where the last end point waits until the next segment shows whether
 * it continues the line. Every other entity must therefore be preceded by close_polyline, or its
 * records would land between the VERTEX records and their SEQEND. Coordinates are divided down to
 * inches only as they are printed.
 */
#include "graphics/dxdvc.h"

#include <cstdio>
#include <string>

#include "foundation/fileutil.h"
#include "graphics/gstyle.h"
#include "graphics/outfile.h"
#include "graphics/tstyle.h"

namespace {

constexpr int32_t UNITS_PER_INCH = 1000;

double inches(double device) { return device / UNITS_PER_INCH; }

// Some values pass through single precision, as the readers of our files
// have always seen them.
double single(double value) { return double(float(value)); }

// Rotations are held in tenths of a degree, so 900 gives 90.0.
double degrees(int32_t tenths) { return tenths * 360.0 / 3600.0; }

// The cast holds because only the DXDVC constructor installs this routine. A thin line is a
// polyline of width 0.
void dx_line(GFXDVC* device, const SEGMENT& segment, int32_t colour)
{
  static_cast<DXDVC*>(device)->add_segment(segment, colour, 0);
}

void dx_wide_line(GFXDVC* device, const SEGMENT& segment, int32_t pen_width, int32_t, int32_t colour)
{
  static_cast<DXDVC*>(device)->add_segment(segment, colour, pen_width);
}

}  // namespace

DXDVC::DXDVC(const char* folder, int32_t resolution)
    : GFXDVC(nullptr, dx_line, dx_wide_line, resolution), program_folder(folder)
{
  set_resolution(UNITS_PER_INCH, UNITS_PER_INCH, 0, 1, 1);
  line_mode = 2;
}

void DXDVC::begin_document()
{
  // Without a prologue the failure is reported and the ENTITIES section is still opened.
  if (FILE* prologue = open_on_path(program_folder, DXF_PROLOGUE, "r", 0)) {
    outfile_copy_lines(prologue);
    std::fclose(prologue);
  } else {
    outfile_report("Prologue file %s not found!", DXF_PROLOGUE);
  }
  outfile_printf("0\nSECTION\n2\nENTITIES\n");
}

void DXDVC::begin_page(const IBOX& box, const IPOINT& world_origin)
{
  GFXDVC::begin_page(box, world_origin);
  // Layers are colours: a monochrome run keeps the design's colours.
  colour_mask = 0xFFFFFF;
}

void DXDVC::end_document()
{
  // The last polyline still lacks its end vertex and SEQEND, which have to come before ENDSEC.
  close_polyline();
  outfile_printf("0\nENDSEC\n");
  outfile_printf("0\nEOF\n\n");
}

// Segments (0,0)-(100,0) and (100,0)-(100,50) on one layer and width give one header and three
// vertices: each call writes its start point, and close_polyline writes (100,50).
void DXDVC::add_segment(const SEGMENT& s, int32_t layer, int32_t width)
{
  if (polyline_layer != -1 && (polyline_layer != layer || polyline_width != width || !(pending == s.a)))
    close_polyline();
  if (polyline_layer == -1) {
    outfile_printf("0\nPOLYLINE\n8\n%d\n", layer);
    // Group 66 announces the vertices that follow; 40 and 41 are the start and end widths, equal
    // here.
    outfile_printf("66\n1\n40\n%2.6f\n41\n%2.6f\n", inches(width), inches(width));
    polyline_layer = layer;
    polyline_width = width;
  }
  outfile_printf("0\nVERTEX\n8\n%d\n10\n%2.6f\n20\n%2.6f\n", layer, inches(s.a.x), inches(s.a.y));
  pending = s.b;
}

void DXDVC::close_polyline()
{
  if (polyline_layer == -1) return;
  outfile_printf("0\nVERTEX\n8\n%d\n10\n%2.6f\n20\n%2.6f\n", polyline_layer, inches(pending.x), inches(pending.y));
  outfile_printf("0\nSEQEND\n8\n%d\n", polyline_layer);
  // Marks the polyline as closed, so that a further call writes nothing.
  polyline_layer = -1;
}

void DXDVC::ellipse(const ARCRECORD& r, const GSTYLE& style, int32_t flags)
{
  close_polyline();
  // A CIRCLE record holds a single radius, so unequal radii go to the base class.
  if (r.radius_x != r.radius_y) {
    GFXDVC::ellipse(r, style, flags);
    return;
  }
  outfile_printf("0\nCIRCLE\n8\n%d\n10\n%2.6f\n20\n%2.6f\n40\n%2.6f\n", pen_colour(style), inches(r.centre.x),
                 inches(r.centre.y), inches(std::abs(double(r.radius_x))));
}

void DXDVC::text(const IPOINT& anchor, int16_t rot, uint16_t mirror, const char* chars, const uint8_t*,
                 const TSTYLE& style, int32_t, int32_t)
{
  if (!chars) return;
  close_polyline();
  // The insertion point is the baseline: a tenth of the cell above the anchor.
  const int32_t d = style.height / 10;
  IPOINT lift{0, d};
  // The lift turns with the text, so that it stays at right angles to the baseline.
  lift.rotate(rot);
  IPOINT offset;
  size_to_device(offset, lift.x, lift.y);
  const double x = double(anchor.x) + offset.x, y = double(anchor.y) + offset.y;
  // A tenth is taken off at the top as well: a cell of 100 gives d = 10 and a text height of 80.
  const int32_t height = device_height(style.height - 2 * d);
  const int32_t width = device_width(style.width);
  // Group 41 is the width relative to the height: 60 over 80 gives 0.75. A height that rounds to 0
  // must not be divided by.
  const double factor = height == 0 ? 1.0 : double(width) / height;
  outfile_printf("0\nTEXT\n8\n%d\n", masked(int32_t(style.colour)));
  outfile_printf("10\n%2.6f\n20\n%2.6f\n", inches(x), inches(y));
  outfile_printf("40\n%2.6f\n41\n%2.6f\n", single(inches(height)), single(factor));
  if (rot != 0) outfile_printf("50\n%2.6f\n", single(degrees(rot)));
  // Mirror bit 0 becomes DXF's 2 (backwards) and bit 1 its 4 (upside down), so both together give
  // 6.
  if (mirror != 0) outfile_printf("71\n%d\n", ((mirror & 1) ? 2 : 0) + ((mirror & 2) ? 4 : 0));
  // A control character would end the value's line early.
  std::string value(chars);
  // The cast keeps bytes above 0x7F from counting as negative and being blanked.
  for (char& c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  outfile_printf("1\n%s\n", value.c_str());
}

void DXDVC::hole_circle(const IPOINT& centre, int32_t hole_width)
{
  outfile_printf("0\nCIRCLE\n8\n0\n10\n%2.6f\n20\n%2.6f\n40\n%2.6f\n", single(inches(centre.x)),
                 single(inches(centre.y)), inches(hole_width) / 2.0);
}

void DXDVC::blob_ellipse(const IPOINT& centre, int32_t width, int32_t height, int32_t hole_width, int32_t,
                         int32_t colour)
{
  close_polyline();
  outfile_printf("0\nINSERT\n8\n%d\n2\nEPAD\n", colour);
  outfile_printf("10\n%2.6f\n20\n%2.6f\n", inches(centre.x), inches(centre.y));
  // The scale factors are the size in inches, so a block drawn one unit across comes out at the
  // pad's size.
  outfile_printf("41\n%2.6f\n42\n%2.6f\n", inches(width), inches(height));
  if (hole_width > 0) hole_circle(centre, hole_width);
}

void DXDVC::blob_rotated(const PLACEMENT& placement, int32_t width, int32_t height, int32_t corner, int32_t hole_width,
                         int32_t, int32_t colour)
{
  IPOINT centre;
  // The placement is in design coordinates and is converted here, whereas blob_ellipse receives a
  // device point.
  point_to_device(centre, placement.origin.x, placement.origin.y);
  const int32_t w = device_width(width), h = device_height(height);
  close_polyline();
  outfile_printf(corner != 0 ? "0\nINSERT\n8\n%d\n2\nEPAD\n" : "0\nINSERT\n8\n%d\n2\nRPAD\n", colour);
  outfile_printf("10\n%2.6f\n20\n%2.6f\n", single(inches(centre.x)), single(inches(centre.y)));
  outfile_printf("41\n%2.6f\n42\n%2.6f\n", inches(w), inches(h));
  outfile_printf("50\n%2.6f\n", single(degrees(placement.rotation)));
  if (hole_width >= 1) hole_circle(centre, hole_width);
}

void DXDVC::track(const SEGMENT& segment, int32_t width, int32_t, int32_t colour)
{
  add_segment(segment, colour, width);
}

void DXDVC::end_cap(const IPOINT&, int32_t, int32_t, int32_t) {}
