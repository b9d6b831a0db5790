#pragma once
// Polylines (open chains kept inline, read from storage only) and paths
// (closed outlines of segments and curves, reshaped through their handles).
#include <vector>

#include "graphics/gfxobj.h"
#include "graphics/pathdata.h"

inline constexpr int32_t GFXPOLYLINE_MAX_POINTS = 256;

class GFXPOLYLINE : public GFXOBJ {
 public:
  // Room for 256 points: size 2088.
  GFXPOLYLINE();

  GFXOBJ* clone(int) const override { return new GFXPOLYLINE(*this); }
  IBOX& bounds(IBOX& out) const override;
  IBOX reach_box() const override;
  void transform(const PLACEMENT& placement) override;
  void draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const override;
  int edit() override { return edit_style("Polyline", 0); }
  int add_to_path(PATHDATA& path, const PLACEMENT& placement) const override;
  // The count as stored, x by the x factor, y by the y factor.
  void load_narrow_record(RECCURSOR& cursor) override;
  void rescale(int32_t a, int32_t b) override;

  // 4 + 8 × stored points, at most 256, the count no more than those.
  int fits(int32_t n) const override;
  void put_fields(uint8_t* out) const override;
  int get_fields(const uint8_t* in, int32_t n) override;

  // Points the record stores, and the size with them.
  int32_t stored_points() const { return int32_t(points.size()); }
  // Exactly these points, all in use.
  void set_points(const IPOINT* from, int32_t n);

  int32_t count = 0;
  // The stored points (at most 256), of which the first count are used.
  std::vector<IPOINT> points;

 protected:
  int hit_shape(IPOINT point, int32_t& limit) const override;

 private:
  void resize_points(int32_t n);
};

class GFXPATH : public GFXOBJ {
 public:
  static constexpr uint32_t SIZE = 88;

  GFXPATH();
  GFXPATH(const PATHDATA& path, GSTYLEDEF* entry);
  GFXPATH(const GFXPATH& other);

  GFXOBJ* clone(int) const override { return new GFXPATH(*this); }
  IBOX& bounds(IBOX& out) const override;
  int hit_test(IPOINT point, int32_t& limit) const override;
  int make_handles(PTRARRAY& list) const override;
  int edit_handle(const GFXHANDLE& handle, IPOINT point, int32_t tolerance, int action, uint16_t key_flags) override;
  int move_handle(const GFXHANDLE& handle) override;
  void transform(const PLACEMENT& placement) override;
  void draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const override;
  int edit() override { return edit_style("Path", 1); }
  int add_to_path(PATHDATA& target, const PLACEMENT& placement) const override;
  void store_record(BYTEBUF& buffer) const override;
  void load_record(RECCURSOR& cursor) override;
  // Points and box scale like every other object's coordinates.
  void rescale(int32_t a, int32_t b) override;
  // "PATH n x y ... m kind run ...", checked as a stored path block is.
  int read_text(FILE* file) override;
  void write_text(FILE* file) const override;

  // The path has a record of its own; no common field image.
  int32_t field_bytes() const override { return 0; }
  int fits(int32_t) const override { return 0; }
  void put_fields(uint8_t*) const override {}
  int get_fields(const uint8_t*, int32_t) override { return 0; }

  PATHDATA path;
};
