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
  // A Windows metafile refuses coordinates beyond 16 bits: lines, polylines,
  // polygons and boxes reaching beyond them are clipped to the range, so
  // that what falls on the page is kept.
  void line(const SEGMENT& segment, const GSTYLE& style, int32_t flags) override;
  void polyline(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags) override;
  void polygon(const IPOINT* points, int32_t n, const GSTYLE& style, int32_t flags) override;
  void rectangle(const IBOX& box, const GSTYLE& style, int32_t flags) override;
  void fill_rect(const IBOX& box, int32_t colour) override;
  void track(const SEGMENT& segment, int32_t width, int32_t height, int32_t colour) override;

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
