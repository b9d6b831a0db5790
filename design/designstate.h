#pragma once
// The design layer's state: what every sheet-object operation means by "the
// current sheet". Placing, removing, hit testing, routing, cloning and the
// object-data reader act on these two lists. The design hierarchy sets them
// when a sheet instance becomes current; tests set them to lists of their own
// (CURRENT_SHEET below). Neither list is owned here.

#include <cstdint>

class OBJLIST;

struct DESIGNSTATE {
  OBJLIST* objects = nullptr;  // every object but wires and buses, in drawing order
  OBJLIST* wires = nullptr;    // wires and buses
  // The editor's current sheet size, in design units.
  int32_t sheet_width = 0;
  int32_t sheet_height = 0;
};

extern DESIGNSTATE design_state;

// Makes two lists the current sheet for a scope and puts back what was
// current before.
class CURRENT_SHEET {
 public:
  CURRENT_SHEET(OBJLIST& objects, OBJLIST& wires) : saved_(design_state)
  {
    design_state.objects = &objects;
    design_state.wires = &wires;
  }
  ~CURRENT_SHEET() { design_state = saved_; }
  CURRENT_SHEET(const CURRENT_SHEET&) = delete;
  CURRENT_SHEET& operator=(const CURRENT_SHEET&) = delete;

 private:
  DESIGNSTATE saved_;
};
