// The metafile export device.
#include "graphics/mfdvc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/metafile.h"
#include "platform/kernel/memory.h"
#include "platform/user/user.h"
#include "winframe/sysutil_win.h"

MFDVC::MFDVC(const char* name, int16_t placeable_flag, int16_t enhanced_flag, int16_t erase_flag, int32_t background,
             int32_t resolution)
    : GDIDVC(nullptr, background, 0, resolution),
      file_name(copy_file_name(name)),
      enhanced(enhanced_flag),
      placeable(placeable_flag),
      erase(erase_flag)
{
  // The default of units_per_inch is already in place when the body runs. No device context exists
  // yet; begin_page creates it.
  set_resolution(units_per_inch, units_per_inch, 0, 0, 0);
}

MFDVC::~MFDVC()
{
  // Finishes a page still open. It has to come before the free, since closing the metafile still
  // uses file_name.
  end_page();
  std::free(file_name);
}

int16_t MFDVC::is_plotter() { return 0; }

// Opens the metafile and sets up its mapping. Each failure is reported and leaves dc null, which
// end_page takes as nothing to close.
void MFDVC::begin_page(const IBOX& box, const IPOINT& world_origin)
{
  GFXDVC::begin_page(box, world_origin);
  // 64 bits, because the difference of two 32-bit coordinates can overflow.
  const int64_t w = int64_t(device_area.x2) - device_area.x1, h = int64_t(device_area.y2) - device_area.y1;
  if (enhanced) {
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateEnhMetaFile(display, file_name, nullptr, nullptr);
    if (!dc) {
      if (display) DeleteDC(display);
      device_error("Unable to open file:\n%s", file_name ? file_name : "");
      return;
    }
    // Here the reference context is the metafile's own, so there is no screen context to release
    // afterwards.
    ref_dc = dc;
    previous_map_mode = SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, units_per_inch, units_per_inch, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    // One inch of units maps to one inch of display pixels: at 96 pixels per inch, 300 units
    // become 48. The display context is needed up to this point and can go only after it.
    SetViewportExtEx(dc, GetDeviceCaps(display, LOGPIXELSX), GetDeviceCaps(display, LOGPIXELSY), nullptr);
    DeleteDC(display);
  } else {
    // The placeable header's extents are 16-bit, as are all coordinates.
    if (w + 1 > WMF_MAX_EXTENT || h + 1 > WMF_MAX_EXTENT) {
      device_error(
          "The area is too large for a Windows metafile: %lld by %lld units at %d units per inch; "
          "at most %d units either way.\nChoose a smaller area or scale, or an enhanced metafile.",
          static_cast<long long>(w + 1), static_cast<long long>(h + 1), int(units_per_inch), int(WMF_MAX_EXTENT));
      return;
    }
    // A placeable file is recorded in memory, because its header must precede the records;
    // end_windows_metafile writes both. Otherwise the metafile goes straight to the named file, or
    // to memory for the clipboard.
    dc = CreateMetaFile((file_name && !placeable) ? file_name : nullptr);
    if (!dc) {
      device_error("Unable to open file:\n%s", file_name ? file_name : "");
      return;
    }
    // A Windows metafile context cannot answer queries about a device, so a screen context stands
    // in; end_windows_metafile releases it.
    ref_dc = GetDC(nullptr);
    previous_map_mode = SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    // Only the window is set; the viewport is left to whatever plays the metafile.
    SetWindowExtEx(dc, int(w), int(h), nullptr);
  }
  SetPolyFillMode(dc, WINDING);
  if (erase) erase_box(IBOX_EMPTY);
  GDIDVC::set_clip_box(device_area);
}

void MFDVC::end_page()
{
  // Makes a second call harmless, such as the destructor's after a normal end; dc is cleared below
  // for this.
  if (!dc) return;
  SetMapMode(dc, previous_map_mode);
  if (enhanced)
    end_enhanced_metafile();
  else
    end_windows_metafile();
  dc = ref_dc = nullptr;
}

void MFDVC::end_enhanced_metafile()
{
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  if (!metafile) {
    device_error("Unable to open file:\n%s", file_name ? file_name : "");
    return;
  }
  if (file_name) {
    // The file is complete once the metafile is closed, and this releases only the handle.
    DeleteEnhMetaFile(metafile);
  } else if (!put_clipboard_data(CF_ENHMETAFILE, metafile)) {
    device_error("Unable to place enhanced metafile on clipboard!");
    // The handle is deleted only when the clipboard did not take it, as the clipboard owns what it
    // accepts.
    DeleteEnhMetaFile(metafile);
  }
}

void MFDVC::end_windows_metafile()
{
  HMETAFILE metafile = CloseMetaFile(dc);
  HDC screen = ref_dc;
  // Both edges belong to the area, hence the 1. begin_page refused anything above 32767, so the
  // casts to SHORT below lose nothing.
  const int32_t w = device_area.x2 - device_area.x1 + 1, h = device_area.y2 - device_area.y1 + 1;
  if (!metafile) {
    device_error("Unable to open file:\n%s", file_name ? file_name : "");
  } else if (file_name && placeable) {
    std::FILE* f = std::fopen(file_name, "wb");
    if (!f) {
      device_error("Unable to open file:\n%s", file_name);
    } else {
      const std::array<BYTE, 22> header = placeable_metafile_header(0, 0, SHORT(w), SHORT(h), WORD(units_per_inch));
      // The first call returns only the size, the second fills the buffer.
      std::vector<BYTE> bits(GetMetaFileBitsEx(metafile, 0, nullptr));
      GetMetaFileBitsEx(metafile, UINT(bits.size()), bits.data());
      bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
      ok = ok && std::fwrite(bits.data(), 1, bits.size(), f) == bits.size();
      // fclose stands first so that it runs even after a failed write. Its result counts because
      // buffered bytes may reach the disk only then.
      ok = (std::fclose(f) == 0) && ok;
      if (!ok) device_error("Unable to write file:\n%s", file_name);
    }
    DeleteMetaFile(metafile);
  } else if (file_name) {
    // CreateMetaFile was given the name, so the records are already in the file and only the
    // handle is released.
    DeleteMetaFile(metafile);
  } else {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    auto* picture = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
    // An inch is 2540 hundredths of a millimetre, so a width of 1200 units becomes 5080. The
    // literal 600 equals the default units_per_inch.
    if (picture) {
      // Hundredths of a millimetre.
      *picture = METAFILEPICT{MM_ANISOTROPIC, LONG(w * 2540.0 / 600), LONG(h * 2540.0 / 600), metafile};
      GlobalUnlock(block);
    }
    // A null picture covers both a failed allocation and a failed lock. On success the clipboard
    // owns the block and the metafile in it, so they are freed only here.
    if (!picture || !put_clipboard_data(CF_METAFILEPICT, block)) {
      device_error("Unable to place metafile on to clipboard!");
      if (block) GlobalFree(block);
      DeleteMetaFile(metafile);
    }
  }
  if (screen) ReleaseDC(nullptr, screen);
}

// ---- Windows metafile coordinates ----

namespace {

// What a Windows metafile holds, one short at the right and bottom, where the
// hairline's last pixel and the box's exclusive edge go.
const IBOX WMF_RANGE = IBOX::raw(-32768, -32768, 32766, 32766);

bool in_range(const IPOINT& p) { return WMF_RANGE.contains(p); }

int32_t rounded(double v) { return int32_t(std::lround(v)); }

// Liang-Barsky: the part of a..b inside the range; false when none is.
bool clip_segment(IPOINT& a, IPOINT& b)
{
  // Doubles, since the difference of two distant 32-bit coordinates would overflow.
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {double(a.x) - WMF_RANGE.x1, double(WMF_RANGE.x2) - a.x, double(a.y) - WMF_RANGE.y1,
                       double(WMF_RANGE.y2) - a.y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: it is either outside altogether or not limited by
    // it, and dividing would be by zero.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment enters across this edge, which moves the start on; a positive
    // one means it leaves, which pulls the end back. From (0,0) to (65532,0) the right edge gives
    // t1 = 0.5 and b = (32766,0).
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // a may be overwritten before b is worked out, and both need the original start. An end already
  // inside is left exactly as it was, which polyline relies on.
  const IPOINT from = a;
  if (t0 > 0) a = {rounded(from.x + t0 * dx), rounded(from.y + t0 * dy)};
  if (t1 < 1) b = {rounded(from.x + t1 * dx), rounded(from.y + t1 * dy)};
  return true;
}

// Sutherland-Hodgman: the polygon cut to the range, exact where it is filled.
std::vector<IPOINT> clip_polygon(const IPOINT* points, int32_t n)
{
  std::vector<IPOINT> in(points, points + n), out;
  // Each pass cuts against one edge, in the order left, right, low y, high y, and feeds its result
  // to the next.
  for (int edge = 0; edge < 4; ++edge) {
    auto inside = [edge](const IPOINT& p) {
      return edge == 0   ? p.x >= WMF_RANGE.x1
             : edge == 1 ? p.x <= WMF_RANGE.x2
             : edge == 2 ? p.y >= WMF_RANGE.y1
                         : p.y <= WMF_RANGE.y2;
    };
    auto cross = [edge](const IPOINT& p, const IPOINT& q) {
      const double limit = edge == 0   ? WMF_RANGE.x1
                           : edge == 1 ? WMF_RANGE.x2
                           : edge == 2 ? WMF_RANGE.y1
                                       : WMF_RANGE.y2;
      if (edge < 2) {
        // cross is called only for points on opposite sides of the edge, so the divisor is not
        // zero. The coordinate on the edge is set to the limit itself, free of rounding.
        const double t = (limit - p.x) / (double(q.x) - p.x);
        return IPOINT{int32_t(limit), rounded(p.y + t * (double(q.y) - p.y))};
      }
      const double t = (limit - p.y) / (double(q.y) - p.y);
      return IPOINT{rounded(p.x + t * (double(q.x) - p.x)), int32_t(limit)};
    };
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
      const IPOINT& cur = in[i];
      // For the first point this wraps to the last one, so the closing side is cut as well.
      const IPOINT& prev = in[(i + in.size() - 1) % in.size()];
      if (inside(cur)) {
        // The crossing goes in before the point itself, to keep the outline in order.
        if (!inside(prev)) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (inside(prev)) {
        out.push_back(cross(prev, cur));
      }
    }
    in.swap(out);
    if (in.empty()) break;
  }
  return in;
}

// The sides run parallel to the range, so moving the corners is enough: x from -40000 to 100
// becomes -32768 to 100.
IBOX clamped(const IBOX& b)
{
  return IBOX::raw(std::clamp(b.x1, WMF_RANGE.x1, WMF_RANGE.x2), std::clamp(b.y1, WMF_RANGE.y1, WMF_RANGE.y2),
                   std::clamp(b.x2, WMF_RANGE.x1, WMF_RANGE.x2), std::clamp(b.y2, WMF_RANGE.y1, WMF_RANGE.y2));
}

}  // namespace

void MFDVC::line(const SEGMENT& segment, const GSTYLE& style, int32_t flags)
{
  SEGMENT s = segment;
  // The clipping runs only when an end lies outside, and only for Windows metafiles; a segment
  // with no part in the range is dropped.
  if (!enhanced && (!in_range(s.a) || !in_range(s.b)) && !clip_segment(s.a, s.b)) return;
  GDIDVC::line(s, style, flags);
}

void MFDVC::track(const SEGMENT& segment, int32_t width, int32_t height, int32_t colour)
{
  SEGMENT s = segment;
  if (!enhanced && (!in_range(s.a) || !in_range(s.b)) && !clip_segment(s.a, s.b)) return;
  GDIDVC::track(s, width, height, colour);
}

void MFDVC::polyline(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags)
{
  // A negative n is taken as no points, so that the range given to all_of stays valid.
  if (enhanced || std::all_of(points, points + std::max(n, 0), in_range)) {
    GDIDVC::polyline(points, n, style, flags);
    return;
  }
  // Each stretch that stays in the range is one polyline.
  std::vector<IPOINT> run;
  auto flush = [&] {
    if (run.size() >= 2) GDIDVC::polyline(run.data(), int32_t(run.size()), style, flags);
    run.clear();
  };
  for (int32_t i = 1; i < n; ++i) {
    IPOINT a = points[i - 1], b = points[i];
    if (!clip_segment(a, b)) {
      flush();
      continue;
    }
    // Neighbouring segments share a point exactly while the line stays inside. A different start
    // means it left and came back, so a new run begins: inside, outside, inside gives two
    // polylines.
    if (run.empty() || !(run.back() == a)) {
      flush();
      run.push_back(a);
    }
    run.push_back(b);
  }
  flush();
}

void MFDVC::polygon(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags)
{
  if (enhanced || std::all_of(points, points + std::max(n, 0), in_range)) {
    GDIDVC::polygon(points, n, style, flags);
    return;
  }
  std::vector<IPOINT> cut = clip_polygon(points, n);
  // Fewer than three points enclose no area.
  if (cut.size() >= 3) GDIDVC::polygon(cut.data(), int32_t(cut.size()), style, flags);
}

void MFDVC::rectangle(const IBOX& box, const GSTYLE& style, int32_t flags)
{
  GDIDVC::rectangle(enhanced ? box : clamped(box), style, flags);
}

// The clamp repeats that of rectangle because fills come through their own call.
void MFDVC::fill_rect(const IBOX& box, int32_t colour) { GDIDVC::fill_rect(enhanced ? box : clamped(box), colour); }
