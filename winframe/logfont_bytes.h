// The 60 bytes a LOGFONT is stored as in the settings, field by field,
// little-endian: five 32-bit numbers, eight bytes, the 32-byte face.
#pragma once

#include <cstring>

#include "platform/base/lebytes.h"
#include "platform/gdi/gdi.h"

constexpr int LOGFONT_BYTES = 60;

inline void logfont_to_bytes(const LOGFONT& f, std::uint8_t* out)
{
  const LONG numbers[5] = {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight};
  for (int i = 0; i < 5; ++i) put_le32(out + 4 * i, static_cast<std::uint32_t>(numbers[i]));
  const BYTE small[8] = {f.lfItalic,       f.lfUnderline,     f.lfStrikeOut, f.lfCharSet,
                         f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,   f.lfPitchAndFamily};
  std::memcpy(out + 20, small, 8);
  std::memcpy(out + 28, f.lfFaceName, 32);
}

// False, leaving `f` alone, for a face without its terminator.
inline bool logfont_from_bytes(const std::uint8_t* in, LOGFONT* f)
{
  if (!std::memchr(in + 28, 0, 32)) return false;
  LONG* numbers[5] = {&f->lfHeight, &f->lfWidth, &f->lfEscapement, &f->lfOrientation, &f->lfWeight};
  for (int i = 0; i < 5; ++i) *numbers[i] = static_cast<LONG>(get_le32(in + 4 * i));
  BYTE* small[8] = {&f->lfItalic,       &f->lfUnderline,     &f->lfStrikeOut, &f->lfCharSet,
                    &f->lfOutPrecision, &f->lfClipPrecision, &f->lfQuality,   &f->lfPitchAndFamily};
  for (int i = 0; i < 8; ++i) *small[i] = in[20 + i];
  std::memcpy(f->lfFaceName, in + 28, 32);
  return true;
}
