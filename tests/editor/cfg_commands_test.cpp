// Junction dots and graphics-text defaults by queued input: OK writes the
// block and the drawing defaults and redraws, Cancel leaves both.
#include "editor/cfg_commands.h"
#include "editor/designcfg_block.h"
#include "editor/lefields.h"
#include "graphics/designcfg.h"
#include "tests/editor/prefs_fixture.h"

namespace {

class CFG_COMMANDS : public PREFS_FORMS_TEST {
 protected:
  void SetUp() override
  {
    PREFS_FORMS_TEST::SetUp();
    design_block = DESIGNBLOCK{};
  }
  void TearDown() override
  {
    design_block = DESIGNBLOCK{};
    derive_design_colours(design_block, design_config());
    PREFS_FORMS_TEST::TearDown();
  }
  EDITCTX ctx;
};

TEST_F(CFG_COMMANDS, JunctionDotsWriteOnOk)
{
  type("30th");
  key(VK_ESCAPE);
  junction_dots_command(ctx);
  EXPECT_EQ(design_block.dot_size, 50800);
  EXPECT_TRUE(view.calls.empty());

  // The size, then Round becomes Diamond.
  type("30th");
  key(VK_TAB);
  key(VK_DOWN);
  key(VK_RETURN);
  junction_dots_command(ctx);
  EXPECT_EQ(design_block.dot_size, 30 * THOU);
  EXPECT_EQ(design_block.dot_shape, 2);
  EXPECT_EQ(design_config().dot_size, 30 * THOU);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"redraw_all"}));
}

TEST_F(CFG_COMMANDS, JunctionDotsRefuseASizeOverAnInch)
{
  type("2in");
  key(VK_RETURN);
  key(VK_ESCAPE);
  junction_dots_command(ctx);
  EXPECT_EQ(design_block.dot_size, 50800);
}

TEST_F(CFG_COMMANDS, GraphicsTextJustificationAndEffects)
{
  // Horizontal Left becomes Centre; Bold ticked by its mnemonic.
  key(VK_TAB);
  key(VK_DOWN);
  alt_key('D');
  key(VK_RETURN);
  graphics_text_command(ctx);
  EXPECT_EQ(design_block.text_justification, 0x1006);
  EXPECT_EQ(design_block.text_effects, 2u);
  EXPECT_STREQ(design_block.text_face, "Default Font");
  EXPECT_EQ(design_config().text.justification, 0x1006);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"redraw_all"}));
}

TEST_F(CFG_COMMANDS, DesignDefaultsWriteOnOkAndRedrawEverySheet)
{
  key(VK_ESCAPE);
  design_defaults_command(ctx);
  EXPECT_EQ(design_block.show_hidden, 1);
  EXPECT_TRUE(view.calls.empty());
  // From the face to "Show hidden objects?", untick it, accept.
  key(VK_TAB);
  key(VK_SPACE);
  key(VK_RETURN);
  design_defaults_command(ctx);
  EXPECT_EQ(design_block.show_hidden, 0);
  EXPECT_EQ(design_config().show_hidden, 0);
  EXPECT_STREQ(design_block.default_face, "Arial");
  EXPECT_EQ(view.calls, (std::vector<std::string>{"redraw_all"}));
}

TEST_F(CFG_COMMANDS, GraphColoursRederiveOnOk)
{
  design_block.paper = 0x101010;
  // The focus starts on a colour button: OK by its mnemonic.
  alt_key('O');
  graph_colours_command(ctx);
  EXPECT_EQ(design_block.graph_colours[GRAPH_BACKGROUND][1], 0x101010);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"redraw_all"}));
}

TEST_F(CFG_COMMANDS, FontsLeadWithTheVectorFont)
{
  const std::vector<std::string> faces = enum_fonts();
  ASSERT_FALSE(faces.empty());
  EXPECT_EQ(faces[0], "Vector Font");
  for (size_t i = 2; i < faces.size(); i++) EXPECT_LT(faces[i - 1], faces[i]);
}

}  // namespace
