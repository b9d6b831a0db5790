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
