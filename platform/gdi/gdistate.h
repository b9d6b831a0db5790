// The GDI's mutable state in one record: every live drawing object and DC,
// the recordings and finished metafiles, and the screen's size. reset_gdi
// frees what a session made; the stock objects and the font caches last for
// the program. Not for use outside platform/gdi.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gdi/internal.h"

namespace gdi {

class METAREC;

struct RECORDING {
  std::unique_ptr<METAREC> recorder;
  std::string file;  // empty: in memory
  std::FILE* stream = nullptr;
  bool has_frame = false;
  RECT frame{};
  std::string description;
};

struct METAFILEOBJ {
  bool enhanced = false;
  std::vector<BYTE> bits;
};

struct GDISTATE {
  // Every live object, the stock ones (made once, never freed) among them.
  std::unordered_map<OBJECT*, std::unique_ptr<OBJECT>> objects;
  std::unordered_set<DC*> dcs;
  std::unordered_map<HDC, RECORDING> recordings;
  // A recorder is looked up only while one exists, so that ordinary DCs pay
  // one test of this counter.
  std::size_t recorder_count = 0;
  std::unordered_set<METAFILEOBJ*> metafiles;
  // As the display reports it; a reset keeps it.
  int screen_width = 1280;
  int screen_height = 1024;

  GDISTATE();
  ~GDISTATE();
};

// Made on first use, so objects created while the program starts find it.
GDISTATE& gdi_state();

}  // namespace gdi
