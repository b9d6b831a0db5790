// Pictures on the clipboard: bitmaps (CF_BITMAP, CF_DIB), Windows metafile
// pictures (CF_METAFILEPICT) and enhanced metafiles (CF_ENHMETAFILE) next to
// the text formats. The clipboard owns what it is given and releases each
// format the way it was made; a DIB is made from a bitmap when asked for.
// Other programs see the pictures as files: "image/bmp", "image/x-wmf" (with
// the placeable header) and "image/x-emf".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/types.h"

// ---- used by the clipboard calls
void release_clipboard_data(UINT format, HANDLE data);
// A format the clipboard does not hold but can make from one it holds (a DIB
// from a bitmap); null when it cannot. Called while the clipboard is open.
HANDLE synthesize_clipboard_data(UINT format);
bool clipboard_can_synthesize(UINT format);
// The contents changed; at the close the display is told, so that it can
// offer them to other programs.
void clipboard_changed();
void clipboard_closed();

// The contents as other programs ask for them: display_clipboard_types and
// display_clipboard_bytes (platform/display/backend.h).
// A packed DIB (header, colour table, bits) of a bitmap at a depth of 1, 4, 8
// or 24 bits; depth 0 is 1 bit for a monochrome bitmap and 24 otherwise.
// Empty when the bitmap is not one or the DIB would be over `largest` bytes.
// The 14-byte file header that makes a packed DIB a BMP file; false when the
// DIB is too short for its own header and colour table.
bool bmp_file_header(const std::vector<BYTE>& packed, std::array<BYTE, 14>& header);
inline constexpr std::uint64_t LARGEST_CLIPBOARD_DIB = std::uint64_t{1} << 30;
std::vector<BYTE> packed_dib_of(HBITMAP bitmap, int depth = 0, std::uint64_t largest = LARGEST_CLIPBOARD_DIB);
