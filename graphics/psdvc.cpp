/*
 * Writes a drawing as PostScript text: the drawing calls print integer operands followed by the
 * name of a prologue procedure, through the shared outfile functions. begin_document must come
 * first, since it copies the prologue, saves the interpreter state and zeroes the largest page
 * size. begin_page then opens a graphics state that end_page closes, and raises that largest size
 * when its page is bigger. end_document undoes the save and turns the largest size into the
 * bounding box, so it has to follow the last page.
 */
#include "graphics/psdvc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/fileutil.h"
#include "foundation/polygon.h"
#include "graphics/gstyle.h"
#include "graphics/outfile.h"

namespace {

constexpr int32_t UNITS_PER_INCH = 1000;
constexpr int32_t THIN_WIDTH = 10;
constexpr int32_t PAGE_MARGIN = 300;  // the drawing sits 0.3 inch in from the corner

std::time_t system_clock() { return std::time(nullptr); }

void ps_line(GFXDVC*, const SEGMENT& s, int32_t)
{
  outfile_printf("%d %d %d %d %d line\n", s.a.x, s.a.y, s.b.x, s.b.y, THIN_WIDTH);
}

void ps_wide_line(GFXDVC*, const SEGMENT& s, int32_t pen_width, int32_t, int32_t)
{
  outfile_printf("%d %d %d %d %d line\n", s.a.x, s.a.y, s.b.x, s.b.y, pen_width);
}

// A title on one comment line: no control character, at most PS_TITLE_MAX long.
std::string comment_text(const char* text)
{
  std::string out(text ? text : "");
  if (out.size() > size_t(PS_TITLE_MAX)) out.resize(size_t(PS_TITLE_MAX));
  // A line break inside the title would end the comment and leave the rest to be read as
  // PostScript code. The unsigned cast keeps characters above 0x7F from comparing as negative and
  // being blanked.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}

}  // namespace

PSDVC::PSDVC(const char* folder, const char* document_title, int32_t resolution)
    : GFXDVC(nullptr, ps_line, ps_wide_line, resolution), program_folder(folder), title(document_title)
{
  set_resolution(UNITS_PER_INCH, UNITS_PER_INCH, 0, 1, 0);
  pen_size = 10;
  line_mode = 2;
}

void PSDVC::begin_document()
{
  outfile_printf("%%!PS-Adobe-2.0 EPSF-1.2\n");
  outfile_printf("%%%%Title: %s\n", comment_text(title).c_str());
  outfile_printf("%%%%Creator: QX_PSDVC\n");
  std::time_t now = (clock ? clock : system_clock)();
  std::tm local{};
  // The default is a bare newline because asctime_r supplies its own, and the format below has
  // none. The CreationDate line therefore ends properly even if localtime_r fails.
  char date[64] = "\n";
  if (localtime_r(&now, &local)) asctime_r(&local, date);
  outfile_printf("%%%%CreationDate: %s", date);
  outfile_printf("%%%%BoundingBox: (atend)\n");
  outfile_printf("%%%%EndComments\n");
  outfile_printf("\n/docstate save def\n");
  if (FILE* prologue = open_on_path(program_folder, PS_PROLOGUE, "r", 0)) {
    outfile_copy_lines(prologue);
    std::fclose(prologue);
  } else {
    outfile_report("Prologue file %s not found!", PS_PROLOGUE);
  }
  outfile_printf("%%%%EndProlog\n\n");
  pages = 0;
  largest_width = largest_height = 0;
}

void PSDVC::begin_page(const IBOX& box, const IPOINT&)
{
  // The origin argument is ignored: the page is set up around the centre of its box.
  GFXDVC::begin_page(box, box.centre());
  IPOINT a, b;
  size_to_device(a, box.x1, box.y1);
  size_to_device(b, box.x2, box.y2);
  // The corners are subtracted in 64 bits so distant ones cannot overflow, and the magnitude is
  // taken because an axis may run backwards.
  const int32_t width = int32_t(std::llabs(int64_t(b.x) - a.x));
  const int32_t height = int32_t(std::llabs(int64_t(b.y) - a.y));
  if (width > largest_width) largest_width = width;
  if (height > largest_height) largest_height = height;
  ++pages;
  // Each page in its own graphics state: no page inherits another's translate or clip.
  outfile_printf("gsave\n");
  // The dup makes one operand serve as both the x and the y offset.
  outfile_printf("%d dup translate\n", PAGE_MARGIN);
  // PostScript's clip leaves its path current, so newpath is needed to keep the clip rectangle out
  // of the first shape drawn.
  outfile_printf("0 0 moveto %d 0 lineto %d %d lineto 0 %d lineto clip newpath\n", width, width, height, height);
}

void PSDVC::end_page() { outfile_printf("grestore\n"); }

void PSDVC::end_document()
{
  outfile_printf("docstate restore\n\n");
  outfile_printf("%%%%Trailer\n");
  // Thousandths of an inch become points, 72 to the inch, and 43200 is 600 * 72, the margin on
  // both sides. A width of 2000 gives (144000 + 43200) / 1000 = 187.
  outfile_printf("%%%%BoundingBox: 0 0 %ld %ld\n", long((int64_t(largest_width) * 72 + 43200) / 1000),
                 long((int64_t(largest_height) * 72 + 43200) / 1000));
}

int32_t PSDVC::curve_width(const GSTYLE& style, int32_t flags) const
{
  // A negative flags value such as -1 has its high bits set and would pass a plain bit test, so it
  // is not taken as a hairline request.
  if (flags >= 0 && (flags & DRAW_HAIRLINE)) return 1;
  return int32_t(std::llabs(int64_t(std::trunc(scale_x * style.pen_width / divisor))));
}

void PSDVC::arc_quadrant(const ARCRECORD& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rx, int32_t ry,
                         int quadrant, const GSTYLE& style, int32_t flags)
{
  outfile_printf("%d %d %d %d %d %d %d %d %d %d quadrant\n", r.centre.x, r.centre.y, x1, y1, x2, y2, rx, ry, quadrant,
                 curve_width(style, flags));
}

void PSDVC::bezier(const IPOINT p[4], const GSTYLE& style, int32_t flags)
{
  // The start point goes last, near the top of the stack with the width, so the procedure can
  // reach it before the three points a curveto takes.
  outfile_printf("%d %d %d %d %d %d %d %d %d bezier\n", p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, p[0].x, p[0].y,
                 curve_width(style, flags));
}

void PSDVC::blob_ellipse(const IPOINT& c, int32_t width, int32_t height, int32_t hole_width, int32_t hole_height,
                         int32_t)
{
  outfile_printf("%d %d %d %d 1 eblob\n", c.x, c.y, width, height);
  // The hole ends in 0 instead of 1 and must follow the solid shape, as later PostScript paint
  // covers earlier paint.
  if (hole_width > 0 && hole_height > 0) outfile_printf("%d %d %d %d 0 eblob\n", c.x, c.y, hole_width, hole_height);
}

void PSDVC::blob_rotated(const PLACEMENT& placement, int32_t width, int32_t height, int32_t corner, int32_t hole_width,
                         int32_t hole_height, int32_t)
{
  IPOINT c;
  point_to_device(c, placement.origin.x, placement.origin.y);
  POLYGON outline;
  chamfered_box(outline, c.x, c.y, placement.rotation, width, height, corner);
  // Pushing the points last to first leaves point 0 nearest the top of the stack, under the count
  // and the 1.
  for (int32_t i = outline.count() - 1; i >= 0; --i) outfile_printf("%d %d ", outline[i].x, outline[i].y);
  outfile_printf("%d 1 pblob\n", outline.count());
  if (hole_width > 0 && hole_height > 0) outfile_printf("%d %d %d %d 0 eblob\n", c.x, c.y, hole_width, hole_height);
}

void PSDVC::track(const SEGMENT& s, int32_t width, int32_t, int32_t)
{
  outfile_printf("%d %d %d %d %d track\n", s.a.x, s.a.y, s.b.x, s.b.y, width);
}

void PSDVC::end_cap(const IPOINT& p, int32_t width, int32_t height, int32_t)
{
  outfile_printf("%d %d %d %d 1 eblob\n", p.x, p.y, width, height);
}
