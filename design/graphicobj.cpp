/*
 * Wraps one graphic primitive so that it can live on a sheet as a placed object. The primitive is
 * kept in the holder's own frame, so points and handles coming from the sheet are untransformed
 * before they reach it, and results going out are transformed by the placement. The holder owns
 * its primitive, and without one most operations do nothing or report no result. Edits that the
 * primitive reports as effective mark the holder changed.
 */
#include "design/graphicobj.h"

#include "design/designstate.h"
#include "design/sheetstyles.h"
#include "graphics/designcfg.h"
#include "design/objlist.h"
#include "foundation/ptrarray.h"
#include "foundation/sortarray.h"
#include "graphics/gfxdvc.h"
#include "graphics/gfxobj.h"
#include "graphics/stylelist.h"

namespace {

IPOINT to_local(const PLACEMENT& placement, int32_t x, int32_t y)
{
  IPOINT p{x, y};
  p.untransform(placement.origin, placement.rotation, placement.mirror);
  return p;
}

}  // namespace

// A restyle of a big sheet streams through every holder and its primitive:
// a holder in 112 bytes of the pool instead of 128 is an eighth less to read.
static_assert(sizeof(void*) != 8 || sizeof(GRAPHICOBJ) <= 112);

GRAPHICOBJ::GRAPHICOBJ(GFXOBJ* primitive) : PLACEDOBJ(SIZE_CODE, PLACEMENT_IDENTITY), primitive_(primitive)
{
  if (!primitive_) return;
  PLACEMENT origin;
  // The primitive's origin becomes the placement and its inverse is applied to the primitive, so
  // the two together still give the same sheet position. An unrotated primitive with origin (100,
  // 50) ends with local origin (0, 0) under a placement at (100, 50).
  primitive_->origin(origin);
  placement_ = origin;
  primitive_->transform(origin.inverse());
  set_cached_extent(IBOX::raw(origin.origin.x, origin.origin.y, origin.origin.x, origin.origin.y));
}

GRAPHICOBJ::GRAPHICOBJ() : PLACEDOBJ(SIZE_CODE, PLACEMENT_IDENTITY) {}

GRAPHICOBJ::GRAPHICOBJ(const GRAPHICOBJ& other)
    : PLACEDOBJ(other), primitive_(other.primitive_ ? other.primitive_->clone(1) : nullptr)
{
}

GRAPHICOBJ::~GRAPHICOBJ() { delete primitive_; }

void GRAPHICOBJ::set_primitive(GFXOBJ* primitive)
{
  // The old primitive is deleted first, so the argument must not be the one already held.
  delete primitive_;
  primitive_ = primitive;
  mark_changed();
}

int GRAPHICOBJ::hit_test(int32_t x, int32_t y, int32_t& closeness)
{
  if (!primitive_) return HIT_NONE;
  // The primitive works on a copy of the limit, so the caller's closeness changes only on a hit,
  // when it becomes 0.
  int32_t limit = closeness;
  if (!primitive_->hit_test(to_local(placement_, x, y), limit)) return HIT_NONE;
  closeness = 0;
  return HIT_BODY;
}

int GRAPHICOBJ::make_handles(PTRARRAY& list)
{
  if (!primitive_) return 0;
  // Handles already in the list belong to other objects, so only those added from here on are
  // transformed.
  int first = list.count;
  primitive_->make_handles(list);
  for (int i = first; i < list.count; ++i) static_cast<GFXHANDLE*>(list.items[i])->position.transform_by(placement_);
  return list.count > first;
}

int GRAPHICOBJ::handle_action(GFXHANDLE& handle, int32_t x, int32_t y, int32_t tolerance, int action,
                              uint16_t key_flags)
{
  if (!primitive_) return 0;
  // The edit runs on a local copy, so the caller's handle keeps its sheet position; move_handle
  // instead converts the caller's handle in place and back again.
  GFXHANDLE local = handle;
  local.position = to_local(placement_, handle.position.x, handle.position.y);
  int changed = primitive_->edit_handle(local, to_local(placement_, x, y), tolerance, action, key_flags);
  if (changed) mark_changed();
  return changed;
}

int GRAPHICOBJ::move_handle(GFXHANDLE& handle)
{
  if (!primitive_) return 0;
  handle.position = to_local(placement_, handle.position.x, handle.position.y);
  int changed = primitive_->move_handle(handle);
  handle.position.transform_by(placement_);
  if (changed) mark_changed();
  return changed;
}

void GRAPHICOBJ::clone(int32_t dx, int32_t dy)
{
  if (!primitive_) return;
  // The copy is first brought to sheet coordinates because the constructor derives a new placement
  // from the primitive's origin and makes it local again.
  GFXOBJ* world = primitive_->clone(1);
  world->transform(placement_);
  auto* copy = new GRAPHICOBJ(world);
  copy->move(dx, dy, 0, 0);
  copy->clear_flags(OBJ_OLD_AREA);
  put_on_sheet(copy);
}

int GRAPHICOBJ::decompose_graphic(SORTARRAY* marker_table, PTRARRAY& primitives, PTRARRAY&, PTRARRAY&)
{
  if (!primitive_) return 0;
  SORTARRAY none(0, DUP_OVERWRITE, nullptr);
  primitive_->explode(marker_table ? *marker_table : none, primitives, placement_);
  return 1;
}

void GRAPHICOBJ::rebind_symbols(SYMBOLDEF* old_symbol, SYMBOLDEF* new_symbol)
{
  if (primitive_) primitive_->replace_symbol(old_symbol, new_symbol);
  mark_changed();
}

void GRAPHICOBJ::collect_usage(SORTARRAY&, SORTARRAY& symbols, SORTARRAY& gstyles, SORTARRAY&)
{
  if (primitive_) primitive_->register_style(symbols, gstyles);
}

IBOX GRAPHICOBJ::get_extent(int)
{
  if (!primitive_) return cached_extent();
  IBOX box;
  primitive_->bounds(box);
  // Bounds come back in the local frame; an empty box is returned as it is.
  if (!box.is_empty()) box.transform_by(placement_);
  return box;
}

void GRAPHICOBJ::update_styles()
{
  if (!primitive_) return;
  primitive_->style.inherit(global_gstyle_entry(GSTYLE_ENTRY_2D_GRAPHIC));
  mark_changed();
}

void GRAPHICOBJ::draw(GFXDVC& device, int mode)
{
  int32_t flags = pass_flags(mode);
  if (!primitive_ || flags == DRAW_NOTHING) return;
  // This comes after the DRAW_NOTHING test, so a suppressed pass stays suppressed. With both
  // mirror bits set, the x flag wins.
  if (mode == 0 && primitive_->type == GFX_TEXT) {
    if (placement_.mirror & 1)
      flags = MIRRORED_X_TEXT;
    else if (placement_.mirror & 2)
      flags = MIRRORED_Y_TEXT;
  }
  primitive_->draw(placement_, device, flags);
}
