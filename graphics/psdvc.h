#pragma once
// The EPS export device: writes the structuring comments, copies the prologue
// PSDVC.PS (the procedures line, quadrant, bezier, eblob, pblob and track)
// from the program folder, and expresses every drawing as calls of those
// procedures with integer arguments in thousandths of an inch, y up. The
// output is black and white; the bounding box, from the largest page, is in
// the trailer.
#include <cstdint>
#include <ctime>

#include "graphics/gfxdvc.h"

inline constexpr const char* PS_PROLOGUE = "PSDVC.PS";
// Titles are cut to this many characters.
inline constexpr int PS_TITLE_MAX = 200;

class PSDVC : public GFXDVC {
 public:
  PSDVC(const char* program_folder, const char* title, int32_t resolution);

  void begin_document() override;
  void begin_page(const IBOX& box, const IPOINT& origin) override;
  void end_page() override;
  void end_document() override;
  void arc_quadrant(const ARCRECORD& record, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rx, int32_t ry,
                    int quadrant, const GSTYLE& style, int32_t flags) override;
  void bezier(const IPOINT points[4], const GSTYLE& style, int32_t flags) override;
  void blob_ellipse(const IPOINT& centre, int32_t width, int32_t height, int32_t hole_width, int32_t hole_height,
                    int32_t colour) override;
  void blob_rotated(const PLACEMENT& placement, int32_t width, int32_t height, int32_t corner, int32_t hole_width,
                    int32_t hole_height, int32_t colour) override;
  void track(const SEGMENT& segment, int32_t width, int32_t height, int32_t colour) override;
  void end_cap(const IPOINT& point, int32_t width, int32_t height, int32_t colour) override;

  const char* program_folder;  // not owned
  const char* title;           // not owned
  int32_t pages = 0;
  int32_t largest_width = 0;
  int32_t largest_height = 0;
  // The time written as the creation date; tests set their own.
  std::time_t (*clock)() = nullptr;

 private:
  int32_t curve_width(const GSTYLE& style, int32_t flags) const;
};
