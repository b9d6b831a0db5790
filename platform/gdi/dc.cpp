// Device contexts: the kinds (window surface, memory, information), their
// state and saved states, object selection, mapping and clipping.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <unordered_set>

#include "platform/gdi/gdistate.h"
#include "platform/gdi/record.h"
#include "platform/base/clock.h"
#include "platform/base/constants.h"

namespace gdi {

namespace {

// The set of DCs that exist. A handle is the DC's address, and membership here is what makes it
// valid.
auto& live_dcs() { return gdi_state().dcs; }
constexpr int DPI = 96;

// Gives a DC its default pen, brush and font and takes a hold on each, to be matched by
// unuse_state. No bitmap is selected; a memory DC adds one itself.
void init_state(DCSTATE& s)
{
  s = DCSTATE{};
  s.pen = stock_pen(BLACK_PEN);
  s.brush = stock_brush(WHITE_BRUSH);
  s.font = stock_font(SYSTEM_FONT);
  use_object(s.pen);
  use_object(s.brush);
  use_object(s.font);
}

// The DC belongs to the live set from here until release_dc deletes it.
DC* new_dc(DCKIND kind)
{
  auto* dc = new DC;
  dc->kind = kind;
  init_state(dc->state);
  live_dcs().insert(dc);
  return dc;
}

// The counterpart of new_dc. Saved states have holds of their own, so each is given up as well as
// the current one.
void release_dc(DC* dc)
{
  for (const DCSTATE& s : dc->saved) unuse_state(s);
  // The bitmap's back pointer is cleared while this DC still holds the bitmap; after unuse_state
  // it may no longer be there to write to.
  if (dc->state.bitmap && dc->state.bitmap->selected_in == dc) dc->state.bitmap->selected_in = nullptr;
  unuse_state(dc->state);
  live_dcs().erase(dc);
  delete dc;
}

// Extents as they apply: MM_TEXT is one to one; the metric modes are fixed scales.
void extents(const DCSTATE& s, SIZE& we, SIZE& ve)
{
  // Gives the ratio of logical units (we) to device pixels (ve). Each metric mode states it for
  // one inch: 254 tenths of a millimetre, 100 hundredths of an inch or 1440 twips against 96
  // pixels. The negative ve.cy makes y grow upwards.
  switch (s.map_mode) {
    case MM_ANISOTROPIC:
    case MM_ISOTROPIC:
      we = s.window_ext;
      ve = s.viewport_ext;
      break;
    case MM_LOMETRIC:
      we = SIZE{254, 254};
      ve = SIZE{DPI, -DPI};
      break;
    case MM_HIMETRIC:
      we = SIZE{2540, 2540};
      ve = SIZE{DPI, -DPI};
      break;
    case MM_LOENGLISH:
      we = SIZE{100, 100};
      ve = SIZE{DPI, -DPI};
      break;
    case MM_HIENGLISH:
      we = SIZE{1000, 1000};
      ve = SIZE{DPI, -DPI};
      break;
    case MM_TWIPS:
      we = SIZE{1440, 1440};
      ve = SIZE{DPI, -DPI};
      break;
    default:
      we = SIZE{1, 1};
      ve = SIZE{1, 1};
  }
  // The window extents are divisors in to_device and the scale functions, so a zero becomes 1.
  // Viewport extents are left as they are.
  if (we.cx == 0) we.cx = 1;
  if (we.cy == 0) we.cy = 1;
}

}  // namespace

// The address is looked up before anything is read through it, so a null, deleted or foreign
// handle gives null instead of a bad access.
DC* dc_from(HDC handle)
{
  if (!handle) return nullptr;
  auto* dc = reinterpret_cast<DC*>(handle);
  return live_dcs().count(dc) ? dc : nullptr;
}

// Adds one hold for each object a state refers to. DCSTATE copies are plain copies of pointers, so
// a copy that is kept needs this call, and unuse_state when it goes.
void use_state(const DCSTATE& s)
{
  use_object(s.pen);
  use_object(s.brush);
  use_object(s.font);
  use_object(s.bitmap);
}

void unuse_state(const DCSTATE& s)
{
  unuse_object(s.pen);
  unuse_object(s.brush);
  unuse_object(s.font);
  unuse_object(s.bitmap);
}

// The surface lives inside the bitmap object, so dc.surface stays valid only while the DC holds
// that bitmap. The drawing area becomes the whole bitmap, with its origin at 0, 0.
void select_bitmap_surface(DC& dc, BITMAPOBJ* bitmap)
{
  dc.surface = &bitmap->surface;
  dc.origin = POINT{0, 0};
  dc.area = RECT{0, 0, bitmap->surface.width, bitmap->surface.height};
}

namespace {

// Device coordinates stay within +-2^29, so that sizes and sums of them never overflow.
LONG device_clamp(std::int64_t v)
{
  constexpr std::int64_t LIMIT = std::int64_t{1} << 29;
  return static_cast<LONG>(std::clamp(v, -LIMIT, LIMIT));
}

// Computes a * b / c rounded to nearest, halves away from zero. It works on absolute values and
// puts the sign back last, so 5 * 96 / 254 gives (480 + 127) / 254 = 2 and -5 gives -2. A zero
// divisor gives 0.
std::int64_t muldiv64(std::int64_t a, std::int64_t b, std::int64_t c)
{
  if (c == 0) return 0;
  // Extents are 32-bit and coordinates are clamped first, so the product fits.
  a = std::clamp<std::int64_t>(a, -(std::int64_t{1} << 31), std::int64_t{1} << 31);
  std::int64_t n = a * b;
  bool neg = (n < 0) != (c < 0);
  std::int64_t an = n < 0 ? -n : n, ac = c < 0 ? -c : c;
  std::int64_t q = (an + ac / 2) / ac;
  return neg ? -q : q;
}

}  // namespace

POINT to_device(const DC& dc, int x, int y)
{
  const DCSTATE& s = dc.state;
  // MM_TEXT needs no scaling. The sums are done in 64 bits, so that extreme coordinates do not
  // overflow before the clamp.
  if (s.map_mode == MM_TEXT)
    return POINT{device_clamp(std::int64_t{x} - s.window_org.x + s.viewport_org.x),
                 device_clamp(std::int64_t{y} - s.window_org.y + s.viewport_org.y)};
  SIZE we, ve;
  extents(s, we, ve);
  return POINT{device_clamp(muldiv64(std::int64_t{x} - s.window_org.x, ve.cx, we.cx) + s.viewport_org.x),
               device_clamp(muldiv64(std::int64_t{y} - s.window_org.y, ve.cy, we.cy) + s.viewport_org.y)};
}

// The inverse of to_device, with the extents exchanged. Rounding makes the round trip inexact: in
// MM_LOMETRIC, 4 maps to pixel 2, and pixel 2 maps back to 5.
POINT to_logical(const DC& dc, int x, int y)
{
  const DCSTATE& s = dc.state;
  SIZE we, ve;
  extents(s, we, ve);
  // Here the viewport extents are the divisors, so a zero is replaced by 1.
  if (ve.cx == 0) ve.cx = 1;
  if (ve.cy == 0) ve.cy = 1;
  auto logical = [](std::int64_t v) { return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
  return POINT{logical(muldiv64(std::int64_t{x} - s.viewport_org.x, we.cx, ve.cx) + s.window_org.x),
               logical(muldiv64(std::int64_t{y} - s.viewport_org.y, we.cy, ve.cy) + s.window_org.y)};
}

// Pixels per logical unit, without the sign that an upward axis carries; MM_LOMETRIC gives 96 /
// 254, about 0.38.
double scale_x(const DC& dc)
{
  SIZE we, ve;
  extents(dc.state, we, ve);
  return std::fabs(static_cast<double>(ve.cx) / we.cx);
}

double scale_y(const DC& dc)
{
  SIZE we, ve;
  extents(dc.state, we, ve);
  return std::fabs(static_cast<double>(ve.cy) / we.cy);
}

// The drawable rectangle in surface coordinates: the DC's area, cut to the surface and then to the
// clip. The surface bound keeps pixel loops inside the buffer even when the area is larger. A DC
// without a surface gets an empty rectangle.
RECT clip_rect(const DC& dc)
{
  if (!dc.surface) return RECT{0, 0, 0, 0};
  RECT r = rect_intersect(dc.area, RECT{0, 0, dc.surface->width, dc.surface->height});
  if (dc.state.has_clip) {
    RECT c = dc.state.clip;
    // The clip is stored relative to the DC's origin, so it is moved by the origin before it can
    // be compared with the area.
    c.left += dc.origin.x;
    c.right += dc.origin.x;
    c.top += dc.origin.y;
    c.bottom += dc.origin.y;
    r = rect_intersect(r, c);
  }
  return r;
}

bool can_draw(const DC& dc) { return dc.surface && !rect_empty(clip_rect(dc)); }

bool is_mono(const DC& dc) { return dc.kind == DCKIND::memory && dc.state.bitmap && dc.state.bitmap->bits == 1; }
bool palette_screen(const DC& dc) { return !is_mono(dc) && gdi_screen_bits() == 8; }

COLORREF device_colour(const DC& dc, COLORREF colour)
{
  colour &= 0xFFFFFF;
  if (!is_mono(dc)) return colour;
  // Monochrome surfaces hold just black and white, split at an average component of 128. Grey 128,
  // 128, 128 sums to 384 and turns white, while pure red sums to 255 and turns black.
  int sum = GetRValue(colour) + GetGValue(colour) + GetBValue(colour);
  return sum >= 384 ? 0xFFFFFF : 0x000000;
}

}  // namespace gdi

using namespace gdi;

int gdi_dc_count() { return static_cast<int>(live_dcs().size()); }

// ---- surface DCs for the window manager
HDC gdi_open_surface_dc(SURFACE* surface, POINT origin, RECT clip)
{
  DC* dc = new_dc(DCKIND::surface);
  // The surface is borrowed, not owned, so it must outlive the DC or be replaced through
  // gdi_set_surface_dc_area. The origin is where device point 0, 0 falls on the surface, and clip
  // is in surface coordinates.
  dc->surface = surface;
  dc->origin = origin;
  dc->area = clip;
  return reinterpret_cast<HDC>(dc);
}

void gdi_set_surface_dc_area(HDC handle, SURFACE* surface, POINT origin, RECT clip)
{
  DC* dc = dc_from(handle);
  // Other kinds are refused, as a memory DC's surface has to follow its selected bitmap. The pen,
  // brush, clip and other state of the DC stay as they were.
  if (!dc || dc->kind != DCKIND::surface) return;
  dc->surface = surface;
  dc->origin = origin;
  dc->area = clip;
}

void gdi_close_surface_dc(HDC handle)
{
  DC* dc = dc_from(handle);
  if (dc && dc->kind == DCKIND::surface) release_dc(dc);
}

void gdi_set_screen_size(int width, int height)
{
  // A size that is not positive leaves the previous value in place.
  if (width > 0) gdi_state().screen_width = width;
  if (height > 0) gdi_state().screen_height = height;
}

// ---- creation
HDC CreateCompatibleDC(HDC)
{
  DC* dc = new_dc(DCKIND::memory);
  // The starting bitmap needs its own use_object call, because new_dc took holds on the pen, brush
  // and font alone.
  BITMAPOBJ* bm = default_bitmap();
  dc->state.bitmap = bm;
  use_object(bm);
  select_bitmap_surface(*dc, bm);
  return reinterpret_cast<HDC>(dc);
}

namespace {
HDC create_dc(LPCSTR driver, LPCSTR device, const void* init, bool ic)
{
  // CUPS asks for a printer. A null or empty driver, or DISPLAY, gives an information DC for the
  // screen, and any other name is an error. Case does not matter.
  bool printer = driver && strcasecmp(driver, "CUPS") == 0;
  if (!printer && driver && *driver && strcasecmp(driver, "DISPLAY") != 0) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  DC* dc = new_dc(DCKIND::info);
  // If the printer cannot be attached, the half-made DC is released, so it does not stay in the
  // live set.
  if (printer && !attach_printer(*dc, device, init, ic)) {
    release_dc(dc);
    return nullptr;
  }
  return reinterpret_cast<HDC>(dc);
}
}  // namespace

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR, const void* init) { return create_dc(driver, device, init, false); }

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR, const void* init) { return create_dc(driver, device, init, true); }

BOOL DeleteDC(HDC handle)
{
  // The recorder is found by handle, so it is dropped before the DC behind that handle goes away.
  gdi::drop_recorder(handle);
  DC* dc = dc_from(handle);
  if (!dc || dc->kind == DCKIND::surface) return FALSE;  // window DCs go back through ReleaseDC
  drop_printer(*dc);
  release_dc(dc);
  return TRUE;
}

int SaveDC(HDC handle)
{
  // When the handle has a recorder, it gets the call first and can make it fail before the DC
  // changes. RestoreDC and the clipping setters follow the same order.
  if (gdi::METAREC* r = gdi::recorder_of(handle); r && !r->save_dc()) return 0;
  DC* dc = dc_from(handle);
  if (!dc) return 0;
  // The saved copy takes holds of its own, so its objects survive when others are selected later.
  // The result is the new depth, so the first save returns 1.
  use_state(dc->state);
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int saved)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle); r && !r->restore_dc(saved)) return FALSE;
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // A negative number counts back from the newest save: with three saved, -1 means level 3 and -3
  // means level 1. Zero becomes level 0 and fails.
  int level = saved < 0 ? n + 1 + saved : saved;
  if (level < 1 || level > n) return FALSE;
  // The target is copied out because the resize below removes it from the stack along with the
  // newer states.
  DCSTATE target = dc->saved[static_cast<std::size_t>(level - 1)];
  // States newer than the target are dropped for good, so their holds are given up. The target's
  // own hold is kept, which is why the loop stops at index level.
  for (int i = n - 1; i >= level; --i) unuse_state(dc->saved[static_cast<std::size_t>(i)]);
  dc->saved.resize(static_cast<std::size_t>(level - 1));
  // The target's hold moves to the live state; the old state's hold goes.
  DCSTATE old = dc->state;
  // The surface pointer has to follow a change of bitmap, or drawing would go on in the old one.
  // The old bitmap's back pointer is cleared so that another DC can select it.
  if (old.bitmap != target.bitmap) {
    if (old.bitmap && old.bitmap->selected_in == dc) old.bitmap->selected_in = nullptr;
    if (target.bitmap) {
      target.bitmap->selected_in = dc;
      select_bitmap_surface(*dc, target.bitmap);
    }
  }
  dc->state = target;
  // The old holds go last, once nothing in the live state refers to those objects.
  unuse_state(old);
  return TRUE;
}

int GetDeviceCaps(HDC handle, int index)
{
  DC* dc = dc_from(handle);
  if (!dc) return 0;
  // A DC with a printer attached answers from the printer, and the screen values below do not
  // apply.
  if (dc->printer) return printer_caps(*dc->printer, index);
  switch (index) {
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case HORZRES:
      return gdi_state().screen_width;
    case VERTRES:
      return gdi_state().screen_height;
    case HORZSIZE:
      // Millimetres at 96 pixels per inch, in whole numbers: 1920 * 254 / 960 = 508.
      return static_cast<int>(gdi_state().screen_width * 254 / (DPI * 10));
    case VERTSIZE:
      return static_cast<int>(gdi_state().screen_height * 254 / (DPI * 10));
    case BITSPIXEL:
      return is_mono(*dc) ? 1 : gdi_screen_bits();
    case PLANES:
      return 1;
    case NUMCOLORS:
      if (is_mono(*dc)) return 2;
      // -1 means more colours than the count can express.
      return gdi_screen_bits() == 8 ? 20 : -1;  // a palette screen counts its static colours
    case LOGPIXELSX:
    case LOGPIXELSY:
      return DPI;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT | (palette_screen(*dc) ? RC_PALETTE : 0);
    case SIZEPALETTE:
      return palette_screen(*dc) ? 256 : 0;
    case NUMRESERVED:
      return palette_screen(*dc) ? 20 : 0;
    case COLORRES:
      return palette_screen(*dc) ? 18 : 0;
    default:
      return 0;
  }
}

// ---- selection
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
  DC* dc = dc_from(handle);
  OBJECT* o = object_from(object);
  if (!dc || !o) return nullptr;
  DCSTATE& s = dc->state;
  // The new object is held before the old one is let go, so selecting the object that is already
  // selected cannot drop its last hold. The old handle is also read first, since the old object
  // may be gone after unuse_object.
  auto swap = [&](auto*& slot, auto* next) -> HGDIOBJ {
    auto* previous = slot;
    use_object(next);
    slot = next;
    HGDIOBJ h = handle_of(previous);
    unuse_object(previous);
    return h;
  };
  switch (o->kind) {
    case OBJ_PEN:
      return swap(s.pen, static_cast<PEN*>(o));
    case OBJ_BRUSH:
      return swap(s.brush, static_cast<BRUSH*>(o));
    case OBJ_FONT:
      return swap(s.font, static_cast<FONT*>(o));
    case OBJ_BITMAP: {
      auto* bm = static_cast<BITMAPOBJ*>(o);
      // Only memory DCs draw into a bitmap; the others keep the surface they were given.
      if (dc->kind != DCKIND::memory) return nullptr;
      if (bm->selected_in && bm->selected_in != dc && !bm->stock) return nullptr;  // one DC at a time
      // The old bitmap is released from this DC before the new one is marked. Stock bitmaps are
      // never marked here, so several DCs can have one selected.
      if (s.bitmap && s.bitmap->selected_in == dc) s.bitmap->selected_in = nullptr;
      if (!bm->stock) bm->selected_in = dc;
      select_bitmap_surface(*dc, bm);
      return swap(s.bitmap, bm);
    }
    case OBJ_REGION: {
      // For a region the result is the region type from SelectClipRgn cast to a handle, not a
      // previous object, so callers must not select it back.
      int r = SelectClipRgn(handle, reinterpret_cast<HRGN>(object));
      return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(r));
    }
    default:
      return nullptr;
  }
}

// The handle comes without an extra hold, so it is good only as long as the object exists.
HGDIOBJ GetCurrentObject(HDC handle, UINT type)
{
  DC* dc = dc_from(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return handle_of(dc->state.pen);
    case OBJ_BRUSH:
      return handle_of(dc->state.brush);
    case OBJ_FONT:
      return handle_of(dc->state.font);
    case OBJ_BITMAP:
      return handle_of(dc->state.bitmap);
    default:
      return nullptr;
  }
}

// ---- attributes
#define DC_OR(ret)          \
  DC* dc = dc_from(handle); \
  if (!dc) return ret

namespace {

// Each attribute is one field of the DC's state; a setter refuses values out
// of the field's range and gives back the previous value.
template <class T, class S>
T set_state(HDC handle, T S::*field, T value, T failed, bool accepted = true)
{
  // S is deduced as the class that declares the field, which may be a base of DCSTATE, so it has
  // its own template parameter. A refused value leaves the field unchanged and returns failed.
  DC* dc = dc_from(handle);
  if (!dc || !accepted) return failed;
  return std::exchange(dc->state.*field, value);
}

template <class T, class S>
T get_state(HDC handle, T S::*field, T failed)
{
  DC* dc = dc_from(handle);
  return dc ? dc->state.*field : failed;
}

// The same for the fields kept as points and sizes, handed back through
// out-parameters.
template <class T, class S>
BOOL put_state(HDC handle, T S::*field, T value, T* previous)
{
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  // previous may be null when the caller does not need the old value.
  if (previous) *previous = dc->state.*field;
  dc->state.*field = value;
  return TRUE;
}

template <class T, class S>
BOOL read_state(HDC handle, T S::*field, T* out)
{
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  if (out) *out = dc->state.*field;
  return TRUE;
}

// Only the two scalable modes take extents; the others fix them. A zero
// extent would map everything to one point.
BOOL set_extent(HDC handle, SIZE DCATTRS::*field, int x, int y, SIZE* previous)
{
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  // The old extent is reported before the checks, so the caller gets it even when the new one is
  // ignored or refused.
  if (previous) *previous = dc->state.*field;
  int m = dc->state.map_mode;
  // In the fixed modes the call succeeds and changes nothing.
  if (m != MM_ANISOTROPIC && m != MM_ISOTROPIC) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc->state.*field = SIZE{x, y};
  return TRUE;
}

constexpr COLORREF NO_COLOUR = 0xFFFFFFFF;
constexpr UINT NO_ALIGN = 0xFFFFFFFF;

}  // namespace

COLORREF SetTextColor(HDC handle, COLORREF colour)
{
  return set_state(handle, &DCSTATE::text_colour, colour, NO_COLOUR);
}
COLORREF GetTextColor(HDC handle) { return get_state(handle, &DCSTATE::text_colour, NO_COLOUR); }
COLORREF SetBkColor(HDC handle, COLORREF colour) { return set_state(handle, &DCSTATE::bk_colour, colour, NO_COLOUR); }
COLORREF GetBkColor(HDC handle) { return get_state(handle, &DCSTATE::bk_colour, NO_COLOUR); }
int SetBkMode(HDC handle, int mode)
{
  // A refused mode returns 0, which is not a valid mode, so a caller can tell it from a previous
  // value. SetROP2 and SetPolyFillMode work the same way.
  return set_state(handle, &DCSTATE::bk_mode, mode, 0, mode == TRANSPARENT || mode == OPAQUE);
}
int GetBkMode(HDC handle) { return get_state(handle, &DCSTATE::bk_mode, 0); }
int SetROP2(HDC handle, int mode)
{
  return set_state(handle, &DCSTATE::rop2, mode, 0, mode >= R2_BLACK && mode <= R2_WHITE);
}
int GetROP2(HDC handle) { return get_state(handle, &DCSTATE::rop2, 0); }
int SetPolyFillMode(HDC handle, int mode)
{
  return set_state(handle, &DCSTATE::fill_mode, mode, 0, mode == ALTERNATE || mode == WINDING);
}
int GetPolyFillMode(HDC handle) { return get_state(handle, &DCSTATE::fill_mode, 0); }
UINT SetTextAlign(HDC handle, UINT align) { return set_state(handle, &DCSTATE::text_align, align, NO_ALIGN); }
UINT GetTextAlign(HDC handle) { return get_state(handle, &DCSTATE::text_align, NO_ALIGN); }
BOOL SetBrushOrgEx(HDC handle, int x, int y, POINT* previous)
{
  return put_state(handle, &DCSTATE::brush_org, POINT{x, y}, previous);
}
BOOL GetBrushOrgEx(HDC handle, POINT* origin) { return read_state(handle, &DCSTATE::brush_org, origin); }
COLORREF GetNearestColor(HDC handle, COLORREF colour)
{
  DC_OR(0xFFFFFFFF);
  // A palette screen is matched against its palette; elsewhere just a monochrome DC changes the
  // colour, to black or white.
  if (palette_screen(*dc)) return nearest_palette_colour(colour & 0xFFFFFF);
  return device_colour(*dc, colour);
}

// ---- mapping
int SetMapMode(HDC handle, int mode)
{
  DC_OR(0);
  // The mapping modes are consecutive numbers from MM_TEXT to MM_ANISOTROPIC, so a range check
  // covers them.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->state.map_mode;
  // The mode is stored first because extents() reads it below.
  dc->state.map_mode = mode;
  if (mode == MM_TEXT) {
    dc->state.window_ext = SIZE{1, 1};
    dc->state.viewport_ext = SIZE{1, 1};
  } else if (mode != MM_ANISOTROPIC && mode != MM_ISOTROPIC) {
    SIZE we, ve;
    extents(dc->state, we, ve);
    // The fixed scales are written into the state so that the extent getters report them. The two
    // scalable modes keep what is there: going from MM_LOENGLISH to MM_ANISOTROPIC starts out with
    // 100 units to 96 pixels.
    dc->state.window_ext = we;
    dc->state.viewport_ext = ve;
  }
  return old;
}
int GetMapMode(HDC handle)
{
  DC_OR(0);
  return dc->state.map_mode;
}
BOOL SetWindowOrgEx(HDC handle, int x, int y, POINT* previous)
{
  return put_state(handle, &DCSTATE::window_org, POINT{x, y}, previous);
}
BOOL GetWindowOrgEx(HDC handle, POINT* origin) { return read_state(handle, &DCSTATE::window_org, origin); }
BOOL SetWindowExtEx(HDC handle, int x, int y, SIZE* previous)
{
  return set_extent(handle, &DCSTATE::window_ext, x, y, previous);
}
BOOL GetWindowExtEx(HDC handle, SIZE* extent) { return read_state(handle, &DCSTATE::window_ext, extent); }
BOOL SetViewportOrgEx(HDC handle, int x, int y, POINT* previous)
{
  return put_state(handle, &DCSTATE::viewport_org, POINT{x, y}, previous);
}
BOOL GetViewportOrgEx(HDC handle, POINT* origin) { return read_state(handle, &DCSTATE::viewport_org, origin); }
BOOL OffsetViewportOrgEx(HDC handle, int dx, int dy, POINT* previous)
{
  DC_OR(FALSE);
  if (previous) *previous = dc->state.viewport_org;
  // The offsets are added as device units and are not scaled by the mapping mode.
  dc->state.viewport_org.x += dx;
  dc->state.viewport_org.y += dy;
  return TRUE;
}
BOOL SetViewportExtEx(HDC handle, int x, int y, SIZE* previous)
{
  return set_extent(handle, &DCSTATE::viewport_ext, x, y, previous);
}
BOOL GetViewportExtEx(HDC handle, SIZE* extent) { return read_state(handle, &DCSTATE::viewport_ext, extent); }
BOOL LPtoDP(HDC handle, POINT* points, int count)
{
  DC_OR(FALSE);
  // Points are converted in place, relative to the DC's origin. A count of zero or less changes
  // nothing.
  for (int i = 0; i < count; ++i) points[i] = to_device(*dc, points[i].x, points[i].y);
  return TRUE;
}
BOOL DPtoLP(HDC handle, POINT* points, int count)
{
  DC_OR(FALSE);
  for (int i = 0; i < count; ++i) points[i] = to_logical(*dc, points[i].x, points[i].y);
  return TRUE;
}

// ---- clipping
int SelectClipRgn(HDC handle, HRGN region)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle); r && !r->select_clip(region)) return ERROR;
  DC_OR(ERROR);
  // A null region removes the clip, leaving just the DC's own area as the limit.
  if (!region) {
    dc->state.has_clip = false;
  } else {
    REGION* r = region_from(region);
    if (!r) return ERROR;
    dc->state.has_clip = true;
    // The rectangle is copied, so later changes to the region, or deleting it, do not affect the
    // DC. It is taken as device coordinates, with no mapping applied.
    dc->state.clip = r->rect;
  }
  return rect_empty(clip_rect(*dc)) ? NULLREGION : SIMPLEREGION;
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle); r && !r->intersect_clip(left, top, right, bottom)) return ERROR;
  DC_OR(ERROR);
  // The corners are mapped now and kept as device coordinates, so a later change of mapping mode
  // does not move the clip.
  POINT a = to_device(*dc, left, top), b = to_device(*dc, right, bottom);
  RECT r = rect_normalised(RECT{a.x, a.y, b.x, b.y});
  // Without a clip region the rectangle becomes one; the visible area stays separate.
  if (dc->state.has_clip) r = rect_intersect(r, dc->state.clip);
  dc->state.has_clip = true;
  dc->state.clip = r;
  // The result describes what is really visible, so a clip that lies outside the DC's area reports
  // NULLREGION though it was stored.
  return rect_empty(clip_rect(*dc)) ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC handle, RECT* rect)
{
  // With a recorder present, its answer stands alone and the DC is not consulted.
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->clip_box(rect);
  DC_OR(ERROR);
  if (!rect) return ERROR;
  RECT c;
  // An information DC has no surface, so clip_rect would be empty; the printer page or the whole
  // screen takes its place.
  if (dc->kind == DCKIND::info) {
    c = dc->printer ? printer_page(*dc->printer) : RECT{0, 0, gdi_state().screen_width, gdi_state().screen_height};
    if (dc->state.has_clip) c = rect_intersect(c, dc->state.clip);
  } else {
    c = clip_rect(*dc);
    // clip_rect works in surface coordinates, so the origin is taken off again before the mapping
    // to logical units.
    c.left -= dc->origin.x;
    c.right -= dc->origin.x;
    c.top -= dc->origin.y;
    c.bottom -= dc->origin.y;
  }
  if (rect_empty(c)) {
    *rect = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // Where y grows upwards, top and bottom come back exchanged, so the rectangle is normalised.
  POINT a = to_logical(*dc, c.left, c.top), b = to_logical(*dc, c.right, c.bottom);
  *rect = rect_normalised(RECT{a.x, a.y, b.x, b.y});
  return SIMPLEREGION;
}

BOOL PtVisible(HDC handle, int x, int y)
{
  DC_OR(FALSE);
  POINT p = to_device(*dc, x, y);
  RECT c = clip_rect(*dc);
  p.x += dc->origin.x;
  p.y += dc->origin.y;
  // Right and bottom are exclusive, so a point on those edges is not visible.
  return p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom;
}

BOOL RectVisible(HDC handle, const RECT* rect)
{
  DC_OR(FALSE);
  if (!rect) return FALSE;
  POINT a = to_device(*dc, rect->left, rect->top), b = to_device(*dc, rect->right, rect->bottom);
  RECT r = rect_normalised(RECT{a.x + dc->origin.x, a.y + dc->origin.y, b.x + dc->origin.x, b.y + dc->origin.y});
  // Any overlap counts; the rectangle need not be visible as a whole.
  return !rect_empty(rect_intersect(r, clip_rect(*dc)));
}
