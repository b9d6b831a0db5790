/*
 * Holds the single design configuration and derives from its colours the flag words that drawing
 * passes use.
 */
#include "graphics/designcfg.h"

#include <cstring>

DESIGNCFG& design_config()
{
  static DESIGNCFG config;
  return config;
}

void TEXTDEFAULTS::set_face(const char* text)
{
  std::memset(face, 0, sizeof face);
  if (text) std::strncpy(face, text, sizeof face - 1);
}

void DESIGNCFG::refresh_pass_colours(int32_t paper, int32_t drag, int32_t highlight)
{
  auto set = [this](int index, int32_t colour) {
    int32_t& entry = pass_colours[index];
    // Only the low three bytes change: entry 0x112FE01F given colour 0x123456 becomes 0x11123456.
    entry = int32_t((uint32_t(entry) & 0xFF000000u) | (uint32_t(colour) & 0xFFFFFFu));
  };
  set(1, paper);
  set(2, paper ^ drag);
  int32_t average = ((paper & 0xFF) + ((paper >> 8) & 0xFF) + ((paper >> 16) & 0xFF)) / 3;
  set(3, average > 127 ? 0 : 0xC0C0C0);
  set(5, highlight);
}

int32_t pass_flags(int mode)
{
  if (mode < 0 || mode >= 8) return -1;
  return design_config().pass_colours[mode];
}
