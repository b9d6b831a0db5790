// Pictures on the clipboard: how each format is released, the DIB made from a
// bitmap, and the files other programs receive.
#include "platform/user/clipboard_image.h"
#include "platform/user/clipboard_text.h"

#include <array>
#include <cstring>

#include "platform/base/lebytes.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/memory.h"
#include "platform/user/wm.h"

namespace {

auto& changed_since_close = wm_state.clipboard_changed_since_close;

constexpr std::size_t DIB_HEADER = 40;
constexpr std::size_t BMP_FILE_HEADER = 14;

// Copies the whole block, whose GlobalSize may exceed the size first asked for. Empty when the
// block cannot be locked.
std::vector<BYTE> global_bytes(HANDLE data)
{
  std::vector<BYTE> out;
  auto* p = static_cast<const BYTE*>(GlobalLock(data));
  if (!p) return out;
  out.assign(p, p + GlobalSize(data));
  GlobalUnlock(data);
  return out;
}

// The logical size a Windows metafile gives its picture (its window extent).
bool window_extent_of(const std::vector<BYTE>& bits, int& cx, int& cy)
{
  // Records start after the 18-byte metafile header. Each has a 32-bit size in 16-bit words, a
  // 16-bit function and then its parameters.
  std::size_t at = 18;
  while (at + 6 <= bits.size()) {
    std::uint32_t words = get_le32(&bits[at]);
    unsigned function = get_le16(&bits[at + 4]);
    // Three words are the size and function alone. A smaller size would stall the walk, and one
    // past the end would read outside the buffer.
    if (words < 3 || at + std::size_t{words} * 2 > bits.size()) return false;
    // Five words are 10 bytes: 4 of size, 2 of function, then the height at offset 6 and the width
    // at offset 8.
    if (function == 0x020C && words >= 5) {
      cy = static_cast<SHORT>(get_le16(&bits[at + 6]));
      cx = static_cast<SHORT>(get_le16(&bits[at + 8]));
      return cx > 0 && cy > 0;
    }
    if (function == 0) return false;
    at += std::size_t{words} * 2;
  }
  return false;
}

bool bmp_file(std::vector<BYTE>& out)
{
  HANDLE dib = GetClipboardData(CF_DIB);
  if (!dib) return false;
  std::vector<BYTE> packed = global_bytes(dib);
  std::array<BYTE, BMP_FILE_HEADER> header;
  if (!bmp_file_header(packed, header)) return false;
  out.assign(header.begin(), header.end());
  out.insert(out.end(), packed.begin(), packed.end());
  return true;
}

bool placeable_wmf_file(std::vector<BYTE>& out)
{
  HANDLE pict = GetClipboardData(CF_METAFILEPICT);
  if (!pict || GlobalSize(pict) < sizeof(METAFILEPICT)) return false;
  METAFILEPICT mfp;
  std::memcpy(&mfp, GlobalLock(pict), sizeof mfp);
  GlobalUnlock(pict);
  std::vector<BYTE> bits(GetMetaFileBitsEx(mfp.hMF, 0, nullptr));
  // The first call asks for the size, the second fills the buffer; a different count means
  // failure.
  if (bits.empty() || GetMetaFileBitsEx(mfp.hMF, static_cast<UINT>(bits.size()), bits.data()) != bits.size())
    return false;
  // The placeable header gives the picture's size in its own units and how
  // many of them make an inch; the extents say how large it is in 0.01 mm.
  int cx = 0, cy = 0;
  long inch = 2540;
  if (window_extent_of(bits, cx, cy) && mfp.xExt > 0) {
    // Units per inch, rounded: 1000 units across an xExt of 2540 (25.4 mm) give (2540000 + 1270) /
    // 2540 = 1000. The fallback uses the extents themselves as units of 0.01 mm, 2540 to the inch.
    inch = (static_cast<long long>(cx) * 2540 + mfp.xExt / 2) / mfp.xExt;
  } else {
    cx = mfp.xExt;
    cy = mfp.yExt;
  }
  // The header stores the size as signed and the inch as unsigned 16-bit values, so anything
  // larger would be cut by the casts below.
  if (cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767 || inch <= 0 || inch > 65535) return false;
  std::array<BYTE, 22> h =
      placeable_metafile_header(0, 0, static_cast<SHORT>(cx), static_cast<SHORT>(cy), static_cast<WORD>(inch));
  out.assign(h.begin(), h.end());
  out.insert(out.end(), bits.begin(), bits.end());
  return true;
}

bool emf_file(std::vector<BYTE>& out)
{
  auto emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  out.resize(GetEnhMetaFileBits(emf, 0, nullptr));
  return !out.empty() && GetEnhMetaFileBits(emf, static_cast<UINT>(out.size()), out.data()) == out.size();
}

}  // namespace

void release_clipboard_data(UINT format, HANDLE data)
{
  if (!data) return;
  switch (format) {
    case CF_BITMAP:
      DeleteObject(static_cast<HBITMAP>(data));
      break;
    case CF_ENHMETAFILE:
      DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data));
      break;
    case CF_METAFILEPICT:
      if (GlobalSize(data) >= sizeof(METAFILEPICT)) {
        METAFILEPICT mfp;
        // The block only holds a handle to the metafile, so the metafile is deleted first, while
        // the handle can still be read.
        std::memcpy(&mfp, GlobalLock(data), sizeof mfp);
        GlobalUnlock(data);
        DeleteMetaFile(mfp.hMF);
      }
      GlobalFree(data);
      break;
    default:
      GlobalFree(data);
  }
}

// Gives the bits bottom-up and uncompressed, with a full colour table for depths up to 8. Any
// failure returns an empty vector.
std::vector<BYTE> packed_dib_of(HBITMAP bitmap, int depth, std::uint64_t largest)
{
  BITMAP bm;
  if (GetObject(bitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return {};
  if (depth == 0) depth = bm.bmBitsPixel * bm.bmPlanes == 1 ? 1 : 24;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return {};
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) >> 5 = 4 words, so 16
  // bytes. The 64-bit arithmetic lets the limit be tested before anything is allocated.
  std::uint64_t stride = ((std::uint64_t(depth) * static_cast<std::uint64_t>(bm.bmWidth) + 31) >> 5) << 2;
  std::uint64_t image = stride * static_cast<std::uint64_t>(bm.bmHeight);
  std::size_t colours = depth <= 8 ? std::size_t{1} << depth : 0;
  if (DIB_HEADER + colours * 4 + image > largest) return {};
  // GetDIBits fills a BITMAPINFO of the host's own layout; the DIB is written field by field.
  std::vector<BYTE> info_block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(info_block.data());
  info->bmiHeader = BITMAPINFOHEADER{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)),
                                     bm.bmWidth,
                                     bm.bmHeight,
                                     1,
                                     static_cast<WORD>(depth),
                                     BI_RGB,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0};
  std::vector<BYTE> out(DIB_HEADER + colours * 4 + static_cast<std::size_t>(image), 0);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // Writes the pixels straight to their final place after the colour table, and the colours into
  // `info`, which has room for 256 of them.
  int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), out.data() + DIB_HEADER + colours * 4, info,
                       DIB_RGB_COLORS);
  DeleteDC(screen);
  if (rows != bm.bmHeight) return {};
  BYTE* h = out.data();
  // The buffer began zeroed, so the header fields not written here stay 0.
  put_le32(h, DIB_HEADER);
  put_le32(h + 4, static_cast<std::uint32_t>(bm.bmWidth));
  put_le32(h + 8, static_cast<std::uint32_t>(bm.bmHeight));
  put_le16(h + 12, 1);
  put_le16(h + 14, static_cast<std::uint32_t>(depth));
  put_le32(h + 16, BI_RGB);
  put_le32(h + 20, static_cast<std::uint32_t>(image));
  for (std::size_t i = 0; i < colours; ++i) {
    const RGBQUAD& q = info->bmiColors[i];
    BYTE* c = h + DIB_HEADER + i * 4;
    c[0] = q.rgbBlue;
    c[1] = q.rgbGreen;
    c[2] = q.rgbRed;
    c[3] = 0;
  }
  return out;
}

bool bmp_file_header(const std::vector<BYTE>& packed, std::array<BYTE, BMP_FILE_HEADER>& out)
{
  if (packed.size() < DIB_HEADER) return false;
  std::uint32_t header = get_le32(&packed[0]);
  unsigned depth = get_le16(&packed[14]);
  std::uint32_t used = get_le32(&packed[32]);
  // A count of 0 in the header means the full table for the depth. An 8-bit DIB then has its
  // pixels at 14 + 40 + 256 * 4 = 1078, a 24-bit one at 54.
  std::uint64_t colours = used ? used : depth <= 8 ? (std::uint64_t{1} << depth) : 0;
  std::uint64_t offset = BMP_FILE_HEADER + std::uint64_t{header} + colours * 4;
  // The pixel offset counts the file header, which `packed` lacks, so the same 14 bytes are added
  // to the limit.
  if (offset > packed.size() + BMP_FILE_HEADER) return false;
  out.fill(0);
  out[0] = 'B';
  out[1] = 'M';
  put_le32(&out[2], static_cast<std::uint32_t>(BMP_FILE_HEADER + packed.size()));
  put_le32(&out[10], static_cast<std::uint32_t>(offset));
  return true;
}

HANDLE synthesize_clipboard_data(UINT format)
{
  // Only CF_DIB is made, and only from CF_BITMAP, so the request below cannot lead to another
  // synthesis.
  if (format != CF_DIB) return nullptr;
  HANDLE bitmap = GetClipboardData(CF_BITMAP);
  if (!bitmap) return nullptr;
  std::vector<BYTE> dib = packed_dib_of(static_cast<HBITMAP>(bitmap));
  if (dib.empty()) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), dib.data(), dib.size());
  GlobalUnlock(block);
  // The caller receives the block and must see to its release; nothing here keeps it.
  return block;
}

bool clipboard_can_synthesize(UINT format) { return format == CF_DIB && IsClipboardFormatAvailable(CF_BITMAP); }

void clipboard_changed() { changed_since_close = true; }

void clipboard_closed()
{
  if (!changed_since_close) return;
  // Cleared before the display is told, so a change made during the offer is kept for the next
  // close. Several changes in one session lead to one offer.
  changed_since_close = false;
  if (DISPLAY_BACKEND* b = backend_if_started()) b->offer_clipboard();
}

std::vector<std::string> display_clipboard_types()
{
  std::vector<std::string> types;
  // A bitmap alone is enough for "image/bmp", since bmp_file asks for CF_DIB and that can be made
  // from it.
  if (IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP)) types.push_back("image/bmp");
  if (IsClipboardFormatAvailable(CF_METAFILEPICT)) types.push_back("image/x-wmf");
  if (IsClipboardFormatAvailable(CF_ENHMETAFILE)) types.push_back("image/x-emf");
  clipboard_text_types(types);
  return types;
}

bool display_clipboard_bytes(const std::string& type, std::vector<BYTE>& bytes)
{
  bytes.clear();
  // The helpers read through GetClipboardData, so they run between this open and the close below;
  // none of them may return past the close.
  if (!OpenClipboard(nullptr)) return false;
  bool ok = false;
  if (type == "image/bmp")
    ok = bmp_file(bytes);
  else if (type == "image/x-wmf")
    ok = placeable_wmf_file(bytes);
  else if (type == "image/x-emf")
    ok = emf_file(bytes);
  else
    ok = clipboard_text_bytes(type, bytes);
  CloseClipboard();
  // A helper can fail after sizing or filling the buffer, so partial contents are dropped.
  if (!ok) bytes.clear();
  return ok;
}
