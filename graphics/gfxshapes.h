#pragma once
// The five simple shapes: line, box, circle, Bezier curve, and the arc, which
// is stored and drawn as a Bezier curve once read.
#include "foundation/segment.h"
#include "graphics/bezierpts.h"
#include "graphics/gfxobj.h"

class GFXLINE : public GFXOBJ {
 public:
  static constexpr int32_t FIELD_BYTES = 16;

  GFXLINE();
  GFXLINE(const SEGMENT& segment, GSTYLEDEF* entry);

  GFXOBJ* clone(int) const override { return new GFXLINE(*this); }
  IBOX& bounds(IBOX& out) const override;
  IBOX reach_box() const override;
  int make_handles(PTRARRAY& list) const override;
  int move_handle(const GFXHANDLE& handle) override;
  void transform(const PLACEMENT& placement) override;
  void draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const override;
  int edit() override { return edit_style("Line", 0); }
  int add_to_path(PATHDATA& path, const PLACEMENT& placement) const override;

  int fits(int32_t n) const override { return n == FIELD_BYTES; }
  void put_fields(uint8_t* out) const override;
  int get_fields(const uint8_t* in, int32_t n) override;

  SEGMENT segment;

 protected:
  int hit_shape(IPOINT point, int32_t& limit) const override;
};

class GFXBOX : public GFXOBJ {
 public:
  static constexpr int32_t FIELD_BYTES = 20;

  GFXBOX();
  GFXBOX(const IBOX& box, GSTYLEDEF* entry);

  GFXOBJ* clone(int) const override { return new GFXBOX(*this); }
  IBOX& bounds(IBOX& out) const override;
  IBOX reach_box() const override;
  int make_handles(PTRARRAY& list) const override;
  // The corner offset is turned by the placement, so the opposite corner stays put.
  int move_handle(const GFXHANDLE& handle) override;
  void transform(const PLACEMENT& placement) override;
  void draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const override;
  int edit() override { return edit_style("Box", 1); }
  int add_to_path(PATHDATA& path, const PLACEMENT& placement) const override;
  void load_narrow_record(RECCURSOR& cursor) override;
  void rescale(int32_t a, int32_t b) override;
  int read_text(FILE* file) override;

  int fits(int32_t n) const override { return n == FIELD_BYTES; }
  void put_fields(uint8_t* out) const override;
  int get_fields(const uint8_t* in, int32_t n) override;
  // Version 0 holds the corners x1, y1, x2, y2.
  int get_old_fields(const uint8_t* record, int64_t length, int version) override;

  // Origin at the first corner, unturned, width and height to the second.
  void set_box(const IBOX& box);
  // Keeps a box being resized between the limits, by the edges that moved
  // since before; the box itself, not its pen-inflated bounds.
  IBOX& limit_size(IBOX& out, const IBOX& before, int32_t min_width, int32_t min_height, int32_t max_width,
                   int32_t max_height);
  // The box (0, 0, width, height) as world corners.
  IBOX local_box() const { return IBOX::raw(0, 0, width, height); }

  PLACEMENT placement;
  int32_t width = 0;
  int32_t height = 0;

 protected:
  int hit_shape(IPOINT point, int32_t& limit) const override;
};

class GFXCIRCLE : public GFXOBJ {
 public:
  static constexpr int32_t FIELD_BYTES = 12;

  GFXCIRCLE();
  GFXCIRCLE(const IPOINT& centre, int32_t radius, GSTYLEDEF* entry);

  GFXOBJ* clone(int) const override { return new GFXCIRCLE(*this); }
  IBOX& bounds(IBOX& out) const override;
  IBOX reach_box() const override;
  int make_handles(PTRARRAY& list) const override;
  int move_handle(const GFXHANDLE& handle) override;
  void transform(const PLACEMENT& placement) override;
  void draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const override;
  int edit() override { return edit_style("Circle", 1); }

  int fits(int32_t n) const override { return n == FIELD_BYTES; }
  void put_fields(uint8_t* out) const override;
  int get_fields(const uint8_t* in, int32_t n) override;
  // The radius is a length: rescaled with the coordinates.

  IPOINT centre;
  int32_t radius = 0;

 protected:
  int hit_shape(IPOINT point, int32_t& limit) const override;
};

class GFXBEZIER : public GFXOBJ {
 public:
  static constexpr int32_t FIELD_BYTES = 32;

  GFXBEZIER();
  GFXBEZIER(const BEZIERPTS& points, GSTYLEDEF* entry);

  GFXOBJ* clone(int) const override { return new GFXBEZIER(*this); }
  IBOX& bounds(IBOX& out) const override;
  IBOX reach_box() const override;
  int make_handles(PTRARRAY& list) const override;
  int move_handle(const GFXHANDLE& handle) override;
  void transform(const PLACEMENT& placement) override;
  void draw(const PLACEMENT& placement, GFXDVC& device, int32_t flags) const override;
  int edit() override { return edit_style("Bezier", 0); }
  int add_to_path(PATHDATA& path, const PLACEMENT& placement) const override;
  int read_text(FILE* file) override;

  int fits(int32_t n) const override { return n == FIELD_BYTES; }
  void put_fields(uint8_t* out) const override;
  int get_fields(const uint8_t* in, int32_t n) override;
  // Version 0 holds arc fields, version 1 the control points.
  int get_old_fields(const uint8_t* record, int64_t length, int version) override;

  BEZIERPTS points;

 protected:
  int hit_shape(IPOINT point, int32_t& limit) const override;
  // A count of 8 and the arc fields, converted.
  int read_arc_text(FILE* file);
};

// Built from an arc; once read it is a Bezier curve in every respect.
class GFXARC : public GFXBEZIER {
 public:
  GFXARC() = default;
  GFXARC(const ARCFIELDS& arc, GSTYLEDEF* entry);

  GFXOBJ* clone(int) const override { return new GFXARC(*this); }
  void load_record(RECCURSOR& cursor) override;
  void load_narrow_record(RECCURSOR& cursor) override;
  int read_text(FILE* file) override { return read_arc_text(file); }
};

// Arc fields from eight little-endian 32-bit values.
ARCFIELDS arc_from_bytes(const uint8_t* p);
