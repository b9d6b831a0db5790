// apply_colours on real sheet objects and cached devices: scope 1 re-applies
// the global styles on the current sheet only, scope 2 on every sheet; cached
// devices re-bind their symbols, pinouts are left alone.
#include <gtest/gtest.h>

#include "design/designdoc.h"
#include "design/devicedef.h"
#include "design/graphicobj.h"
#include "design/libcache.h"
#include "design/sheetinst.h"
#include "editor/apply_colours.h"
#include "editor/designcfg_block.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "graphics/stylelist.h"

namespace {

// Puts graphic lines on the two sheets of a fresh design, and a device and a pinout in the device
// cache, then checks which of them take up the global styles after apply_colours. The tests work
// on process-wide state: the style lists, design_block, the design and the device cache. SetUp
// therefore rebuilds the styles and the design, and TearDown empties the design and cache and
// reloads the styles, so that an edited pen colour does not reach a later test.
class ApplyColoursObjects : public ::testing::Test {
 protected:
  void SetUp() override
  {
    load_builtin_styles();
    design_block = DESIGNBLOCK{};
    design().reset("TEST.DSN");
    design().add_root_sheet();
    design().add_root_sheet();
  }
  void TearDown() override
  {
    design().clear();
    device_cache().clear();
    load_builtin_styles();
  }
  // A line in a graphic holder on a sheet, following the 2D GRAPHIC style.
  GFXLINE* line_on(SHEETINST* sheet)
  {
    auto* line = new GFXLINE();
    line->style.flags = GS_FOLLOW_ALL | GS_BIND;
    sheet->data->objects.insert(new GRAPHICOBJ(line), 1);
    // Returns the first object of the sheet rather than the one just inserted, so call it once per
    // sheet.
    return static_cast<GFXLINE*>(static_cast<GRAPHICOBJ*>(sheet->data->objects.first())->primitive());
  }
  static GSTYLEDEF* graphic_style() { return global_gstyles().find("2D GRAPHIC"); }
};

TEST_F(ApplyColoursObjects, ScopeOneIsTheCurrentSheetScopeTwoEverySheet)
{
  SHEETINST* first = design().roots[0].get();
  SHEETINST* second = design().roots[1].get();
  GFXLINE* here = line_on(first);
  GFXLINE* there = line_on(second);
  design().select_sheet(first);
  ASSERT_NE(graphic_style(), nullptr);
  graphic_style()->style.pen_colour = 0x123456;
  apply_colours(1);
  EXPECT_EQ(here->style.pen_colour, 0x123456u);
  EXPECT_EQ(here->style.parent, graphic_style());
  EXPECT_NE(there->style.pen_colour, 0x123456u) << "another sheet waits for scope 2";
  apply_colours(2);
  EXPECT_EQ(there->style.pen_colour, 0x123456u);
  EXPECT_EQ(design().current(), first);
  apply_colours(0);
  // Both sheets hold 0x123456 by now; if scope 0 walked them, this line would turn 0x654321.
  graphic_style()->style.pen_colour = 0x654321;
  apply_colours(0);
  EXPECT_EQ(here->style.pen_colour, 0x123456u) << "scope 0 leaves the sheets";
}

TEST_F(ApplyColoursObjects, CachedDevicesRebindAndPinoutsStay)
{
  auto* device = new DEVICEDEF("RES");
  device->symbol = std::make_unique<SYMBOLDEF>("RES");
  auto* body = new GFXLINE();
  body->style.flags = GS_FOLLOW_ALL | GS_BIND;
  device->symbol->add(body);
  // body and pinout are read again after their inserts, so the test relies on the cache keeping
  // these very objects.
  device_cache().insert(device);
  LIBOBJ* pinout = make_library_object("[DIP8]");
  ASSERT_NE(pinout, nullptr);
  device_cache().insert(pinout);
  apply_colours(0);
  ASSERT_GT(global_gstyles().count, 0);
  EXPECT_EQ(body->style.parent, global_gstyles().at(0));
  EXPECT_EQ(device_cache().find("[DIP8]"), pinout);
}

}  // namespace
