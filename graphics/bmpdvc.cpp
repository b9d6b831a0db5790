// The printer page device, the bitmap export device and the DIB writer.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/gdidvc.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard_image.h"
#include "platform/user/user.h"
#include "winframe/sysutil_win.h"

// ---- printer ----

PRNDVC::PRNDVC(PRINTER_PAGES& pages, int32_t resolution)
    : GDIDVC(pages.printer_dc(), int32_t(GetBkColor(pages.printer_dc())), 0, resolution), printer(pages)
{
  // The resolution comes from the printer DC itself, separately for x and y, because a printer may
  // have different dots per inch along the two axes.
  set_resolution(GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY), 0, 0, 0);
}

void PRNDVC::begin_page(const IBOX& box, const IPOINT& world_origin)
{
  GDIDVC::begin_page(box, world_origin);
  printer.start_page();
}

void PRNDVC::end_page() { printer.end_page(); }

int DC_PAGES::start_page() { return StartPage(dc_); }
int DC_PAGES::end_page() { return EndPage(dc_); }

// ---- bitmap export ----

BMPDVC::BMPDVC(const char* name, int32_t depth, int32_t background, int32_t resolution, int32_t dots_per_inch)
    : GDIDVC(nullptr, background, 0, resolution), file_name(copy_file_name(name)), bits(depth)
{
  // The base class starts with a null DC because the size of the bitmap is known only when a page
  // begins. The resolution is the caller's, the same on both axes.
  set_resolution(dots_per_inch, dots_per_inch, 0, 0, 0);
}

BMPDVC::~BMPDVC()
{
  // A page still open is delivered here, so file_name must outlive this call. After an explicit
  // end_page the DC is null and the call does nothing.
  end_page();
  std::free(file_name);
}

int16_t BMPDVC::is_plotter() { return 0; }

// Makes a bitmap the size of the page and a memory DC to draw on it. On failure dc stays null,
// which end_page takes as no open page.
void BMPDVC::begin_page(const IBOX& box, const IPOINT& world_origin)
{
  GFXDVC::begin_page(box, world_origin);
  const int64_t w = int64_t(device_area.x2) - device_area.x1;
  const int64_t h = int64_t(device_area.y2) - device_area.y1;
  // Each pixel is counted as 4 bytes whatever the depth, so 10000 by 10000 counts as 400,000,000
  // bytes. The sign tests come first because the product is unsigned.
  if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) * 4 > DIB_MAX_BYTES) {
    device_error("The bitmap of %lld by %lld pixels cannot be made: the area or resolution is too large.\n",
                 static_cast<long long>(w), static_cast<long long>(h));
    return;
  }
  HDC screen = GetDC(nullptr);
  // The colour bitmap must be made from the screen DC: a new memory DC holds a monochrome bitmap,
  // and one compatible with it would be monochrome too.
  if (bits == 1)
    bitmap = CreateBitmap(int(w), int(h), 1, 1, nullptr);
  else
    bitmap = CreateCompatibleBitmap(screen, int(w), int(h));
  HDC memory = bitmap ? CreateCompatibleDC(screen) : nullptr;
  ReleaseDC(nullptr, screen);
  if (!memory) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
    device_error("Failed to write DIB to file:\n%s\n", file_name ? file_name : "");
    return;
  }
  dc = ref_dc = memory;
  SetPolyFillMode(dc, WINDING);
  // The DC's first bitmap is kept so that end_page can put it back before ours is read, handed
  // over or deleted.
  previous_bitmap = SelectObject(dc, bitmap);
  erase_box(IBOX_EMPTY);
}

void BMPDVC::end_page()
{
  if (!dc) return;
  // GetDIBits and the clipboard both need a bitmap that is not selected into a DC.
  SelectObject(dc, previous_bitmap);
  if (file_name) {
    if (!write_dib(file_name, bitmap, nullptr, bits)) device_error("Failed to write DIB to file:\n%s\n", file_name);
    DeleteObject(bitmap);
  } else if (!put_clipboard_data(CF_BITMAP, reinterpret_cast<HANDLE>(bitmap))) {
    // Once the clipboard accepts the bitmap the system owns it, so it is deleted here only on
    // failure. The file branch deletes it either way.
    device_error("Unable to place bitmap on to clipboard!\n");
    DeleteObject(bitmap);
  }
  bitmap = nullptr;
  DeleteDC(dc);
  dc = ref_dc = nullptr;
}

// ---- DIB writer ----

constexpr size_t BMP_FILE_HEADER_BYTES = 14;

int32_t dib_colour_count(const BITMAPINFOHEADER& header)
{
  if (header.biClrUsed) return int32_t(header.biClrUsed);
  switch (header.biBitCount) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

// With no explicit count, an 8-bit DIB has 256 colours: 1024 bytes of palette, or 768 after a core
// header.
int32_t dib_palette_size(const BITMAPINFOHEADER& header)
{
  // A 12-byte core header has 3-byte colours.
  return dib_colour_count(header) * (header.biSize == 12 ? 3 : 4);
}

namespace {

// The packed DIB of a bitmap at the depth asked for (0: the bitmap's own),
// empty when the bitmap cannot be read or the DIB would be absurdly large.
std::vector<uint8_t> packed_dib(HBITMAP bitmap, int32_t bits)
{
  BITMAP bm{};
  if (!bitmap || !GetObject(bitmap, int(sizeof bm), &bm)) return {};
  if (bits == 0) bits = int32_t(bm.bmPlanes) * bm.bmBitsPixel;
  // The depth is rounded up to one of 1, 4, 8 or 24, so 16 and 32 both become 24.
  const int depth = bits <= 1 ? 1 : bits <= 4 ? 4 : bits > 8 ? 24 : 8;
  return packed_dib_of(bitmap, depth, DIB_MAX_BYTES - BMP_FILE_HEADER_BYTES);
}

}  // namespace

// Returns an unlocked movable block that the caller owns, holding the DIB without a file header,
// or null on failure.
HGLOBAL write_dib(HBITMAP bitmap, const void*, int32_t bits)
{
  std::vector<uint8_t> dib = packed_dib(bitmap, bits);
  if (dib.empty()) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dib.size());
  if (!block) return nullptr;
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, dib.data(), dib.size());
  GlobalUnlock(block);
  return block;
}

int write_dib(const char* name, HBITMAP bitmap, const void*, int32_t bits)
{
  if (!name) return 0;
  // The whole DIB and its header are ready before the file is opened, so an unreadable bitmap does
  // not truncate an existing file.
  std::vector<uint8_t> dib = packed_dib(bitmap, bits);
  std::array<uint8_t, BMP_FILE_HEADER_BYTES> file_head;
  if (dib.empty() || !bmp_file_header(dib, file_head)) return 0;
  std::FILE* f = std::fopen(name, "wb");
  if (!f) return 0;
  bool ok = std::fwrite(file_head.data(), 1, file_head.size(), f) == file_head.size();
  ok = ok && std::fwrite(dib.data(), 1, dib.size(), f) == dib.size();
  // The close comes first in the expression so that it runs even after a failed write; it can
  // itself fail while flushing buffered data.
  ok = (std::fclose(f) == 0) && ok;
  return ok ? 1 : 0;
}
