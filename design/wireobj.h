#pragma once
// A wire or bus between two connection points of placed objects. It records
// its end objects and the holders it occupies there, and an orthogonal route
// of corner points: with a route, point 0 is the start point, the last point
// the end point and every interior point a corner. With no route the wire is
// a direct line. Plain wires go at the end of the wire list, buses at the
// front, so buses are drawn under wires.
//
// OBJ_MARK is transient (attaching, joining, copying, writing, re-routing) and
// clear on every wire between operations.
#include <cstdint>
#include <vector>

#include "design/schobj.h"
#include "design/wireroute.h"
#include "graphics/gstyle.h"
#include "graphics/label.h"

enum WIREKIND : int32_t {
  WIRE_PLAIN = 0,
  WIRE_BUS = 1,
};

// Global text style entry "WIRE LABEL".
inline constexpr int WIRE_LABEL_STYLE = 4;

// The most points a stored route can have (its count is 16-bit).
inline constexpr int32_t ROUTE_MAX_POINTS = 65535;

struct WIREEND {
  IPOINT point;
  PLACEDOBJ* object = nullptr;   // not owned
  CONNHOLDER* holder = nullptr;  // the end object's holder of this wire; null while unattached
  PLACEDOBJ* copy = nullptr;     // while copying: the copy of the end object
  int64_t stream_position = 0;   // while writing: where the wire slot was written
};

class WIREOBJ : public SCHOBJ {
 public:
  WIREOBJ(PLACEDOBJ* start_object, int32_t sx, int32_t sy, PLACEDOBJ* end_object, int32_t ex, int32_t ey, int32_t kind);
  WIREOBJ(const WIREOBJ& other);
  ~WIREOBJ() override;

  // Attaches both ends and inserts the wire into the current wire list; 1 on
  // success. A refused wire is on no list and holds no holder: the caller
  // deletes it. With virtual_connect the end objects' own connect_at runs,
  // so a junction dot may merge this wire with another.
  int attach(int virtual_connect);
  // attach(0) for an unattached wire whose end slots start_slot and end_slot
  // are known to lie at its end points: the same slots are taken, working out
  // fewer connection points.
  int attach_at_slots(int start_slot, int end_slot);
  int place() override;
  // Each end object is asked to disconnect (a dot may merge or vanish); the
  // wire goes into the current undo level, with the free flag or without.
  void remove(int free) override;
  // HIT_WIRE_SEGMENT exactly on a route segment, else HIT_BODY on the label.
  int hit_test(int32_t x, int32_t y, int32_t& closeness) override;
  LABEL* hit_label(int32_t x, int32_t y) override;
  void snap_to_connection(SNAPQUERY& query, uint16_t& flags, int32_t distance) override;
  void update_styles() override;
  IBOX get_extent(int mode) override;
  void draw(GFXDVC& device, int mode) override;
  int find_subrect(const SEGMENT& segment, IBOX& out) override;

  // The segment at the end attached through holder.
  SEGMENT end_segment(const CONNHOLDER* holder) const;
  // Keeps the corners of the points between the first and the last; the
  // wire's own ends take the places of those two. n <= 1 drops the route.
  void set_route(const IPOINT* points, int32_t n);
  void set_route(const std::vector<IPOINT>& points) { set_route(points.data(), int32_t(points.size())); }
  // Splits the wire at (x, y) on one of its segments into two wires that end
  // at object; the old wire is deleted.
  static void split(WIREOBJ* wire, PLACEDOBJ* object, int32_t x, int32_t y);
  // Joins two wires that both end at (x, y) into one; 1 when joined.
  static int join(WIREOBJ* wire1, WIREOBJ* wire2, int32_t x, int32_t y);
  // The end object owning holder was copied to copy at (dx, dy); the second
  // call (both ends copied) makes the copied wire.
  void follow_clone(CONNHOLDER* holder, PLACEDOBJ* copy, int32_t dx, int32_t dy);
  void move_end(CONNHOLDER* holder, int32_t x, int32_t y);
  void replace_holder(CONNHOLDER* old_holder, CONNHOLDER* new_holder);
  // After the end objects moved: shifts, bends or keeps the route, or marks
  // the wire for re-routing. box is the moved block, offset its move.
  void adjust_route(const IBOX* box, const IPOINT* offset);
  // A new route around the objects of the current sheet; whether found.
  int autoroute();
  // Whether no segment of the points is blocked (root first, goal last).
  static bool route_clear(const IPOINT* points, int32_t n);

  const WIREEND& start() const { return start_; }
  const WIREEND& end() const { return end_; }
  int32_t kind() const { return kind_; }
  bool is_bus() const { return kind_ == WIRE_BUS; }
  // Empty for a direct line; else segment_count() + 1 points.
  const WIREROUTE& route() const { return route_; }
  int32_t segment_count() const { return route_.empty() ? 0 : int32_t(route_.size()) - 1; }
  // Whether the route runs from the start point to the end point.
  bool route_matches_ends() const;
  const GSTYLE& style() const { return style_; }
  // The wire's name, or null.
  LABEL* label() const { return label_; }
  // A label in the "WIRE LABEL" style at a placement; null text removes it.
  void set_label(const char* text, const PLACEMENT& placement);
  // Takes a label over (null removes the wire's own).
  void take_label(LABEL* label);

 private:
  WIREEND& end_of(const CONNHOLDER* holder);
  void bind_style();
  void move_label(const IPOINT& by);

  // What the router reads of a wire (its route, ends, flags and extent) comes
  // first, next to the object's own fields.
  WIREROUTE route_;
  WIREEND start_;
  WIREEND end_;
  LABEL* label_ = nullptr;  // owned
  int32_t kind_ = WIRE_PLAIN;
  GSTYLE style_;
};
