// apply_colours: the paper through the view's nearest colour, the derived
// colours reaching the drawing, and the sheet walk ending where it began.
#include <gtest/gtest.h>

#include "design/designdoc.h"
#include "design/libcache.h"
#include "editor/apply_colours.h"
#include "editor/designcfg_block.h"
#include "editor/editor_view.h"
#include "graphics/builtin_styles.h"
#include "graphics/designcfg.h"
#include "graphics/gdidvc.h"
#include "graphics/gfxshapes.h"
#include "graphics/gfxsymbol.h"
#include "graphics/stylelist.h"

namespace {

// A screen that shows only the even values of each channel.
class EVEN_VIEW : public EDITOR_VIEW {
 public:
  int32_t nearest_colour(int32_t colour) override
  {
    asked++;
    return colour & 0xFEFEFE;
  }
  int asked = 0;
};

class ApplyColours : public ::testing::Test {
 protected:
  void SetUp() override
  {
    load_builtin_styles();
    set_editor_view(&view);
    design_block = DESIGNBLOCK{};
    design().reset("TEST.DSN");
  }
  void TearDown() override
  {
    set_editor_view(nullptr);
    design_block = DESIGNBLOCK{};
    design().clear();
    symbol_library_cache().clear();
  }
  EVEN_VIEW view;
};

TEST_F(ApplyColours, PaperIsTheNearestShownColour)
{
  design_block.paper = 0x818181;  // average 129, shown as 128
  apply_colours(0);
  EXPECT_EQ(view.asked, 1);
  EXPECT_EQ(design_block.paper, 0x808080);
  EXPECT_EQ(paper_colour, 0x808080);
  EXPECT_EQ(design_config().pass_colours[1], 0x01808080);
  EXPECT_EQ(design_config().pass_colours[3], 0x01000000);
  EXPECT_EQ(design_block.graph_colours[GRAPH_BACKGROUND][1], 0x808080);
}

TEST_F(ApplyColours, EveryScopeEndsOnTheCurrentSheet)
{
  design().add_root_sheet();
  design().add_root_sheet();
  design().add_root_sheet();
  SHEETINST* second = design().roots[1].get();
  for (int scope : {0, 1, 2}) {
    SCOPED_TRACE(scope);
    design().select_sheet(second);
    apply_colours(scope);
    EXPECT_EQ(design().current(), second);
  }
}

// Library symbols bind to the first global style; '$' symbols (markers and
// the like) to none.
TEST_F(ApplyColours, CachedSymbolsRebind)
{
  for (const char* name : {"RES", "$MKRNODE"}) {
    auto* symbol = new SYMBOLDEF(name);
    auto* line = new GFXLINE();
    line->style.flags |= GS_BIND;
    symbol->add(line);
    symbol_library_cache().insert(symbol);
  }
  apply_colours(0);
  auto member_parent = [](const char* name) {
    auto* symbol = dynamic_cast<SYMBOLDEF*>(symbol_library_cache().find(name, nullptr, false));
    return symbol ? symbol->member(0)->style.parent : reinterpret_cast<GSTYLEDEF*>(1);
  };
  ASSERT_GT(global_gstyles().count, 0);
  EXPECT_EQ(member_parent("RES"), global_gstyles().at(0));
  EXPECT_EQ(member_parent("$MKRNODE"), nullptr);
}

}  // namespace
