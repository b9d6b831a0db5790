#pragma once
// The metafile export device: a Windows metafile (optionally placeable) or an
// enhanced metafile, to a file or the clipboard, at 600 units per inch.
#include <cstdint>

#include "graphics/gdidvc.h"

// A Windows metafile holds 16-bit coordinates: pages wider or taller than
// this many units are refused.
inline constexpr int32_t WMF_MAX_EXTENT = 32767;

class MFDVC : public GDIDVC {
 public:
  MFDVC(const char* file_name, int16_t placeable, int16_t enhanced, int16_t erase, int32_t background,
        int32_t resolution);
  ~MFDVC() override;
  void begin_page(const IBOX& box, const IPOINT& origin) override;
  void end_page() override;
  int16_t is_plotter() override;

  char* file_name = nullptr;
  int16_t enhanced = 0;
  int16_t placeable = 0;
  int16_t erase = 0;
  int previous_map_mode = 0;
  int32_t units_per_inch = 600;

 private:
  void end_windows_metafile();
  void end_enhanced_metafile();
};
