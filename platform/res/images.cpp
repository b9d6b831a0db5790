// Bitmaps, icons and cursors of the resources, decoded from their DIBs.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/res/res.h"
#include "platform/res/resread.h"
#include "platform/display/backend.h"
#include "platform/user/user.h"

namespace {

// A DIB decoded to top-down colours, with the colour table kept for the
// monochrome test.
struct DIB_IMAGE {
  int width = 0;
  int height = 0;  // of the image, without an icon's mask
  int bits = 0;
  std::vector<COLORREF> table;
  std::vector<COLORREF> pixels;  // top row first
  std::vector<BYTE> mask;        // icons and cursors: 1 = transparent, per pixel
  std::vector<BYTE> indices;     // 1-bit images: the bit of each pixel
};

// DIB rows are padded to whole 32-bit units: 33 pixels of 1 bit take 8 bytes, 10 pixels of 24 bits
// take 32.
std::size_t row_bytes(int width, int bits) { return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4; }

// `masked`: the DIB of an icon or cursor, twice its height, the AND mask after the image.
bool decode_dib(const BYTE* data, std::size_t size, bool masked, DIB_IMAGE& out)
{
  RESREAD r(data, size);
  DWORD header = r.dword();
  LONG width = static_cast<LONG>(r.dword());
  LONG height = static_cast<LONG>(r.dword());
  r.word();  // planes
  WORD bits = r.word();
  DWORD compression = r.dword();
  // Passes over the image size and the two resolution fields, which the decoding does not use.
  r.skip(12);
  DWORD used = r.dword();
  // 40 bytes is the size of a BITMAPINFOHEADER, and compression 0 means plain uncompressed rows.
  if (!r.ok() || header < 40 || header > size || compression != 0) return false;
  bool top_down = height < 0;
  // Negated as 64 bits: the most negative height has no 32-bit opposite.
  int64_t lines = top_down ? -int64_t(height) : height;
  // The stated height counts image and mask together: 64 lines make a 32-line icon.
  if (masked) lines /= 2;
  // The limit also keeps the size products below small, whatever the header claims.
  if (width <= 0 || lines <= 0 || width > 1024 || lines > 1024) return false;
  height = static_cast<LONG>(lines);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // A second reader starts at the header's stated size, so a header longer than 40 bytes is passed
  // over whole.
  RESREAD t(data, size, header);
  if (bits <= 8) {
    // A count of 0 stands for the full table, 16 colours at 4 bits; a larger count than the depth
    // can index is refused.
    DWORD n = used ? used : (1u << bits);
    if (n > (1u << bits)) return false;
    for (DWORD i = 0; i < n; ++i) {
      if (t.left() < 4) return false;
      const BYTE* q = t.here();  // blue, green, red, reserved
      out.table.push_back(RGB(q[2], q[1], q[0]));
      t.skip(4);
    }
  }
  if (!t.ok()) return false;
  std::size_t stride = row_bytes(width, bits);
  std::size_t image_bytes = stride * static_cast<std::size_t>(height);
  std::size_t mask_stride = row_bytes(width, 1);
  std::size_t need = image_bytes + (masked ? mask_stride * static_cast<std::size_t>(height) : 0);
  // The loops below use plain pointers, so this one test of image and mask together is what bounds
  // them.
  if (t.left() < need) return false;
  const BYTE* rows = t.here();
  out.width = width;
  out.height = height;
  out.bits = bits;
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  if (bits == 1) out.indices.resize(out.pixels.size());
  if (masked) out.mask.resize(out.pixels.size());
  for (int y = 0; y < height; ++y) {
    // Rows are normally stored bottom first: with 32 lines, output row 0 comes from stored row 31.
    int src_y = top_down ? y : height - 1 - y;
    const BYTE* row = rows + stride * static_cast<std::size_t>(src_y);
    for (int x = 0; x < width; ++x) {
      COLORREF c = 0;
      std::size_t at = static_cast<std::size_t>(y) * width + x;
      if (bits <= 8) {
        unsigned index = 0;
        // The leftmost pixel is the highest bit: pixel 10 is bit 5 of byte 1. At 4 bits the even
        // pixel is the high half of its byte.
        if (bits == 1) index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        if (bits == 4) index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        if (bits == 8) index = row[x];
        // A table may be shorter than the depth allows; an index beyond it gives black.
        c = index < out.table.size() ? out.table[index] : 0;
        if (bits == 1) out.indices[at] = static_cast<BYTE>(index);
      } else {
        const BYTE* p = row + static_cast<std::size_t>(x) * (bits / 8);
        c = RGB(p[2], p[1], p[0]);
      }
      out.pixels[at] = c;
    }
    if (masked) {
      // The mask begins right after the image rows and runs in the same vertical order, but with
      // its own 1-bit stride.
      const BYTE* mrow = rows + image_bytes + mask_stride * static_cast<std::size_t>(src_y);
      for (int x = 0; x < width; ++x)
        out.mask[static_cast<std::size_t>(y) * width + x] = (mrow[x >> 3] >> (7 - (x & 7))) & 1;
    }
  }
  return true;
}

// An HICON is the address of one of these. Both vectors hold width times height elements, top row
// first.
struct ICON_OBJ {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  std::vector<BYTE> mask;
};

// Owns the loaded icons. No entry is erased while the program runs, which keeps the handles given
// out valid.
std::map<std::string, std::unique_ptr<ICON_OBJ>>& icons()
{
  static std::map<std::string, std::unique_ptr<ICON_OBJ>> all;
  return all;
}

// Compares the handle with the addresses of known icons before using it, so an unknown or null
// handle gives null instead of being dereferenced.
ICON_OBJ* icon_object(HICON icon)
{
  for (auto& i : icons())
    if (reinterpret_cast<HICON>(i.second.get()) == icon) return i.second.get();
  return nullptr;
}

// Instance 0 gives "0:#5" for ordinal 5 and "0:MAIN" for "Main"; folding the case matches how
// FindResource compares names, so differently cased spellings share one icon.
std::string key_of(HINSTANCE instance, LPCSTR name)
{
  std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(instance)) + ":";
  if (IS_INTRESOURCE(name)) return key + "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  for (const char* c = name; *c; ++c) key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
  return key;
}

// The member of an icon or cursor group closest to 32 pixels wide: its
// RT_ICON or RT_CURSOR number, or 0.
WORD pick_member(const RES_ENTRY& group, bool cursor)
{
  RESREAD r(group.data, group.size);
  r.word();
  r.word();
  WORD count = r.word();
  WORD best = 0;
  // Larger than any possible gap, so the first member is taken at once. Later ones must be
  // strictly closer: of widths 16 and 48, both 16 away, the earlier stays.
  int best_gap = 1 << 30;
  for (WORD i = 0; i < count && r.ok(); ++i) {
    int width;
    // Both kinds of entry take 14 bytes with the id in the last two, but a cursor's width is a
    // 16-bit word and an icon's a single byte, where 0 means 256.
    if (cursor) {
      width = r.word();
      r.skip(10);
    } else {
      width = r.here()[0] ? r.here()[0] : 256;
      r.skip(12);
    }
    WORD id = r.word();
    if (!r.ok()) return 0;
    int gap = width > 32 ? width - 32 : 32 - width;
    if (gap < best_gap) best_gap = gap, best = id;
  }
  return best;
}

// Goes from the group to one member and decodes it into two 1-bit planes. `shape` is written only
// after decoding succeeds.
bool load_cursor_shape(HINSTANCE instance, LPCSTR name, CURSOR_SHAPE* shape)
{
  HRSRC g = FindResource(instance, name, RT_GROUP_CURSOR);
  if (!g) return false;
  WORD id = pick_member(*resource_entry(g), true);
  HRSRC c = id ? FindResource(instance, MAKEINTRESOURCE(id), RT_CURSOR) : nullptr;
  if (!c) return false;
  const RES_ENTRY* e = resource_entry(c);
  // A cursor's data starts with its hot spot, two 16-bit words, and the DIB follows them.
  if (e->size < 4) return false;
  DIB_IMAGE img;
  if (!decode_dib(e->data + 4, e->size - 4, true, img)) return false;
  shape->system_id = 0;
  shape->width = img.width;
  shape->height = img.height;
  shape->hot = POINT{static_cast<LONG>(get_le16(e->data)), static_cast<LONG>(get_le16(e->data + 2))};
  // These planes pad rows to 16 bits, not the DIB's 32, so the rows cannot be copied across: 33
  // pixels take 6 bytes here against 8 there.
  std::size_t stride = static_cast<std::size_t>((img.width + 15) / 16 * 2);
  shape->and_plane.assign(stride * img.height, 0);
  shape->xor_plane.assign(stride * img.height, 0);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      std::size_t at = static_cast<std::size_t>(y) * img.width + x;
      BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      if (img.mask[at]) shape->and_plane[stride * y + x / 8] |= bit;
      // Any colour but black sets the bit, so a coloured cursor is reduced to black and white.
      if (img.pixels[at] & 0xFFFFFF) shape->xor_plane[stride * y + x / 8] |= bit;
    }
  return true;
}

}  // namespace

HBITMAP bitmap_from_dib(const BYTE* dib, std::size_t size)
{
  DIB_IMAGE img;
  if (!decode_dib(dib, size, false, img)) return nullptr;
  bool black_white =
      img.bits == 1 && img.table.size() == 2 &&
      ((img.table[0] == 0 && img.table[1] == 0xFFFFFF) || (img.table[0] == 0xFFFFFF && img.table[1] == 0));
  // The bits are set from the decoded colours and not the table indices, so white is 1 whichever
  // way round the two colours are stored.
  if (black_white) {
    std::size_t stride = static_cast<std::size_t>((img.width + 15) / 16 * 2);
    std::vector<BYTE> bits(stride * img.height, 0);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (img.pixels[static_cast<std::size_t>(y) * img.width + x])
          bits[stride * y + x / 8] |= static_cast<BYTE>(0x80 >> (x & 7));
    return CreateBitmap(img.width, img.height, 1, 1, bits.data());
  }
  // Blue comes first in each pixel; the fourth byte keeps the zero it was created with.
  std::vector<BYTE> bgra(img.pixels.size() * 4);
  for (std::size_t i = 0; i < img.pixels.size(); ++i) {
    bgra[4 * i] = GetBValue(img.pixels[i]);
    bgra[4 * i + 1] = GetGValue(img.pixels[i]);
    bgra[4 * i + 2] = GetRValue(img.pixels[i]);
  }
  return CreateBitmap(img.width, img.height, 1, 32, bgra.data());
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
  HRSRC r = FindResource(instance, name, RT_BITMAP);
  if (!r) return nullptr;
  const RES_ENTRY* e = resource_entry(r);
  return bitmap_from_dib(e->data, e->size);
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
  if (!name) return nullptr;
  std::string key = key_of(instance, name);
  auto it = icons().find(key);
  // A repeated load returns the same handle. Failures are not stored, so they are looked up again.
  if (it != icons().end()) return reinterpret_cast<HICON>(it->second.get());
  HRSRC g = FindResource(instance, name, RT_GROUP_ICON);
  if (!g) return nullptr;
  WORD id = pick_member(*resource_entry(g), false);
  HRSRC i = id ? FindResource(instance, MAKEINTRESOURCE(id), RT_ICON) : nullptr;
  if (!i) return nullptr;
  const RES_ENTRY* e = resource_entry(i);
  DIB_IMAGE img;
  if (!decode_dib(e->data, e->size, true, img)) return nullptr;
  auto obj = std::make_unique<ICON_OBJ>();
  obj->width = img.width;
  obj->height = img.height;
  obj->pixels = std::move(img.pixels);
  obj->mask = std::move(img.mask);
  // Taken before the move below empties `obj`; the object itself keeps its address.
  HICON h = reinterpret_cast<HICON>(obj.get());
  icons()[key] = std::move(obj);
  return h;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
  ICON_OBJ* o = icon_object(icon);
  if (!o || !dc) return FALSE;
  for (int j = 0; j < o->height; ++j)
    for (int i = 0; i < o->width; ++i) {
      std::size_t at = static_cast<std::size_t>(j) * o->width + i;
      // Masked pixels are skipped, leaving what the device already shows. The icon is drawn at its
      // own size.
      if (!o->mask[at]) SetPixel(dc, x + i, y + j, o->pixels[at]);
    }
  return TRUE;
}

// Frees nothing, since the icon is shared through the cache; the result only tells whether the
// handle is known.
BOOL DestroyIcon(HICON icon) { return icon_object(icon) ? TRUE : FALSE; }

bool icon_pixels(HICON icon, int* width, int* height, std::vector<DWORD>* argb)
{
  ICON_OBJ* o = icon_object(icon);
  if (!o) return false;
  *width = o->width;
  *height = o->height;
  argb->resize(o->pixels.size());
  for (std::size_t i = 0; i < o->pixels.size(); ++i) {
    // A COLORREF has red in its low byte and ARGB has it in bits 16 to 23, so opaque red goes from
    // 0x0000FF to 0xFFFF0000.
    COLORREF c = o->pixels[i];
    (*argb)[i] = o->mask[i] ? 0 : 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
  }
  return true;
}

// register_platform_resources calls this once, before it registers its own image.
void register_resource_cursor_loader() { set_cursor_resource_loader(load_cursor_shape); }
