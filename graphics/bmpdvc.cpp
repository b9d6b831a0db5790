// The printer page device, the bitmap export device and the DIB writer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/gdidvc.h"
#include "platform/kernel/memory.h"
#include "platform/user/user.h"
#include "winframe/sysutil_win.h"

// ---- printer ----

PRNDVC::PRNDVC(PRINTER_PAGES& pages, int32_t resolution)
    : GDIDVC(pages.printer_dc(), int32_t(GetBkColor(pages.printer_dc())), 0, resolution), printer(pages)
{
  set_resolution(GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY), 0, 0, 0);
}

void PRNDVC::begin_page(const IBOX& box, const IPOINT& world_origin)
{
  GDIDVC::begin_page(box, world_origin);
  printer.start_page();
}

void PRNDVC::end_page() { printer.end_page(); }

// ---- bitmap export ----

BMPDVC::BMPDVC(const char* name, int32_t depth, int32_t background, int32_t resolution, int32_t dots_per_inch)
    : GDIDVC(nullptr, background, 0, resolution), bits(depth)
{
  if (name) {
    file_name = static_cast<char*>(std::malloc(std::strlen(name) + 1));
    if (file_name) std::strcpy(file_name, name);
  }
  set_resolution(dots_per_inch, dots_per_inch, 0, 0, 0);
}

BMPDVC::~BMPDVC()
{
  end_page();
  std::free(file_name);
}

int16_t BMPDVC::is_plotter() { return 0; }

void BMPDVC::begin_page(const IBOX& box, const IPOINT& world_origin)
{
  GFXDVC::begin_page(box, world_origin);
  const int64_t w = int64_t(device_area.x2) - device_area.x1;
  const int64_t h = int64_t(device_area.y2) - device_area.y1;
  if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) * 4 > DIB_MAX_BYTES) {
    device_error("The bitmap of %lld by %lld pixels cannot be made: the area or resolution is too large.\n",
                 static_cast<long long>(w), static_cast<long long>(h));
    return;
  }
  HDC screen = GetDC(nullptr);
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
  previous_bitmap = SelectObject(dc, bitmap);
  erase_box(IBOX_EMPTY);
}

void BMPDVC::end_page()
{
  if (!dc) return;
  SelectObject(dc, previous_bitmap);
  if (file_name) {
    if (!write_dib(file_name, bitmap, nullptr, bits)) device_error("Failed to write DIB to file:\n%s\n", file_name);
    DeleteObject(bitmap);
  } else if (!put_clipboard_data(CF_BITMAP, reinterpret_cast<HANDLE>(bitmap))) {
    device_error("Unable to place bitmap on to clipboard!\n");
    DeleteObject(bitmap);
  }
  bitmap = nullptr;
  DeleteDC(dc);
  dc = ref_dc = nullptr;
}

// ---- DIB writer ----

int32_t dib_colour_count(const BITMAPINFOHEADER& header)
{
  if (header.biClrUsed) return int32_t(header.biClrUsed);
  switch (header.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

int32_t dib_palette_size(const BITMAPINFOHEADER& header)
{
  // A 12-byte core header has 3-byte colours.
  return dib_colour_count(header) * (header.biSize == 12 ? 3 : 4);
}

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v)
{
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// The header, colour table and bits of a bitmap at a depth; false when the
// bitmap cannot be read or the DIB would be absurdly large.
bool build_dib(HBITMAP bitmap, int32_t bits, std::vector<uint8_t>& head, std::vector<uint8_t>& image)
{
  BITMAP bm{};
  if (!bitmap || !GetObject(bitmap, int(sizeof bm), &bm)) return false;
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  if (bits == 0) bits = int32_t(bm.bmPlanes) * bm.bmBitsPixel;
  const int depth = bits <= 1 ? 1 : bits <= 4 ? 4 : bits > 8 ? 24 : 8;
  const uint64_t row = ((uint64_t(depth) * uint64_t(bm.bmWidth) + 31) >> 5) << 2;
  const uint64_t size = row * uint64_t(bm.bmHeight);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = bm.bmWidth;
  h.biHeight = bm.bmHeight;
  h.biPlanes = 1;
  h.biBitCount = WORD(depth);
  h.biCompression = BI_RGB;
  const uint64_t table = uint64_t(dib_palette_size(h));
  if (14 + 40 + table + size > DIB_MAX_BYTES) return false;
  h.biSizeImage = DWORD(size);

  std::vector<uint8_t> info_store(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(info_store.data());
  info->bmiHeader = h;
  image.assign(size_t(size), 0);
  HDC screen = GetDC(nullptr);
  int got = GetDIBits(screen, bitmap, 0, UINT(bm.bmHeight), image.data(), info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (got <= 0) return false;

  head.clear();
  put32(head, h.biSize);
  put32(head, uint32_t(h.biWidth));
  put32(head, uint32_t(h.biHeight));
  put16(head, h.biPlanes);
  put16(head, h.biBitCount);
  put32(head, h.biCompression);
  put32(head, h.biSizeImage);
  put32(head, 0);
  put32(head, 0);
  put32(head, 0);
  put32(head, 0);
  for (int32_t i = 0; i < dib_colour_count(h); ++i) {
    const RGBQUAD& q = info->bmiColors[i];
    head.push_back(q.rgbBlue);
    head.push_back(q.rgbGreen);
    head.push_back(q.rgbRed);
    head.push_back(0);
  }
  return true;
}

}  // namespace

HGLOBAL write_dib(HBITMAP bitmap, const void*, int32_t bits)
{
  std::vector<uint8_t> head, image;
  if (!build_dib(bitmap, bits, head, image)) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, head.size() + image.size());
  if (!block) return nullptr;
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, head.data(), head.size());
  std::memcpy(p + head.size(), image.data(), image.size());
  GlobalUnlock(block);
  return block;
}

int write_dib(const char* name, HBITMAP bitmap, const void*, int32_t bits)
{
  if (!name) return 0;
  std::vector<uint8_t> head, image;
  if (!build_dib(bitmap, bits, head, image)) return 0;
  std::vector<uint8_t> file_head;
  const uint32_t offset = uint32_t(14 + head.size());
  put16(file_head, 0x4D42);
  put32(file_head, uint32_t(offset + image.size()));
  put16(file_head, 0);
  put16(file_head, 0);
  put32(file_head, offset);
  std::FILE* f = std::fopen(name, "wb");
  if (!f) return 0;
  bool ok = std::fwrite(file_head.data(), 1, file_head.size(), f) == file_head.size();
  ok = ok && std::fwrite(head.data(), 1, head.size(), f) == head.size();
  ok = ok && std::fwrite(image.data(), 1, image.size(), f) == image.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok ? 1 : 0;
}
