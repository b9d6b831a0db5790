#pragma once
// The graphic holder: one 2D graphic primitive made into a sheet object. The
// primitive is stored in coordinates local to the holder's placement; hit
// tests, handles, moves and drawing go to it in that frame.
#include "design/placedobj.h"

class GFXOBJ;

class GRAPHICOBJ : public PLACEDOBJ {
 public:
  static constexpr uint32_t SIZE_CODE = 4;

  // Takes the primitive over: the placement is the primitive's own origin,
  // and the primitive is brought into the holder's frame.
  explicit GRAPHICOBJ(GFXOBJ* primitive);
  // Being read: no primitive yet.
  GRAPHICOBJ();
  GRAPHICOBJ(const GRAPHICOBJ& other);
  ~GRAPHICOBJ() override;

  // A hit on the primitive gives HIT_BODY.
  int hit_test(int32_t x, int32_t y, int32_t& closeness) override;
  // The primitive's handles, at their world positions.
  int make_handles(PTRARRAY& list) override;
  int handle_action(GFXHANDLE& handle, int32_t x, int32_t y, int32_t tolerance, int action,
                    uint16_t key_flags) override;
  int move_handle(GFXHANDLE& handle) override;
  void clone(int32_t dx, int32_t dy) override;
  // The primitive exploded into the primitives at the holder's placement.
  int decompose_graphic(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY& pins, PTRARRAY& properties) override;
  void rebind_symbols(SYMBOLDEF* old_symbol, SYMBOLDEF* new_symbol) override;
  void collect_usage(SORTARRAY& devices, SORTARRAY& symbols, SORTARRAY& gstyles, SORTARRAY& tstyles) override;
  IBOX get_extent(int mode) override;
  // Back to following "2D GRAPHIC" when the style's own parent was deleted.
  void update_styles() override;
  // A text mirrored in x draws in 0x10000FF in mode 0, one mirrored in y in
  // 0x1FF00FF (so mirrored text stands out); other modes their pass colour.
  void draw(GFXDVC& device, int mode) override;
  PLACEDOBJ* duplicate() const override { return new GRAPHICOBJ(*this); }

  GFXOBJ* primitive() const { return primitive_; }
  // For the reader: the primitive made from a record, already local.
  void set_primitive(GFXOBJ* primitive);

 private:
  GFXOBJ* primitive_ = nullptr;
};

// The draw flags of a mirrored text primitive in mode 0.
inline constexpr int32_t MIRRORED_X_TEXT = 0x10000FF;
inline constexpr int32_t MIRRORED_Y_TEXT = 0x1FF00FF;
