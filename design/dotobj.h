#pragma once
// The junction dot: a point with four holders where wires meet. Placing a dot
// on wires splits them there; a dot never stays with exactly two wires that
// can be joined (through connect_at, disconnect or remove they are joined and
// the dot goes away).
#include "design/placedobj.h"

class DOTOBJ : public PLACEDOBJ {
 public:
  static constexpr uint32_t SIZE_CODE = 1;

  // Made by the editor: shown.
  explicit DOTOBJ(const IPOINT& point);
  // Being read: both flags 0 until the first extent update.
  DOTOBJ();
  DOTOBJ(const DOTOBJ& other) = default;

  int hit_test(int32_t x, int32_t y, int32_t& closeness) override;
  // Splits every wire of the current sheet that runs through the dot.
  int place() override;
  void remove(int free) override;
  void update_extent(IBOX& old_box, IBOX& new_box) override;
  IBOX get_extent(int mode) override;
  void draw(GFXDVC& device, int mode) override;
  int find_subrect(const SEGMENT& segment, IBOX& out) override;

  int connection_count() override { return 4; }
  CONNHOLDER& connection_slot(int index) override { return holders_[index & 3]; }
  IPOINT connection_point(int) override { return placement_.origin; }
  // Null when the new wire merged with the dot's only other one (the dot is gone).
  CONNHOLDER* connect_at(int32_t x, int32_t y, WIREOBJ* wire) override;
  void disconnect(CONNHOLDER& holder, WIREOBJ* wire) override;
  PLACEDOBJ* duplicate() const override { return new DOTOBJ(*this); }

  const IPOINT& point() const { return placement_.origin; }
  bool is_bus() const { return bus_ != 0; }
  bool is_shown() const { return shown_ != 0; }
  int wire_count() const;

 private:
  void recompute_flags();
  // Joins the two wires when exactly two are held; whether they merged.
  bool merge_pair();
  void take_off_sheet();

  int16_t bus_ = 0;
  int16_t shown_ = 1;
  CONNHOLDER holders_[4];
};
