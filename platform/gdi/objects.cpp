// Pens, brushes, regions and the handle table behind every drawing object.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/gdi/gdistate.h"

namespace gdi {

namespace {

// Keeps pens, brushes, fonts, bitmaps and regions in a table keyed by address, which owns them; a
// handle is that address cast to a handle type. Creation functions fill an object in a unique_ptr
// and pass it to register_object, and later calls turn the handle back through object_from.
// Lifetime depends on both DeleteObject and the use count: an object in use is only marked
// deleted, and unuse_object erases it on the last release. Stock objects are built together on
// first need and survive both. A region is a single rectangle, with an empty one held as all
// zeros.
auto& live_objects() { return gdi_state().objects; }

// Erasing the entry destroys the object, since the table holds its unique_ptr; the pointer is dead
// once this returns.
void free_object(OBJECT* object) { live_objects().erase(object); }

// Hands ownership of a newly allocated object to the table, so the returned pointer is only
// borrowed. The stock mark matters because DeleteObject, unuse_object and gdi_object_count all
// test it.
template <class T>
T* make_stock(T* object)
{
  object->stock = true;
  register_object(std::unique_ptr<OBJECT>(object));
  return object;
}

struct STOCK {
  BRUSH* brushes[6]{};
  PEN* pens[3]{};
  FONT* fonts[8]{};
  BITMAPOBJ* bitmap = nullptr;
};

FONT* make_stock_font(const char* face, int height, int weight)
{
  auto* f = new FONT;
  f->kind = OBJ_FONT;
  f->log.lfHeight = height;
  f->log.lfWeight = weight;
  std::strncpy(f->log.lfFaceName, face, LF_FACESIZE - 1);
  return make_stock(f);
}

STOCK& stock()
{
  static STOCK s = [] {
    STOCK st;
    const COLORREF greys[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                               RGB(0, 0, 0)};
    // Indexes 0 to 4 run from white to black and 5 becomes the null brush, the order from
    // WHITE_BRUSH to NULL_BRUSH in which GetStockObject reads the array.
    for (int i = 0; i < 6; ++i) {
      auto* b = new BRUSH;
      b->kind = OBJ_BRUSH;
      if (i < 5) {
        b->colour = greys[i];
      } else {
        b->style = BS_NULL;
      }
      st.brushes[i] = make_stock(b);
    }
    const COLORREF pen_colours[3] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)};
    for (int i = 0; i < 3; ++i) {
      auto* p = new PEN;
      p->kind = OBJ_PEN;
      p->colour = pen_colours[i];
      p->style = i == 2 ? PS_NULL : PS_SOLID;
      st.pens[i] = make_stock(p);
    }
    // OEM_FIXED_FONT .. DEFAULT_GUI_FONT (10 .. 17)
    st.fonts[0] = make_stock_font("Courier New", 12, FW_NORMAL);
    st.fonts[1] = make_stock_font("Courier New", 13, FW_NORMAL);
    st.fonts[2] = make_stock_font("MS Sans Serif", 13, FW_NORMAL);
    st.fonts[3] = make_stock_font("MS Sans Serif", 16, FW_BOLD);
    st.fonts[4] = make_stock_font("MS Sans Serif", 16, FW_BOLD);
    // Slot 5 is index 15, which Windows gives to DEFAULT_PALETTE, not to a font; the null keeps
    // the later fonts at their offsets and makes GetStockObject return null here.
    st.fonts[5] = nullptr;
    st.fonts[6] = make_stock_font("Courier New", 15, FW_NORMAL);
    // A negative height asks for a character height, the positive ones above for a cell height.
    st.fonts[7] = make_stock_font("MS Sans Serif", -11, FW_NORMAL);
    auto* bm = new BITMAPOBJ;
    bm->kind = OBJ_BITMAP;
    bm->bits = 1;
    bm->surface.resize(1, 1, 0);
    st.bitmap = make_stock(bm);
    return st;
  }();
  return s;
}

}  // namespace

OBJECT* object_from(HGDIOBJ handle)
{
  if (!handle) return nullptr;
  auto* o = reinterpret_cast<OBJECT*>(handle);
  auto& live = live_objects();
  auto it = live.find(o);
  // The lookup comes before any read through the pointer, so an unknown handle is used only as an
  // address. An object marked deleted but still in use counts as gone, so a second DeleteObject
  // returns FALSE.
  if (it == live.end() || o->deleted) return nullptr;
  return o;
}

HGDIOBJ handle_of(OBJECT* object) { return reinterpret_cast<HGDIOBJ>(object); }

HGDIOBJ register_object(std::unique_ptr<OBJECT> object)
{
  // Taken before the move empties the unique_ptr, as the address serves as both key and handle.
  OBJECT* raw = object.get();
  live_objects().emplace(raw, std::move(object));
  return handle_of(raw);
}

void use_object(OBJECT* object)
{
  if (object) ++object->uses;
}

// The count drops first, whatever the other conditions say; the object is freed only when no use
// is left, DeleteObject has marked it and it is not stock. Callers must not touch the pointer
// afterwards.
void unuse_object(OBJECT* object)
{
  if (!object) return;
  if (--object->uses <= 0 && object->deleted && !object->stock) free_object(object);
}

BITMAPOBJ* default_bitmap() { return stock().bitmap; }
// The index must lie from WHITE_PEN to NULL_PEN, because the subtraction turns it straight into an
// array position.
PEN* stock_pen(int index) { return stock().pens[index - WHITE_PEN]; }
BRUSH* stock_brush(int index) { return stock().brushes[index]; }
FONT* stock_font(int index) { return stock().fonts[index - OEM_FIXED_FONT]; }

// Disjoint inputs cross over: lefts 0 and 20 with rights 10 and 30 give left 20 and right 10,
// which is replaced by the zero rectangle.
RECT rect_intersect(const RECT& a, const RECT& b)
{
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (rect_empty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

RECT rect_normalised(const RECT& r)
{
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

}  // namespace gdi

using namespace gdi;

HPEN CreatePen(int style, int width, COLORREF colour)
{
  // The mask drops the other flag bits, so PS_GEOMETRIC | PS_DASH is taken as plain PS_DASH.
  int s = style & PS_STYLE_MASK;
  if (s > PS_INSIDEFRAME) return nullptr;
  auto p = std::make_unique<PEN>();
  p->kind = OBJ_PEN;
  p->style = s;
  p->width = width < 0 ? 0 : width;
  p->colour = colour;
  return reinterpret_cast<HPEN>(register_object(std::move(p)));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
  if (!pen) return nullptr;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

// The other brush creators build a LOGBRUSH and come here to be checked. Each refusal returns
// before register_object, so the unique_ptr frees the half-built brush.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
  if (!brush) return nullptr;
  auto b = std::make_unique<BRUSH>();
  b->kind = OBJ_BRUSH;
  b->style = brush->lbStyle;
  b->colour = brush->lbColor;
  switch (brush->lbStyle) {
    case BS_SOLID:
    case BS_NULL:
      break;
    case BS_HATCHED:
      if (brush->lbHatch > static_cast<std::uintptr_t>(HS_DIAGCROSS)) return nullptr;
      b->hatch = static_cast<int>(brush->lbHatch);
      break;
    case BS_PATTERN: {
      // For a pattern, lbHatch carries a bitmap handle instead of a hatch number; a bitmap without
      // width or height has nothing to repeat.
      BITMAPOBJ* bm = bitmap_from(reinterpret_cast<HBITMAP>(brush->lbHatch));
      if (!bm || bm->surface.width == 0 || bm->surface.height == 0) return nullptr;
      b->pattern = bm->surface;
      b->pattern_mono = bm->bits == 1;
      break;
    }
    default:
      return nullptr;
  }
  return reinterpret_cast<HBRUSH>(register_object(std::move(b)));
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
  LOGBRUSH lb{BS_SOLID, colour, 0};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour)
{
  if (hatch < 0) return nullptr;
  LOGBRUSH lb{BS_HATCHED, colour, static_cast<std::uintptr_t>(hatch)};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
  LOGBRUSH lb{BS_PATTERN, 0, reinterpret_cast<std::uintptr_t>(bitmap)};
  return CreateBrushIndirect(&lb);
}

HGDIOBJ GetStockObject(int index)
{
  STOCK& s = stock();
  if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return handle_of(s.brushes[index]);
  if (index >= WHITE_PEN && index <= NULL_PEN) return handle_of(s.pens[index - WHITE_PEN]);
  if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT && s.fonts[index - OEM_FIXED_FONT])
    return handle_of(s.fonts[index - OEM_FIXED_FONT]);
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ handle)
{
  OBJECT* o = object_from(handle);
  if (!o) return FALSE;
  if (o->stock) return TRUE;
  if (o->uses > 0) {
    o->deleted = true;  // freed when the last DC lets go of it
    return TRUE;
  }
  free_object(o);
  return TRUE;
}

// Objects marked deleted but still in use are counted too, as they stay in the table until their
// last release.
int gdi_object_count()
{
  int n = 0;
  for (const auto& entry : live_objects()) n += entry.first->stock ? 0 : 1;
  return n;
}

UINT GetObjectType(HGDIOBJ handle)
{
  if (DC* dc = dc_from(reinterpret_cast<HDC>(handle))) return dc->kind == DCKIND::memory ? OBJ_MEMDC : OBJ_DC;
  OBJECT* o = object_from(handle);
  return o ? o->kind : 0;
}

int GetObject(HGDIOBJ handle, int size, void* buffer)
{
  OBJECT* o = object_from(handle);
  if (!o) return 0;
  // Without a buffer the caller learns the full size needed; otherwise the copy is cut to the
  // given size and the bytes copied are returned. A zero or negative size copies nothing.
  auto give = [&](const void* data, int n) {
    if (!buffer) return n;
    int k = std::min(n, size);
    if (k <= 0) return 0;
    std::memcpy(buffer, data, static_cast<std::size_t>(k));
    return k;
  };
  switch (o->kind) {
    case OBJ_PEN: {
      auto* p = static_cast<PEN*>(o);
      LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->colour};
      return give(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
      auto* b = static_cast<BRUSH*>(o);
      LOGBRUSH lb{b->style, b->colour, static_cast<std::uintptr_t>(b->hatch)};
      return give(&lb, sizeof lb);
    }
    case OBJ_FONT:
      return give(&static_cast<FONT*>(o)->log, sizeof(LOGFONT));
    case OBJ_BITMAP: {
      auto* bm = static_cast<BITMAPOBJ*>(o);
      BITMAP b{};
      b.bmWidth = bm->surface.width;
      b.bmHeight = bm->surface.height;
      b.bmPlanes = 1;
      b.bmBitsPixel = static_cast<WORD>(bm->bits);
      // Rows are rounded up to whole 16-bit words: 17 pixels at 1 bit give (17 + 15) / 16 = 2
      // words, so 4 bytes.
      b.bmWidthBytes = ((bm->surface.width * bm->bits + 15) / 16) * 2;
      return give(&b, sizeof b);
    }
    case OBJ_REGION:
    default:
      return 0;
  }
}

// ---- regions
HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
  auto r = std::make_unique<REGION>();
  r->kind = OBJ_REGION;
  r->rect = rect_normalised(RECT{left, top, right, bottom});
  if (rect_empty(r->rect)) r->rect = RECT{0, 0, 0, 0};
  return reinterpret_cast<HRGN>(register_object(std::move(r)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
  REGION* r = region_from(region);
  if (!r) return FALSE;
  r->rect = rect_normalised(RECT{left, top, right, bottom});
  if (rect_empty(r->rect)) r->rect = RECT{0, 0, 0, 0};
  return TRUE;
}

int GetRgnBox(HRGN region, RECT* rect)
{
  REGION* r = region_from(region);
  if (!r || !rect) return ERROR;
  *rect = r->rect;
  return rect_empty(r->rect) ? NULLREGION : SIMPLEREGION;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
  REGION* r = region_from(region);
  if (!r) return ERROR;
  // An empty region stays at zeros; shifting it would break that form.
  if (rect_empty(r->rect)) return NULLREGION;
  r->rect.left += dx;
  r->rect.right += dx;
  r->rect.top += dy;
  r->rect.bottom += dy;
  return SIMPLEREGION;
}

BOOL PtInRegion(HRGN region, int x, int y)
{
  REGION* r = region_from(region);
  if (!r) return FALSE;
  // Right and bottom edges lie outside: a region from 0 to 10 holds 9 but not 10, and the zero
  // region holds no point.
  return x >= r->rect.left && x < r->rect.right && y >= r->rect.top && y < r->rect.bottom;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
  REGION* d = region_from(dest);
  REGION* ra = region_from(a);
  // RGN_COPY ignores b, which may then be null; using ra in its place lets one check serve each
  // mode.
  REGION* rb = mode == RGN_COPY ? ra : region_from(b);
  if (!d || !ra || !rb) return ERROR;
  // Copies, so that dest may be the same region as a or b.
  RECT x = ra->rect, y = rb->rect;
  RECT result{0, 0, 0, 0};
  int kind = SIMPLEREGION;
  auto bounds = [](const RECT& p, const RECT& q) {
    // An empty rectangle is passed over, or its zeros would stretch the box to the origin.
    if (rect_empty(p)) return q;
    if (rect_empty(q)) return p;
    return RECT{std::min(p.left, q.left), std::min(p.top, q.top), std::max(p.right, q.right),
                std::max(p.bottom, q.bottom)};
  };
  auto area = [](const RECT& r) {
    return rect_empty(r) ? 0LL : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  };
  switch (mode) {
    case RGN_COPY:
      result = x;
      break;
    case RGN_AND:
      result = rect_intersect(x, y);
      break;
    case RGN_OR: {
      result = bounds(x, y);
      RECT i = rect_intersect(x, y);
      // The union is a single rectangle only if the box has no uncovered part. For 0-10 and 10-20
      // across, both 10 high, 200 = 100 + 100 - 0 is simple; with 20-30 instead the box is 300, so
      // the box is stored and COMPLEXREGION returned.
      if (area(result) != area(x) + area(y) - area(i)) kind = COMPLEXREGION;
      break;
    }
    case RGN_XOR: {
      RECT i = rect_intersect(x, y);
      if (rect_empty(i)) {
        result = bounds(x, y);
        if (area(result) != area(x) + area(y)) kind = COMPLEXREGION;
      } else {
        result = bounds(x, y);
        kind = COMPLEXREGION;
      }
      break;
    }
    case RGN_DIFF: {
      RECT i = rect_intersect(x, y);
      result = x;
      if (!rect_empty(i)) {
        // A cut leaves one rectangle only if it spans the full height or width and reaches an
        // edge. From 0-10 square, removing 6-20 across at full height sets right to 6; removing
        // 3-6 leaves two pieces, so x is kept as the box and the kind is complex.
        if (i.top <= x.top && i.bottom >= x.bottom) {
          // When the cut covers everything, left moves onto right here and the empty result ends
          // as NULLREGION.
          if (i.left <= x.left)
            result.left = std::min(i.right, x.right);
          else if (i.right >= x.right)
            result.right = i.left;
          else
            kind = COMPLEXREGION;
        } else if (i.left <= x.left && i.right >= x.right) {
          if (i.top <= x.top)
            result.top = std::min(i.bottom, x.bottom);
          else if (i.bottom >= x.bottom)
            result.bottom = i.top;
          else
            kind = COMPLEXREGION;
        } else {
          kind = COMPLEXREGION;
        }
      }
      break;
    }
    default:
      return ERROR;
  }
  if (rect_empty(result)) result = RECT{0, 0, 0, 0};
  // Written only once the mode is known, so an error leaves dest unchanged.
  d->rect = result;
  if (rect_empty(result)) return NULLREGION;
  return kind;
}
