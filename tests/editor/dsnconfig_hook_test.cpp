// The editor's configuration section under the design file: its block is
// written with a design, and reading it brings the dot shape and size to the
// configuration record the sheet objects draw with.
#include <gtest/gtest.h>

#include "design/designdoc.h"
#include "design/dsnfile.h"
#include "editor/designcfg_block.h"
#include "editor/dsnconfig_hook.h"
#include "foundation/memstream.h"
#include "graphics/builtin_styles.h"
#include "graphics/designcfg.h"

namespace {

TEST(DSNCONFIG_HOOK, TheEditorsBlockTravelsWithTheDesign)
{
  load_builtin_styles();
  install_design_config_io();
  design_block.dot_shape = DOT_DIAMOND;
  design_block.dot_size = 101600;
  DESIGNDOC doc;
  doc.reset("T.DSN");
  doc.add_root_sheet();
  MEMSTREAM out;
  ASSERT_EQ(write_design(doc, out, nullptr), 1);
  design_block = DESIGNBLOCK();
  design_config().reset();
  DESIGNDOC copy;
  MEMSTREAM in(out.buffer(), out.size());
  EXPECT_EQ(read_design(copy, in, nullptr), DESIGN_READ);
  EXPECT_EQ(design_block.dot_shape, DOT_DIAMOND);
  EXPECT_EQ(design_config().dot_shape, DOT_DIAMOND);
  EXPECT_EQ(design_config().dot_size, 101600);
  design_config_io = DESIGNCONFIG_IO{};
  design_block = DESIGNBLOCK();
  design_config().reset();
  copy.clear();
  doc.clear();
}

}  // namespace
