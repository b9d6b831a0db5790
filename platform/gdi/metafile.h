// Metafile recorders: device contexts that record drawing calls into a
// Windows metafile (16-bit records) or an enhanced metafile (32-bit records)
// instead of painting pixels. Names and signatures follow the Win32 calls of
// the same names. The pen, brush, font, colour, mode, mapping and clip state in
// force is written before each drawing record, so the recording DC answers the
// Get calls (GetBkColor, GetClipBox, GetDeviceCaps, ...) like a screen DC.
//
// A Windows metafile holds 16-bit coordinates: a call with a value outside
// -32768..32767 records nothing and fails (last error ERROR_ARITHMETIC_OVERFLOW).
// It has no paths and no Bezier curves: BeginPath, PolyBezier and PolyBezierTo
// fail on it, so that callers draw flattened figures instead.
//
// Clipping: IntersectClipRect, and SelectClipRgn with a rectangular region or
// null. A metafile has no device of its own, so the region's rectangle is
// taken in logical units; GetClipBox answers the clip in logical units, or
// the whole coordinate range when there is none.
#pragma once

#include <array>
#include <cstddef>

#include "platform/base/constants.h"  // ERROR_ARITHMETIC_OVERFLOW
#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

// The clipboard's description of a Windows metafile (CF_METAFILEPICT).
struct METAFILEPICT {
  LONG mm;    // mapping mode of the picture
  LONG xExt;  // extents, in 0.01 mm for MM_ANISOTROPIC and MM_ISOTROPIC
  LONG yExt;
  HMETAFILE hMF;
};

// ---- Windows metafiles
// A null file name records in memory; otherwise the file is written when the
// metafile is closed (CloseMetaFile fails when it cannot be written).
HDC CreateMetaFile(LPCSTR file);
HMETAFILE CloseMetaFile(HDC dc);
// The metafile's bytes (header and records); with a null buffer or size 0 the
// size needed. Returns 0 when the buffer is too small.
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* buffer);
BOOL DeleteMetaFile(HMETAFILE metafile);

// ---- enhanced metafiles
// `reference` (null = the display) gives the device size and resolution;
// `bounds` (0.01 mm, inclusive; null = computed from what was drawn) becomes
// the picture frame; `description` is two strings, each NUL-terminated, or null.
HDC CreateEnhMetaFile(HDC reference, LPCSTR file, const RECT* bounds, LPCSTR description);
HENHMETAFILE CloseEnhMetaFile(HDC dc);
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);

// ---- outside the Win32 vocabulary
// The 22-byte header that goes in front of a placeable Windows metafile:
// key 0x9AC6CDD7, handle 0, the bounding box in metafile units, units per
// inch, reserved 0, and the XOR of the ten 16-bit words before the checksum.
constexpr DWORD META_PLACEABLE_KEY = 0x9AC6CDD7;
std::array<BYTE, 22> placeable_metafile_header(SHORT left, SHORT top, SHORT right, SHORT bottom, WORD inch);
