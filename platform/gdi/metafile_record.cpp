// The records of both metafile formats, written field by field little-endian.
// A Windows metafile record is {size in 16-bit words, function, parameters in
// reverse order of the call's arguments}; an enhanced metafile record is
// {type, size in bytes, fields in the call's order}, with 32-bit values and
// the bounds of what it draws in device units.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/base/lebytes.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/record.h"
#include "platform/base/clock.h"

namespace gdi {

namespace {

// Windows metafile functions
constexpr DWORD META_SETBKCOLOR = 0x0201;
constexpr DWORD META_SETBKMODE = 0x0102;
constexpr DWORD META_SETMAPMODE = 0x0103;
constexpr DWORD META_SETROP2 = 0x0104;
constexpr DWORD META_SETPOLYFILLMODE = 0x0106;
constexpr DWORD META_SETTEXTCOLOR = 0x0209;
constexpr DWORD META_SETTEXTALIGN = 0x012E;
constexpr DWORD META_SETWINDOWORG = 0x020B;
constexpr DWORD META_SETWINDOWEXT = 0x020C;
constexpr DWORD META_SETVIEWPORTORG = 0x020D;
constexpr DWORD META_SETVIEWPORTEXT = 0x020E;
constexpr DWORD META_LINETO = 0x0213;
constexpr DWORD META_MOVETO = 0x0214;
constexpr DWORD META_INTERSECTCLIPRECT = 0x0416;
constexpr DWORD META_ARC = 0x0817;
constexpr DWORD META_ELLIPSE = 0x0418;
constexpr DWORD META_RECTANGLE = 0x041B;
constexpr DWORD META_ROUNDRECT = 0x061C;
constexpr DWORD META_SAVEDC = 0x001E;
constexpr DWORD META_SETPIXEL = 0x041F;
constexpr DWORD META_TEXTOUT = 0x0521;
constexpr DWORD META_POLYGON = 0x0324;
constexpr DWORD META_POLYLINE = 0x0325;
constexpr DWORD META_RESTOREDC = 0x0127;
constexpr DWORD META_SELECTOBJECT = 0x012D;
constexpr DWORD META_EXTTEXTOUT = 0x0A32;
constexpr DWORD META_POLYPOLYGON = 0x0538;
constexpr DWORD META_DELETEOBJECT = 0x01F0;
constexpr DWORD META_CREATEPENINDIRECT = 0x02FA;
constexpr DWORD META_CREATEFONTINDIRECT = 0x02FB;
constexpr DWORD META_CREATEBRUSHINDIRECT = 0x02FC;

// enhanced metafile record types
constexpr DWORD EMR_HEADER = 1;
constexpr DWORD EMR_POLYBEZIER = 2;
constexpr DWORD EMR_POLYGON = 3;
constexpr DWORD EMR_POLYLINE = 4;
constexpr DWORD EMR_POLYBEZIERTO = 5;
constexpr DWORD EMR_POLYLINETO = 6;
constexpr DWORD EMR_POLYPOLYGON = 8;
constexpr DWORD EMR_SETWINDOWEXTEX = 9;
constexpr DWORD EMR_SETWINDOWORGEX = 10;
constexpr DWORD EMR_SETVIEWPORTEXTEX = 11;
constexpr DWORD EMR_SETVIEWPORTORGEX = 12;
constexpr DWORD EMR_EOF = 14;
constexpr DWORD EMR_SETPIXELV = 15;
constexpr DWORD EMR_SETMAPMODE = 17;
constexpr DWORD EMR_SETBKMODE = 18;
constexpr DWORD EMR_SETPOLYFILLMODE = 19;
constexpr DWORD EMR_SETROP2 = 20;
constexpr DWORD EMR_SETTEXTALIGN = 22;
constexpr DWORD EMR_SETTEXTCOLOR = 24;
constexpr DWORD EMR_SETBKCOLOR = 25;
constexpr DWORD EMR_MOVETOEX = 27;
constexpr DWORD EMR_INTERSECTCLIPRECT = 30;
constexpr DWORD EMR_SAVEDC = 33;
constexpr DWORD EMR_RESTOREDC = 34;
constexpr DWORD EMR_SELECTOBJECT = 37;
constexpr DWORD EMR_CREATEPEN = 38;
constexpr DWORD EMR_CREATEBRUSHINDIRECT = 39;
constexpr DWORD EMR_DELETEOBJECT = 40;
constexpr DWORD EMR_ELLIPSE = 42;
constexpr DWORD EMR_RECTANGLE = 43;
constexpr DWORD EMR_ROUNDRECT = 44;
constexpr DWORD EMR_ARC = 45;
constexpr DWORD EMR_LINETO = 54;
constexpr DWORD EMR_BEGINPATH = 59;
constexpr DWORD EMR_ENDPATH = 60;
constexpr DWORD EMR_CLOSEFIGURE = 61;
constexpr DWORD EMR_FILLPATH = 62;
constexpr DWORD EMR_STROKEANDFILLPATH = 63;
constexpr DWORD EMR_STROKEPATH = 64;
constexpr DWORD EMR_ABORTPATH = 68;
constexpr DWORD EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr DWORD EMR_EXTTEXTOUTW = 84;

constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;  // " EMF"
// Marks an object index as a stock number instead of a table entry: BLACK_PEN, stock object 7, is
// selected as 0x80000007.
constexpr DWORD ENHMETA_STOCK_OBJECT = 0x80000000;
// Must equal the number of bytes finish writes ahead of the description, since it also serves as
// the description's offset.
constexpr std::size_t EMF_HEADER_BYTES = 108;     // with both header extensions
constexpr std::size_t LOGFONTPANOSE_BYTES = 320;  // what readers expect of a font record
// Pens, brushes and fonts are counted separately. A kind can exceed this while all its slots are
// held by the current or a saved state.
constexpr std::size_t OBJECTS_PER_KIND = 8;       // kept alive before the oldest is deleted

// Windows-1252 bytes 0x80..0x9F as Unicode; the rest of the code page is Latin-1.
constexpr std::uint16_t CP1252_HIGH[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::uint16_t utf16_of(char c)
{
  // char may be signed, so it is made unsigned before the comparison. 0x93 reads entry 19 and
  // gives 0x201C; 0xE9 lies outside the table and stays 0xE9.
  auto b = static_cast<unsigned char>(c);
  return b >= 0x80 && b < 0xA0 ? CP1252_HIGH[b - 0x80] : b;
}

void put16(std::vector<BYTE>& v, unsigned x)
{
  v.resize(v.size() + 2);
  put_le16(&v[v.size() - 2], x);
}

void put32(std::vector<BYTE>& v, DWORD x)
{
  v.resize(v.size() + 4);
  put_le32(&v[v.size() - 4], x);
}

DWORD float_bits(float f)
{
  // Copying the bytes is the defined way to read a float's bits: 1.0f gives 0x3F800000.
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

bool same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
bool same(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }

// Returns false so that a caller can set the error and fail in one statement.
bool refuse_overflow()
{
  SetLastError(ERROR_ARITHMETIC_OVERFLOW);
  return false;
}

// Finds the stock number by comparing addresses over the number range of the kind. An object that
// merely looks like a stock one gives -1.
int stock_index(UINT kind, const OBJECT* object)
{
  if (!object || !object->stock) return -1;
  int lo = kind == OBJ_PEN ? WHITE_PEN : kind == OBJ_BRUSH ? WHITE_BRUSH : OEM_FIXED_FONT;
  int hi = kind == OBJ_PEN ? NULL_PEN : kind == OBJ_BRUSH ? NULL_BRUSH : DEFAULT_GUI_FONT;
  for (int i = lo; i <= hi; ++i)
    if (object_from(GetStockObject(i)) == object) return i;
  return -1;
}

// The objects a fresh DC holds, which select_slot takes as the player's starting point while a
// slot code is -1.
int initial_stock(UINT kind) { return kind == OBJ_PEN ? BLACK_PEN : kind == OBJ_BRUSH ? WHITE_BRUSH : SYSTEM_FONT; }

}  // namespace

METAREC::METAREC(HDC dc, METAFORMAT format) : dc_handle(dc), kind(format) { out.reserve(4096); }

// Looked up from the handle at each use, so the DC must exist for as long as calls are recorded.
// finish does not need it.
DC& METAREC::dc() const { return *dc_from(dc_handle); }

// A value a Windows metafile cannot hold is refused, never wrapped.
bool METAREC::fits(long long v) const
{
  // Takes a long long so that the value is tested before it is narrowed. 32768 is refused for a
  // Windows metafile and accepted for an enhanced one.
  if (kind == METAFORMAT::emf || (v >= -32768 && v <= 32767)) return true;
  return refuse_overflow();
}

bool METAREC::fit_points(const POINT* points, std::size_t count) const
{
  if (kind == METAFORMAT::emf) return true;
  for (std::size_t i = 0; i < count; ++i)
    if (!fits(points[i].x) || !fits(points[i].y)) return false;
  return true;
}

// ---- record building
void METAREC::begin(DWORD type)
{
  // One record can be open at a time, because end() finds the size field through this single
  // offset. State records must therefore be written before a drawing record is begun.
  record_start = out.size();
  if (kind == METAFORMAT::wmf) {
    put32(out, 0);
    put16(out, type);
  } else {
    put32(out, type);
    put32(out, 0);
  }
}

void METAREC::end()
{
  // Pads to whole words or double words, then fills in the size that begin left at 0. A Windows
  // LINETO has 6 bytes of head and 4 of parameters, so its size is 5 words; the enhanced one takes
  // 16 bytes.
  std::size_t unit = kind == METAFORMAT::wmf ? 2 : 4;
  while ((out.size() - record_start) % unit) out.push_back(0);
  std::size_t bytes = out.size() - record_start;
  if (kind == METAFORMAT::wmf)
    put_le32(&out[record_start], static_cast<DWORD>(bytes / 2));
  else
    put_le32(&out[record_start + 4], static_cast<DWORD>(bytes));
  // The count and the largest record are kept for the file headers that finish writes.
  ++records;
  max_record = std::max(max_record, bytes);
}

void METAREC::u16(unsigned v) { put16(out, v); }
void METAREC::u32(DWORD v) { put32(out, v); }

void METAREC::rectl(const RECT& r)
{
  s32(r.left);
  s32(r.top);
  s32(r.right);
  s32(r.bottom);
}

// A record of plain values: 16-bit for a Windows metafile (given in its
// parameter order), 32-bit for an enhanced metafile.
void METAREC::simple(DWORD type, std::initializer_list<long> args)
{
  // Coordinates are not range-checked here; they must have passed fits before they reach a 16-bit
  // record.
  begin(type);
  for (long a : args) {
    if (kind == METAFORMAT::wmf)
      s16(static_cast<int>(a));
    else
      s32(a);
  }
  end();
}

// ---- objects
bool METAREC::same_value(UINT object_kind, const OBJECT* object, const SYNCED& last)
{
  // Backs up the pointer test in sync: an object deleted and replaced by another at the same
  // address has the same pointer but may have other values.
  if (object_kind == OBJ_PEN) {
    auto* p = static_cast<const PEN*>(object);
    return p->style == last.a && p->width == last.b && static_cast<long>(p->colour) == last.c;
  }
  if (object_kind == OBJ_BRUSH) {
    auto* b = static_cast<const BRUSH*>(object);
    return static_cast<long>(b->style) == last.a && static_cast<long>(b->colour) == last.b && b->hatch == last.c;
  }
  const LOGFONT& f = static_cast<const FONT*>(object)->log;
  const LOGFONT& g = last.font;
  // The face name is compared up to its NUL, so leftover characters behind it do not count as a
  // change.
  return f.lfHeight == g.lfHeight && f.lfWidth == g.lfWidth && f.lfEscapement == g.lfEscapement &&
         f.lfOrientation == g.lfOrientation && f.lfWeight == g.lfWeight && f.lfItalic == g.lfItalic &&
         f.lfUnderline == g.lfUnderline && f.lfStrikeOut == g.lfStrikeOut && f.lfCharSet == g.lfCharSet &&
         f.lfOutPrecision == g.lfOutPrecision && f.lfClipPrecision == g.lfClipPrecision && f.lfQuality == g.lfQuality &&
         f.lfPitchAndFamily == g.lfPitchAndFamily && std::strncmp(f.lfFaceName, g.lfFaceName, LF_FACESIZE) == 0;
}

void METAREC::keep_value(UINT object_kind, const OBJECT* object, SYNCED& last)
{
  // Stores the values in the same a, b, c layout that same_value reads, so the two functions must
  // change together. Copies are needed because the object itself may be changed or freed later.
  if (object_kind == OBJ_PEN) {
    auto* p = static_cast<const PEN*>(object);
    last.a = p->style;
    last.b = p->width;
    last.c = static_cast<long>(p->colour);
  } else if (object_kind == OBJ_BRUSH) {
    auto* b = static_cast<const BRUSH*>(object);
    last.a = static_cast<long>(b->style);
    last.b = static_cast<long>(b->colour);
    last.c = b->hatch;
  } else {
    last.font = static_cast<const FONT*>(object)->log;
  }
}

void METAREC::object_body(UINT object_kind, const OBJECT* object, std::vector<BYTE>& b) const
{
  // The bytes built here are both the parameters of the create record and the key by which
  // select_slot recognises equal objects. Anything irrelevant must be normalised, or equal objects
  // would take separate slots.
  b.clear();
  bool w = kind == METAFORMAT::wmf;
  auto v16or32 = [&](long x) {
    if (w)
      put16(b, static_cast<unsigned>(x) & 0xFFFF);
    else
      put32(b, static_cast<DWORD>(x));
  };
  if (object_kind == OBJ_PEN) {
    auto* p = static_cast<const PEN*>(object);
    v16or32(p->style);
    v16or32(p->width);
    // The pen's width is a point in both formats, and its y is not used.
    v16or32(0);
    put32(b, p->colour & 0xFFFFFF);
  } else if (object_kind == OBJ_BRUSH) {
    auto* br = static_cast<const BRUSH*>(object);
    // A pattern has no record of its own here: its colour stands for it.
    UINT style = br->style == BS_PATTERN ? BS_SOLID : br->style;
    v16or32(static_cast<long>(style));
    put32(b, br->colour & 0xFFFFFF);
    // The hatch is zeroed for other styles, so that two solid brushes differing only there share
    // one slot.
    v16or32(style == BS_HATCHED ? br->hatch : 0);
  } else {
    const LOGFONT& f = static_cast<const FONT*>(object)->log;
    v16or32(f.lfHeight);
    v16or32(f.lfWidth);
    v16or32(f.lfEscapement);
    v16or32(f.lfOrientation);
    v16or32(f.lfWeight);
    for (BYTE x : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                   f.lfQuality, f.lfPitchAndFamily})
      b.push_back(x);
    // At most LF_FACESIZE - 1 characters are taken, which leaves room for a NUL; the rest of the
    // field is filled with zeros.
    std::size_t n = strnlen(f.lfFaceName, LF_FACESIZE - 1);
    for (std::size_t i = 0; i < static_cast<std::size_t>(LF_FACESIZE); ++i) {
      char c = i < n ? f.lfFaceName[i] : '\0';
      if (w)
        b.push_back(static_cast<BYTE>(c));
      else
        put16(b, utf16_of(c));
    }
    // The fields so far take 20 + 8 + 64 = 92 bytes; the remainder up to 320 is zero.
    if (!w) b.resize(LOGFONTPANOSE_BYTES, 0);
  }
}

bool METAREC::in_use(int slot) const
{
  // Saved levels count as well, because a restore brings their objects back, and deleting one
  // would leave the restored state without its object. The negative codes for initial and stock
  // objects never equal a slot number.
  auto holds = [slot](const PLAYERSTATE& p) { return p.pen == slot || p.brush == slot || p.font == slot; };
  if (holds(player)) return true;
  return std::any_of(levels.begin(), levels.end(), [&](const LEVEL& l) { return holds(l.player); });
}

void METAREC::evict(UINT object_kind)
{
  // Makes room before a new object is created. It counts the live slots of the kind and finds the
  // least recently used one that no state holds. With 8 pens alive, one of the unheld ones goes,
  // leaving 7 before the new one is added.
  std::size_t count = 0;
  int oldest = -1;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].kind != object_kind) continue;
    ++count;
    if (!in_use(static_cast<int>(i)) && (oldest < 0 || slots[i].used < slots[static_cast<std::size_t>(oldest)].used))
      oldest = static_cast<int>(i);
  }
  if (count < OBJECTS_PER_KIND || oldest < 0) return;
  // Windows metafile objects are numbered from 0 and enhanced ones from 1, so slot 3 is deleted as
  // object 3 or object 4.
  simple(kind == METAFORMAT::wmf ? META_DELETEOBJECT : EMR_DELETEOBJECT,
         {kind == METAFORMAT::wmf ? oldest : oldest + 1});
  // Kind 0 marks the slot as free, and select_slot may hand it out again.
  slots[static_cast<std::size_t>(oldest)] = SLOT{};
}

// Makes the player hold an object like `body`; returns the player's new slot code.
int METAREC::select_slot(UINT object_kind, const std::vector<BYTE>& body, int stock)
{
  // The code is -1 for the player's initial object, -100 - n for stock object n, and 0 or more for
  // a slot: stock object 7 is stored as -107. As a reference, it updates the player's state
  // directly.
  int& current = object_kind == OBJ_PEN ? player.pen : object_kind == OBJ_BRUSH ? player.brush : player.font;
  bool w = kind == METAFORMAT::wmf;
  ++clock;
  // Nothing has been selected yet. An object equal to the initial one needs no record in a Windows
  // metafile; in an enhanced one it is turned into the matching stock object and selected below.
  if (current == -1) {
    OBJECT* initial = object_from(GetStockObject(initial_stock(object_kind)));
    std::vector<BYTE> initial_body;
    object_body(object_kind, initial, initial_body);
    if (stock == initial_stock(object_kind) || body == initial_body) {
      // Readers of enhanced metafiles disagree on the initial objects (some
      // start with a black brush), so the first one is always selected.
      if (w) return current;
      stock = initial_stock(object_kind);
    }
  } else if (current <= -100) {
    // Stock codes arise only in enhanced metafiles. The same stock object again needs no record.
    if (stock >= 0 && current == -100 - stock) return current;
  } else if (slots[static_cast<std::size_t>(current)].body == body) {
    slots[static_cast<std::size_t>(current)].used = clock;
    return current;
  }
  // A Windows metafile cannot select stock objects by number, so there a stock object falls
  // through and is created like any other.
  if (!w && stock >= 0) {
    simple(EMR_SELECTOBJECT, {static_cast<long>(ENHMETA_STOCK_OBJECT | static_cast<DWORD>(stock))});
    return current = -100 - stock;
  }
  int slot = -1;
  // An object with the same bytes that is still alive is selected again without a create record.
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].kind == object_kind && slots[i].body == body) slot = static_cast<int>(i);
  if (slot < 0) {
    // Comes before the search for a free slot, so that a slot it frees is reused at once and the
    // table does not grow.
    evict(object_kind);
    // The lowest free slot must be taken: a Windows metafile's create record carries no index, and
    // the player puts the object in the first free entry of its table.
    for (std::size_t i = 0; i < slots.size() && slot < 0; ++i)
      if (slots[i].kind == 0) slot = static_cast<int>(i);
    if (slot < 0) {
      slot = static_cast<int>(slots.size());
      slots.emplace_back();
    }
    slots[static_cast<std::size_t>(slot)].kind = object_kind;
    slots[static_cast<std::size_t>(slot)].body = body;
    // The largest table size reached goes into the file header, where players read how many
    // entries to allocate.
    slot_peak = std::max(slot_peak, slots.size());
    if (w) {
      begin(object_kind == OBJ_PEN     ? META_CREATEPENINDIRECT
            : object_kind == OBJ_BRUSH ? META_CREATEBRUSHINDIRECT
                                       : META_CREATEFONTINDIRECT);
    } else {
      begin(object_kind == OBJ_PEN     ? EMR_CREATEPEN
            : object_kind == OBJ_BRUSH ? EMR_CREATEBRUSHINDIRECT
                                       : EMR_EXTCREATEFONTINDIRECTW);
      // An enhanced create record names its index, and this field stands ahead of the body, so it
      // is not part of the key that is compared.
      u32(static_cast<DWORD>(slot + 1));
    }
    out.insert(out.end(), body.begin(), body.end());
    end();
  }
  slots[static_cast<std::size_t>(slot)].used = clock;
  simple(w ? META_SELECTOBJECT : EMR_SELECTOBJECT, {w ? slot : slot + 1});
  return current = slot;
}

// ---- the DC's state, written where the player's differs
bool METAREC::sync()
{
  // Compares the DC's state with what a player would hold at this point and writes records for the
  // differences only. Drawing methods call it before they begin their own record. The range checks
  // come before any write, so a refused state leaves the output and the player's state unchanged.
  const DCSTATE& s = dc().state;
  bool w = kind == METAFORMAT::wmf;
  PLAYERSTATE& p = player;
  // In the other mapping modes the extents follow from the mode, so they are neither checked nor
  // written.
  bool scaled = s.map_mode == MM_ANISOTROPIC || s.map_mode == MM_ISOTROPIC;
  if (!fits(s.window_org.x) || !fits(s.window_org.y) || !fits(s.viewport_org.x) || !fits(s.viewport_org.y) ||
      (scaled &&
       (!fits(s.window_ext.cx) || !fits(s.window_ext.cy) || !fits(s.viewport_ext.cx) || !fits(s.viewport_ext.cy))))
    return refuse_overflow();
  // Pen and font sizes are narrowed to 16 bits in the create records, so they are checked before
  // one is built.
  if (w) {
    const PEN* pen = s.pen;
    const FONT* font = s.font;
    if ((pen && !fits(pen->width)) || (font && (!fits(font->log.lfHeight) || !fits(font->log.lfWidth) ||
                                                !fits(font->log.lfEscapement) || !fits(font->log.lfOrientation))))
      return refuse_overflow();
  }
  // The mode goes first because a player ignores extents set under a fixed mode.
  if (s.map_mode != p.map_mode) {
    simple(w ? META_SETMAPMODE : EMR_SETMAPMODE, {s.map_mode});
    p.map_mode = s.map_mode;
    // A fixed mode brings its own extents, so these are noted as known to the player. A later
    // switch to a scaled mode then writes only the extents that differ from them.
    if (!scaled) {
      p.window_ext = s.window_ext;
      p.viewport_ext = s.viewport_ext;
    }
  }
  if (!same(s.window_org, p.window_org)) {
    // Windows metafile parameters run backwards, so y precedes x here and in the records below.
    if (w)
      simple(META_SETWINDOWORG, {s.window_org.y, s.window_org.x});
    else
      simple(EMR_SETWINDOWORGEX, {s.window_org.x, s.window_org.y});
    p.window_org = s.window_org;
  }
  if (scaled && !same(s.window_ext, p.window_ext)) {
    if (w)
      simple(META_SETWINDOWEXT, {s.window_ext.cy, s.window_ext.cx});
    else
      simple(EMR_SETWINDOWEXTEX, {s.window_ext.cx, s.window_ext.cy});
    p.window_ext = s.window_ext;
  }
  if (!same(s.viewport_org, p.viewport_org)) {
    if (w)
      simple(META_SETVIEWPORTORG, {s.viewport_org.y, s.viewport_org.x});
    else
      simple(EMR_SETVIEWPORTORGEX, {s.viewport_org.x, s.viewport_org.y});
    p.viewport_org = s.viewport_org;
  }
  // Follows the window extents because, under MM_ISOTROPIC, a player fits the viewport to the
  // window extents when it sets them.
  if (scaled && !same(s.viewport_ext, p.viewport_ext)) {
    if (w)
      simple(META_SETVIEWPORTEXT, {s.viewport_ext.cy, s.viewport_ext.cx});
    else
      simple(EMR_SETVIEWPORTEXTEX, {s.viewport_ext.cx, s.viewport_ext.cy});
    p.viewport_ext = s.viewport_ext;
  }
  // Colours bypass simple because they take 32 bits in both formats. The top byte is masked out,
  // so a difference in it alone writes nothing.
  auto colour = [&](COLORREF want, COLORREF& have, DWORD wmf_type, DWORD emf_type) {
    if ((want & 0xFFFFFF) == (have & 0xFFFFFF)) return;
    begin(w ? wmf_type : emf_type);
    u32(want & 0xFFFFFF);
    end();
    have = want & 0xFFFFFF;
  };
  // The mode fields have different types, so the remembered value is cast back to the type of the
  // field it came from.
  auto mode = [&](long want, auto& have, DWORD wmf_type, DWORD emf_type) {
    if (want == static_cast<long>(have)) return;
    simple(w ? wmf_type : emf_type, {want});
    have = static_cast<std::remove_reference_t<decltype(have)>>(want);
  };
  colour(s.bk_colour, p.bk_colour, META_SETBKCOLOR, EMR_SETBKCOLOR);
  mode(s.bk_mode, p.bk_mode, META_SETBKMODE, EMR_SETBKMODE);
  colour(s.text_colour, p.text_colour, META_SETTEXTCOLOR, EMR_SETTEXTCOLOR);
  mode(s.rop2, p.rop2, META_SETROP2, EMR_SETROP2);
  mode(s.fill_mode, p.fill_mode, META_SETPOLYFILLMODE, EMR_SETPOLYFILLMODE);
  mode(static_cast<long>(s.text_align), p.text_align, META_SETTEXTALIGN, EMR_SETTEXTALIGN);
  // Pen, brush, font: the same order indexes codes and synced.
  const OBJECT* selected[] = {s.pen, s.brush, s.font};
  int* codes[] = {&player.pen, &player.brush, &player.font};
  for (int i = 0; i < 3; ++i) {
    const OBJECT* object = selected[i];
    if (!object) continue;
    const UINT object_kind = i == 0 ? OBJ_PEN : i == 1 ? OBJ_BRUSH : OBJ_FONT;
    SYNCED& last = synced[i];
    // A restore can change the player's slot code without touching synced, so the code is compared
    // along with the object. After select A, save, select B, restore, the player holds A again and
    // B no longer matches.
    const int code = *codes[i];
    if (object == last.object && code == last.code && code != -1 && same_value(object_kind, object, last)) {
      // What select_slot does for the body the player already holds.
      ++clock;
      if (code >= 0) slots[static_cast<std::size_t>(code)].used = clock;
      continue;
    }
    // The bytes are built in a buffer kept between calls, which spares an allocation for each
    // changed object.
    object_body(object_kind, object, body_scratch);
    last.code = select_slot(object_kind, body_scratch, stock_index(object_kind, object));
    last.object = object;
    keep_value(object_kind, object, last);
  }
  return true;
}

bool METAREC::sync_position()
{
  // Kept apart from sync because only figures that start at the current position need it. Callers
  // run sync first, so a move is written under the mapping it was meant for.
  POINT at = dc().state.position;
  if (same(at, player.position)) return true;
  if (!fits(at.x) || !fits(at.y)) return refuse_overflow();
  if (kind == METAFORMAT::wmf)
    simple(META_MOVETO, {at.y, at.x});
  else
    simple(EMR_MOVETOEX, {at.x, at.y});
  player.position = at;
  return true;
}

// ---- bounds of the enhanced metafile
RECT METAREC::device_box(const POINT* points, std::size_t count, bool pen) const
{
  const DC& d = dc();
  // A right edge below the left one marks an empty box; add_bounds passes over it.
  RECT r{0, 0, -1, -1};
  for (std::size_t i = 0; i < count; ++i) {
    POINT q = to_device(d, points[i].x, points[i].y);
    if (i == 0) r = RECT{q.x, q.y, q.x, q.y};
    // Every edge is compared for every point, because a mapping may flip an axis and the points
    // come in no particular order.
    r.left = std::min(r.left, q.x);
    r.top = std::min(r.top, q.y);
    r.right = std::max(r.right, q.x);
    r.bottom = std::max(r.bottom, q.y);
  }
  const PEN* p = d.state.pen;
  if (pen && p && p->style != PS_NULL && count) {
    // Half the pen's width in device units, rounded up, since the line spreads to both sides of
    // its points: width 4 at scale 1 adds 2 on each side.
    int pad = static_cast<int>(std::ceil(p->width * scale_x(d) / 2));
    r.left -= pad;
    r.top -= pad;
    r.right += pad;
    r.bottom += pad;
  }
  return r;
}

RECT METAREC::text_box(int x, int y, const char* text, int length) const
{
  SIZE ext{0, 0};
  GetTextExtentPoint32(dc_handle, text, length, &ext);
  UINT align = dc().state.text_align;
  double left = x, top = y;
  // TA_CENTER contains the TA_RIGHT bit, as TA_BASELINE contains that of TA_BOTTOM. The wider
  // value must be tested whole and first, or centred text would be taken as right-aligned.
  if ((align & TA_CENTER) == TA_CENTER)
    left -= ext.cx / 2.0;
  else if (align & TA_RIGHT)
    left -= ext.cx;
  // Puts the baseline at 0.8 of the text height: for text 20 high, the top lies 16 above y.
  if ((align & TA_BASELINE) == TA_BASELINE)
    top -= ext.cy * 0.8;
  else if (align & TA_BOTTOM)
    top -= ext.cy;
  const FONT* f = dc().state.font;
  // The escapement is in tenths of a degree, so 900 becomes a quarter turn.
  double a = f ? f->log.lfEscapement * M_PI / 1800.0 : 0.0;
  double c = std::cos(a), s = std::sin(a);
  POINT corners[4];
  double dx[4] = {left - x, left - x + ext.cx, left - x + ext.cx, left - x};
  double dy[4] = {top - y, top - y, top - y + ext.cy, top - y + ext.cy};
  // Turns the corners about (x, y), not about the box's own corner. As y grows downwards, a corner
  // 10 to the right at 900 lands 10 above the point.
  for (int i = 0; i < 4; ++i)
    corners[i] = POINT{static_cast<LONG>(std::lround(x + dx[i] * c + dy[i] * s)),
                       static_cast<LONG>(std::lround(y - dx[i] * s + dy[i] * c))};
  return device_box(corners, 4, false);
}

void METAREC::add_bounds(const RECT& box)
{
  RECT b = box;
  if (b.right < b.left || b.bottom < b.top) return;
  // Only what shows through the clip counts. The clip is kept in logical units and mapped here
  // with the current mapping.
  if (player.clipped) {
    POINT corners[2] = {POINT{player.clip.left, player.clip.top}, POINT{player.clip.right, player.clip.bottom}};
    RECT c = device_box(corners, 2, false);
    b.left = std::max(b.left, c.left);
    b.top = std::max(b.top, c.top);
    // The clip's right and bottom edges are exclusive while bounds are inclusive: a clip ending at
    // device 100 limits the bounds to 99.
    b.right = std::min(b.right, c.right - 1);
    b.bottom = std::min(b.bottom, c.bottom - 1);
    if (b.right < b.left || b.bottom < b.top) return;
  }
  // The first box is taken as it is; a union with the starting value could pull in a point where
  // nothing was drawn.
  if (!drawn) {
    bounds = b;
    drawn = true;
    return;
  }
  bounds.left = std::min(bounds.left, b.left);
  bounds.top = std::min(bounds.top, b.top);
  bounds.right = std::max(bounds.right, b.right);
  bounds.bottom = std::max(bounds.bottom, b.bottom);
}

// An enhanced-metafile point list record: bounds, count, points.
void METAREC::emf_poly(DWORD type, const POINT* points, std::size_t count, bool pen)
{
  RECT box = device_box(points, count, pen);
  add_bounds(box);
  // Stroke and fill records carry a box but no points, so path writes the box gathered here while
  // the path is open. The first figure replaces the empty box set when the path began.
  if (in_path)
    path_box = path_box.right < path_box.left
                   ? box
                   : RECT{std::min(path_box.left, box.left), std::min(path_box.top, box.top),
                          std::max(path_box.right, box.right), std::max(path_box.bottom, box.bottom)};
  begin(type);
  rectl(box);
  u32(static_cast<DWORD>(count));
  for (std::size_t i = 0; i < count; ++i) {
    s32(points[i].x);
    s32(points[i].y);
  }
  end();
}

// ---- drawing
BOOL METAREC::line_to(int x, int y)
{
  // The range checks come first, so an end point that does not fit writes no state or move
  // records.
  if (!fits(x) || !fits(y) || !sync() || !sync_position()) return FALSE;
  POINT pts[2] = {dc().state.position, POINT{x, y}};
  if (kind == METAFORMAT::wmf) {
    simple(META_LINETO, {y, x});
  } else {
    // Only the enhanced header stores bounds, so the Windows branch does not compute any.
    RECT box = device_box(pts, 2, true);
    add_bounds(box);
    simple(EMR_LINETO, {x, y});
  }
  // Both positions move to the end of the line, so a chain of line_to calls writes no moves in
  // between.
  player.position = pts[1];
  dc().state.position = pts[1];
  return TRUE;
}

// A polyline or polygon record: the count and the points.
BOOL METAREC::point_list(DWORD wmf_type, DWORD emf_type, const POINT* points, int count)
{
  // Counts below 2 are refused first, so a negative count never reaches the cast to an unsigned
  // size.
  if (!points || count < 2 || !fit_points(points, static_cast<std::size_t>(count)) || !sync()) return FALSE;
  if (kind == METAFORMAT::emf) {
    emf_poly(emf_type, points, static_cast<std::size_t>(count), true);
    return TRUE;
  }
  // The point count is itself a 16-bit parameter, so it has the same upper limit as a coordinate.
  if (count > 32767) return refuse_overflow();
  begin(wmf_type);
  s16(count);
  for (int i = 0; i < count; ++i) {
    s16(points[i].x);
    s16(points[i].y);
  }
  end();
  return TRUE;
}

BOOL METAREC::polyline(const POINT* points, int count)
{
  return point_list(META_POLYLINE, EMR_POLYLINE, points, count);
}

BOOL METAREC::polyline_to(const POINT* points, DWORD count)
{
  if (!points || count == 0 || !fit_points(points, count) || !sync()) return FALSE;
  POINT from = dc().state.position;
  if (kind == METAFORMAT::wmf) {
    // No such record: a polyline from the current position, which it leaves alone.
    std::vector<POINT> all{from};
    all.insert(all.end(), points, points + count);
    if (!fits(from.x) || !fits(from.y)) return refuse_overflow();
    if (!polyline(all.data(), static_cast<int>(all.size()))) return FALSE;
  } else {
    // The enhanced record starts from the player's position, which must therefore be right before
    // it is written.
    if (!sync_position()) return FALSE;
    std::vector<POINT> all{from};
    all.insert(all.end(), points, points + count);
    // The record's own box covers only its listed points, so the segment leading from the current
    // position is added to the bounds separately.
    add_bounds(device_box(all.data(), all.size(), true));
    emf_poly(EMR_POLYLINETO, points, count, true);
    player.position = points[count - 1];
  }
  // In the Windows branch only the DC's position moves. The player's stays where it was, so the
  // next line_to finds a difference and writes a move.
  dc().state.position = points[count - 1];
  return TRUE;
}

BOOL METAREC::poly_bezier(const POINT* points, DWORD count)
{
  // One start point and three more for each curve: 4, 7 or 10 points are accepted, 5 or 6 are not.
  if (kind == METAFORMAT::wmf || !points || count < 4 || (count - 1) % 3 != 0 || !sync()) return FALSE;
  emf_poly(EMR_POLYBEZIER, points, count, true);
  return TRUE;
}

BOOL METAREC::poly_bezier_to(const POINT* points, DWORD count)
{
  // The start is the current position, so the count is a plain multiple of 3.
  if (kind == METAFORMAT::wmf || !points || count < 3 || count % 3 != 0 || !sync() || !sync_position()) return FALSE;
  POINT from = dc().state.position;
  // The start point is missing from the list passed on, yet the curve leaves from it, so the
  // bounds take it in here.
  add_bounds(device_box(&from, 1, true));
  emf_poly(EMR_POLYBEZIERTO, points, count, true);
  player.position = points[count - 1];
  dc().state.position = points[count - 1];
  return TRUE;
}

// An enhanced record of a shape in a box, begun for the fields after the box;
// the record's box is inclusive at both ends.
void METAREC::begin_box(DWORD type, int left, int top, int right, int bottom)
{
  // Callers pass exclusive right and bottom edges: 0, 0, 100, 50 is recorded as 0, 0, 99, 49. The
  // record is left open, and the caller adds any further fields and must call end().
  RECT box{left, top, right - 1, bottom - 1};
  POINT c[2] = {POINT{box.left, box.top}, POINT{box.right, box.bottom}};
  add_bounds(device_box(c, 2, true));
  begin(type);
  rectl(box);
}

BOOL METAREC::rectangle(int left, int top, int right, int bottom)
{
  if (!fits(left) || !fits(top) || !fits(right) || !fits(bottom) || !sync()) return FALSE;
  if (kind == METAFORMAT::wmf) {
    // The Windows record keeps the exclusive edges as given, without the subtraction that
    // begin_box makes.
    simple(META_RECTANGLE, {bottom, right, top, left});
    return TRUE;
  }
  begin_box(EMR_RECTANGLE, left, top, right, bottom);
  end();
  return TRUE;
}

BOOL METAREC::ellipse(int left, int top, int right, int bottom)
{
  if (!fits(left) || !fits(top) || !fits(right) || !fits(bottom) || !sync()) return FALSE;
  if (kind == METAFORMAT::wmf) {
    simple(META_ELLIPSE, {bottom, right, top, left});
    return TRUE;
  }
  begin_box(EMR_ELLIPSE, left, top, right, bottom);
  end();
  return TRUE;
}

BOOL METAREC::round_rect(int left, int top, int right, int bottom, int width, int height)
{
  // All six values are tested before sync, so a refused call writes nothing.
  if (!fits(left) || !fits(top) || !fits(right) || !fits(bottom) || !fits(width) || !fits(height) || !sync())
    return FALSE;
  if (kind == METAFORMAT::wmf) {
    simple(META_ROUNDRECT, {height, width, bottom, right, top, left});
    return TRUE;
  }
  begin_box(EMR_ROUNDRECT, left, top, right, bottom);
  // The corner sizes follow the box in the enhanced record; in the Windows one they lead, because
  // its parameters are reversed.
  s32(width);
  s32(height);
  end();
  return TRUE;
}

BOOL METAREC::arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
  for (int v : {left, top, right, bottom, xs, ys, xe, ye})
    if (!fits(v)) return refuse_overflow();
  if (!sync()) return FALSE;
  if (kind == METAFORMAT::wmf) {
    simple(META_ARC, {ye, xe, ys, xs, bottom, right, top, left});
    return TRUE;
  }
  // The bounds take in the box of the whole ellipse, even when the arc covers only part of it.
  begin_box(EMR_ARC, left, top, right, bottom);
  for (long v : {xs, ys, xe, ye}) s32(v);
  end();
  return TRUE;
}

BOOL METAREC::polygon(const POINT* points, int count) { return point_list(META_POLYGON, EMR_POLYGON, points, count); }

BOOL METAREC::poly_polygon(const POINT* points, const int* counts, int polygons)
{
  if (!points || !counts || polygons <= 0) return FALSE;
  // The counts are checked and summed before anything is written, because the sum tells fit_points
  // how many points the array holds.
  std::size_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    total += static_cast<std::size_t>(counts[i]);
  }
  if (!fit_points(points, total) || !sync()) return FALSE;
  if (kind == METAFORMAT::wmf) {
    // Both the number of polygons and the total of points are limited to 32767 here, whatever the
    // size of each polygon.
    if (polygons > 32767 || total > 32767) return refuse_overflow();
    begin(META_POLYPOLYGON);
    s16(polygons);
    // All the counts come first, then all the points in one run; a reader splits the run by the
    // counts. Triangles and squares, 3 and 4, are followed by 7 points.
    for (int i = 0; i < polygons; ++i) s16(counts[i]);
    for (std::size_t i = 0; i < total; ++i) {
      s16(points[i].x);
      s16(points[i].y);
    }
    end();
    return TRUE;
  }
  RECT box = device_box(points, total, true);
  add_bounds(box);
  begin(EMR_POLYPOLYGON);
  rectl(box);
  u32(static_cast<DWORD>(polygons));
  u32(static_cast<DWORD>(total));
  for (int i = 0; i < polygons; ++i) u32(static_cast<DWORD>(counts[i]));
  for (std::size_t i = 0; i < total; ++i) {
    s32(points[i].x);
    s32(points[i].y);
  }
  end();
  return TRUE;
}

COLORREF METAREC::set_pixel(int x, int y, COLORREF colour)
{
  // 0xFFFFFFFF is the failure value because no colour can equal it once the top byte is masked
  // off.
  if (!fits(x) || !fits(y) || !sync()) return 0xFFFFFFFF;
  colour &= 0xFFFFFF;
  if (kind == METAFORMAT::wmf) {
    begin(META_SETPIXEL);
    // The colour leads and x comes last because the parameters are reversed; the enhanced record
    // below has them in the call's order.
    u32(colour);
    s16(y);
    s16(x);
    end();
    return colour;
  }
  POINT p{x, y};
  add_bounds(device_box(&p, 1, false));
  begin(EMR_SETPIXELV);
  s32(x);
  s32(y);
  u32(colour);
  end();
  return colour;
}

BOOL METAREC::text_out(int x, int y, const char* text, int length)
{
  if ((!text && length > 0) || length < 0) return FALSE;
  // Null text of length 0 is passed as an empty string and still records. The last argument picks
  // the shorter of the two Windows text records and makes no difference to an enhanced metafile.
  return record_text(x, y, 0, nullptr, text ? text : "", length, nullptr, false) ? TRUE : FALSE;
}

BOOL METAREC::ext_text_out(int x, int y, UINT options, const RECT* rect, const char* text, UINT length, const int* dx)
{
  if (!text && length > 0) return FALSE;
  // The length is cast to int below, where a larger value would turn negative.
  if (length > 0x7FFFFFFF) return FALSE;
  return record_text(x, y, options, rect, text ? text : "", static_cast<int>(length), dx, true) ? TRUE : FALSE;
}

bool METAREC::record_text(int x, int y, UINT options, const RECT* rect, const char* text, int length, const int* dx,
                          bool ext)
{
  // A rectangle counts only when an option uses it. Otherwise it is not range-checked, the Windows
  // record omits it, and the enhanced one gets an empty box.
  bool has_rect = rect && (options & (ETO_OPAQUE | ETO_CLIPPED));
  if (!fits(x) || !fits(y) || !fits(length)) return refuse_overflow();
  if (has_rect && (!fits(rect->left) || !fits(rect->top) || !fits(rect->right) || !fits(rect->bottom)))
    return refuse_overflow();
  if (dx)
    for (int i = 0; i < length; ++i)
      if (!fits(dx[i])) return refuse_overflow();
  if (!sync()) return false;
  if (kind == METAFORMAT::wmf) {
    if (!ext) {
      begin(META_TEXTOUT);
      s16(length);
      out.insert(out.end(), text, text + length);
      // A zero byte evens out an odd length so that y starts on a word: 5 characters take 6 bytes,
      // though the count stays 5.
      if (length % 2) u8(0);
      s16(y);
      s16(x);
      end();
      return true;
    }
    begin(META_EXTTEXTOUT);
    s16(y);
    s16(x);
    s16(length);
    u16(options & 0xFFFF);
    if (has_rect) {
      s16(rect->left);
      s16(rect->top);
      s16(rect->right);
      s16(rect->bottom);
    }
    out.insert(out.end(), text, text + length);
    if (length % 2) u8(0);
    // Advances are optional in this record, so they are written only when the caller gives them.
    if (dx)
      for (int i = 0; i < length; ++i) s16(dx[i]);
    end();
    return true;
  }
  // Readers of enhanced metafiles place each character by its advance.
  std::vector<int> advances(static_cast<std::size_t>(length));
  if (dx) {
    std::copy(dx, dx + length, advances.begin());
  } else {
    // Measures ever longer beginnings of the text and takes the differences: widths 7, 12 and 20
    // give advances 7, 5 and 8. Their sum is the width of the whole text.
    LONG before = 0;
    for (int i = 0; i < length; ++i) {
      SIZE e{0, 0};
      GetTextExtentPoint32(dc_handle, text, i + 1, &e);
      advances[static_cast<std::size_t>(i)] = e.cx - before;
      before = e.cx;
    }
  }
  RECT box = text_box(x, y, text, length);
  add_bounds(box);
  const DC& d = dc();
  // Hundredths of a millimetre per device pixel: 320 mm over 1280 pixels gives 25. The floor of 1
  // prevents a division by zero when no device size is set.
  double hundredths_x = 100.0 * mm_size.cx / std::max<LONG>(1, device_size.cx);
  double hundredths_y = 100.0 * mm_size.cy / std::max<LONG>(1, device_size.cy);
  // The string's offset from the start of the record, equal to the bytes of all the fields before
  // it. It must change if a field is added.
  std::size_t string_at = 76;
  // Two bytes a character, rounded up to a multiple of 4: 5 characters take 12, so the advances
  // start at 76 + 12 = 88. The padding after the characters must come to the same figure.
  std::size_t string_bytes = (static_cast<std::size_t>(length) * 2 + 3) / 4 * 4;
  begin(EMR_EXTTEXTOUTW);
  rectl(box);
  u32(1);  // GM_COMPATIBLE
  u32(float_bits(static_cast<float>(hundredths_x * scale_x(d))));
  u32(float_bits(static_cast<float>(hundredths_y * scale_y(d))));
  s32(x);
  s32(y);
  u32(static_cast<DWORD>(length));
  u32(static_cast<DWORD>(string_at));
  u32(options);
  rectl(has_rect ? *rect : RECT{0, 0, -1, -1});
  u32(static_cast<DWORD>(string_at + string_bytes));
  for (int i = 0; i < length; ++i) u16(utf16_of(text[i]));
  while ((out.size() - record_start) % 4) u8(0);
  for (int a : advances) s32(a);
  end();
  return true;
}

BOOL METAREC::path(PATHOP op)
{
  // Windows metafiles have no paths: callers draw the flattened figure.
  if (kind == METAFORMAT::wmf) return FALSE;
  switch (op) {
    case PATHOP::begin:
      // Brings the player up to date before the path opens, so that pending state records stand
      // ahead of it.
      if (!sync()) return FALSE;
      simple(EMR_BEGINPATH, {});
      in_path = true;
      path_box = RECT{0, 0, -1, -1};
      return TRUE;
    case PATHOP::end:
      if (!in_path) return FALSE;
      simple(EMR_ENDPATH, {});
      in_path = false;
      // Stroke and fill depend on this flag, so they fail while a path is still open and none was
      // finished before.
      path_done = true;
      return TRUE;
    // Needs no open path: it writes its record and clears both flags in any case.
    case PATHOP::abort:
      simple(EMR_ABORTPATH, {});
      in_path = path_done = false;
      return TRUE;
    case PATHOP::close_figure:
      if (!in_path) return FALSE;
      simple(EMR_CLOSEFIGURE, {});
      return TRUE;
    case PATHOP::stroke:
    case PATHOP::fill:
    case PATHOP::stroke_and_fill:
      // The sync matters here because the path is drawn with the pen and brush selected now, not
      // those selected when it was begun.
      if (!path_done || !sync()) return FALSE;
      begin(op == PATHOP::stroke ? EMR_STROKEPATH : op == PATHOP::fill ? EMR_FILLPATH : EMR_STROKEANDFILLPATH);
      rectl(path_box);
      end();
      // Drawing uses the path up, so a second stroke or fill fails until another path is ended.
      path_done = false;
      return TRUE;
  }
  return FALSE;
}

// ---- the saved-state stack and the clip
bool METAREC::save_dc()
{
  // Syncing first makes the state the player saves the same as the DC's, and the copy pushed below
  // matches what a restore will bring back.
  if (!sync()) return false;
  simple(kind == METAFORMAT::wmf ? META_SAVEDC : EMR_SAVEDC, {});
  levels.push_back(LEVEL{true, player});
  return true;
}

bool METAREC::restore_dc(int saved)
{
  // Callers know only of their own saves, so levels that intersect_clip added are left out of the
  // count.
  int apps = static_cast<int>(std::count_if(levels.begin(), levels.end(), [](const LEVEL& l) { return l.app; }));
  // A negative number counts back from the newest save: with 3 saves, -1 means level 3 and -3
  // means level 1. Zero falls below 1 and is refused.
  int level = saved < 0 ? apps + 1 + saved : saved;
  if (level < 1 || level > apps) return false;
  int popped = 0;
  // Pops down to and including the wanted level, with clip levels on the way. One save followed by
  // a clip makes two levels, so restoring -1 pops both and the record says -2.
  while (!levels.empty()) {
    LEVEL l = levels.back();
    levels.pop_back();
    ++popped;
    // The player's state returns to what was saved; wherever the DC's state differs from it, the
    // next sync writes the difference.
    player = l.player;
    if (l.app && --apps == level - 1) break;
  }
  simple(kind == METAFORMAT::wmf ? META_RESTOREDC : EMR_RESTOREDC, {-popped});
  return true;
}

// A clip can only shrink inside a saved state, so the first clip of a level
// saves the state: taking the clip away again is then a restore.
bool METAREC::intersect_clip(int left, int top, int right, int bottom)
{
  if (!fits(left) || !fits(top) || !fits(right) || !fits(bottom)) return refuse_overflow();
  if (!sync()) return false;
  // Further clips in the same level need no new save, since a single restore removes them
  // together.
  if (levels.empty() || levels.back().app) {
    simple(kind == METAFORMAT::wmf ? META_SAVEDC : EMR_SAVEDC, {});
    levels.push_back(LEVEL{false, player});
  }
  if (kind == METAFORMAT::wmf)
    simple(META_INTERSECTCLIPRECT, {bottom, right, top, left});
  else
    simple(EMR_INTERSECTCLIPRECT, {left, top, right, bottom});
  // The corners may come in either order, so they are sorted before the intersection that keeps
  // player.clip in step with the file.
  RECT r = rect_normalised(RECT{left, top, right, bottom});
  player.clip = player.clipped ? rect_intersect(player.clip, r) : r;
  player.clipped = true;
  return true;
}

int METAREC::clip_box(RECT* rect) const
{
  if (!rect) return ERROR;
  if (!player.clipped) {
    // With no clip set, the answer for a Windows metafile is -32768 to 32767, and for an enhanced
    // one 2^30 to either side of 0.
    LONG far = kind == METAFORMAT::wmf ? 32767 : (1L << 30);
    *rect = RECT{-far - (kind == METAFORMAT::wmf ? 1 : 0), -far - (kind == METAFORMAT::wmf ? 1 : 0), far, far};
    return SIMPLEREGION;
  }
  *rect = player.clip;
  // Two clips that do not overlap leave an empty box, reported as NULLREGION.
  return rect_empty(player.clip) ? NULLREGION : SIMPLEREGION;
}

bool METAREC::select_clip(HRGN region)
{
  REGION* r = region ? region_from(region) : nullptr;
  // An invalid region is refused before the old clip is touched.
  if (region && !r) return false;
  // A clip level on top is undone by a restore, which also takes back any state and objects set
  // since its save. The whole player state therefore goes back, copied before the pop destroys it.
  if (!levels.empty() && !levels.back().app) {
    simple(kind == METAFORMAT::wmf ? META_RESTOREDC : EMR_RESTOREDC, {-1});
    player = levels.back().player;
    levels.pop_back();
  }
  // A null region only removes the clip.
  if (!r) return true;
  // A metafile has no device of its own: the region is taken in logical units.
  RECT c = r->rect;
  return intersect_clip(c.left, c.top, c.right, c.bottom);
}

// ---- the finished metafile
std::vector<BYTE> METAREC::finish(const RECT* frame, const char* description, std::size_t description_length)
{
  std::vector<BYTE> file;
  if (kind == METAFORMAT::wmf) {
    // Written through simple so that it counts towards the file size and the largest record.
    simple(0x0000, {});  // META_EOF
    file.reserve(18 + out.size());
    put16(file, disk ? 2 : 1);
    put16(file, 9);
    put16(file, 0x0300);
    // Sizes in this header are in 16-bit words: 18 header bytes and 82 of records give 50.
    put32(file, static_cast<DWORD>((18 + out.size()) / 2));
    put16(file, static_cast<unsigned>(slot_peak));
    put32(file, static_cast<DWORD>(max_record / 2));
    put16(file, 0);
    file.insert(file.end(), out.begin(), out.end());
    return file;
  }
  // Added before the header is built, because the header holds the total size and the number of
  // records. Its five fields take the 20 bytes that the last one states.
  begin(EMR_EOF);
  u32(0);   // palette entries
  u32(16);  // where they would be
  u32(20);  // the size of this record, last
  end();
  // Two bytes a character, rounded up to a multiple of 4 so that the first record starts aligned:
  // 5 characters take 12 bytes.
  std::size_t desc_bytes = (description_length * 2 + 3) / 4 * 4;
  std::size_t header = EMF_HEADER_BYTES + desc_bytes;
  RECT b = drawn ? bounds : RECT{0, 0, -1, -1};
  RECT f;
  // A frame from the caller is used unchanged, even if the drawing reaches beyond it.
  if (frame) {
    f = *frame;
  } else if (drawn) {
    auto scale = [](long v, long mm, long px) {
      return static_cast<LONG>(std::floor(static_cast<double>(v) * 100.0 * mm / std::max(1L, px)));
    };
    // The edges are inclusive in pixels and in hundredths, so the far edge is scaled from the next
    // pixel and then reduced by 1. At 320 mm over 1280 pixels, bounds 0 to 99 become 0 to 100 * 25
    // - 1 = 2499.
    f = RECT{scale(b.left, mm_size.cx, device_size.cx), scale(b.top, mm_size.cy, device_size.cy),
             scale(b.right + 1L, mm_size.cx, device_size.cx) - 1, scale(b.bottom + 1L, mm_size.cy, device_size.cy) - 1};
  } else {
    f = RECT{0, 0, -1, -1};
  }
  file.reserve(header + out.size());
  put32(file, EMR_HEADER);
  put32(file, static_cast<DWORD>(header));
  for (LONG v : {b.left, b.top, b.right, b.bottom, f.left, f.top, f.right, f.bottom})
    put32(file, static_cast<DWORD>(v));
  put32(file, ENHMETA_SIGNATURE);
  put32(file, 0x00010000);
  put32(file, static_cast<DWORD>(header + out.size()));
  // end() did not count the header, as it is written here without begin, so it is added.
  put32(file, static_cast<DWORD>(records + 1));
  put16(file, static_cast<unsigned>(slot_peak + 1));  // index 0 belongs to the metafile itself
  put16(file, 0);
  put32(file, static_cast<DWORD>(description_length));
  // The offset is 0 when there is no description; otherwise the text follows the fixed header
  // directly.
  put32(file, description_length ? static_cast<DWORD>(EMF_HEADER_BYTES) : 0);
  put32(file, 0);  // palette entries
  put32(file, static_cast<DWORD>(device_size.cx));
  put32(file, static_cast<DWORD>(device_size.cy));
  put32(file, static_cast<DWORD>(mm_size.cx));
  put32(file, static_cast<DWORD>(mm_size.cy));
  put32(file, 0);  // no pixel format
  put32(file, 0);
  put32(file, 0);  // no OpenGL records
  // The same device size in micrometres, so 320 mm is written as 320000.
  put32(file, static_cast<DWORD>(mm_size.cx * 1000));
  put32(file, static_cast<DWORD>(mm_size.cy * 1000));
  for (std::size_t i = 0; i < description_length; ++i) put16(file, utf16_of(description[i]));
  while (file.size() < header) file.push_back(0);
  file.insert(file.end(), out.begin(), out.end());
  return file;
}

}  // namespace gdi
