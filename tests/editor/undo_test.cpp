// Undo: a sheet snapshot restores the objects and wires byte for byte, once;
// classes that lose or keep the snapshot; refusals in the prompt area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/designdoc.h"
#include "design/libcache.h"
#include "design/dsnfile.h"
#include "design/graphicobj.h"
#include "design/scktobj.h"
#include "design/scriptobj.h"
#include "design/termobj.h"
#include "design/sheetstyles.h"
#include "editor/cmdtable.h"
#include "editor/dispatch.h"
#include "editor/messages.h"
#include "editor/undo.h"
#include "editor/view.h"
#include "foundation/memstream.h"
#include "graphics/builtin_styles.h"
#include "graphics/gfxshapes.h"
#include "tests/design/sheet_fixture.h"
#include "tests/design/symbol_fixture.h"

namespace {

constexpr int32_t INCH = 2540000;

std::vector<std::string> messages;
// The sink is a plain function with nowhere to keep state, so the messages go to a global. The
// kind letter is put in front, which makes an "E" message read "ENothing to undo!".
void catch_message(char kind, const char* text) { messages.push_back(std::string(1, kind) + text); }

// Does nothing on purpose: dispatch_command takes the snapshot before the handler runs, and the
// tests then change the sheet themselves.
void edit_sheet(EDITCTX&) {}

// The third field tells dispatch_command what to do about undo. 40 snapshots the sheet and 43 the
// whole design, 41 drops a waiting snapshot and 42 leaves it alone. The row with a null handler
// ends the table.
const CMDENTRY sheet_commands[] = {
    {18, undo_command, CMD_MODIFIES}, {40, edit_sheet, CMD_MODIFIES | UNDO_SHEET},  {41, edit_sheet, UNDO_NOTHING},
    {42, edit_sheet, UNDO_KEEP},      {43, edit_sheet, CMD_MODIFIES | UNDO_DESIGN}, {0, nullptr, 0},
};

// The snapshot kind and the message sink are globals, so they are set before a test and put back
// after it. The context points at the fixture's own sheet, not at one of the global design.
class Undo : public ::testing::Test {
 protected:
  void SetUp() override
  {
    messages.clear();
    editor_message_sink = catch_message;
    undo_kind = UNDO_NOTHING;
    ctx.objects = &sheet.objects;
    ctx.wires = &sheet.wires;
    ctx.mode_commands = sheet_commands;
    ctx.command = CMD_UNDO;
    // Two dots joined by a wire, a box and a script.
    DOTOBJ* a = sheet.dot({0, 0});
    DOTOBJ* b = sheet.dot({INCH, INCH / 2});
    ASSERT_TRUE(a && b);
    // The route's first and last points are the positions of the two dots; the middle one makes a
    // corner.
    ASSERT_TRUE(sheet.wire(a, {0, 0}, b, {INCH, INCH / 2}, pts({{0, 0}, {INCH, 0}, {INCH, INCH / 2}})));
    auto* box = new GRAPHICOBJ(new GFXBOX(IBOX::raw(2 * INCH, 0, 3 * INCH, INCH), global_gstyle_entry(10)));
    ASSERT_EQ(box->place(), 1);
    auto* script = new SCRIPTOBJ({-INCH, INCH}, "*DEFINE\nX=1");
    ASSERT_EQ(script->place(), 1);
    sheet.settle();
  }
  void TearDown() override
  {
    editor_message_sink = standard_editor_message;
    undo_kind = UNDO_NOTHING;
  }
  std::string sheet_bytes()
  {
    MEMSTREAM out;
    write_objects(sheet.objects, out, 0);
    // The size is passed because the saved bytes may contain NULs. Only the object list is written
    // here, so the first test counts the wires separately.
    return std::string(reinterpret_cast<const char*>(out.buffer()), size_t(out.size()));
  }

  SHEET sheet;
  EDITCTX ctx;
};

TEST_F(Undo, SheetSnapshotComesBackByteForByteOnce)
{
  const std::string before = sheet_bytes();
  const int objects = sheet.objects.count(), wires = sheet.wires.count();
  dispatch_command(ctx, 40);
  EXPECT_EQ(undo_kind, UNDO_SHEET);
  // The command changes the sheet: one object gone, another added.
  sheet.objects.remove(sheet.objects.last(), 1);
  ASSERT_NE(sheet.dot({-2 * INCH, -INCH}), nullptr);
  // If the bytes were still equal, the comparison after the undo would pass without anything being
  // restored.
  ASSERT_NE(sheet_bytes(), before);

  dispatch_command(ctx, CMD_UNDO);
  EXPECT_EQ(sheet_bytes(), before);
  EXPECT_EQ(sheet.objects.count(), objects);
  EXPECT_EQ(sheet.wires.count(), wires);
  EXPECT_EQ(undo_kind, UNDO_NOTHING);
  EXPECT_TRUE(messages.empty());

  // The first undo used up the snapshot, so a second one reports an error and must leave the
  // restored sheet alone.
  dispatch_command(ctx, CMD_UNDO);
  EXPECT_EQ(messages, std::vector<std::string>{"ENothing to undo!"});
  EXPECT_EQ(sheet_bytes(), before);
}

TEST_F(Undo, ARemovedSubcircuitComesBackHoldingItsPorts)
{
  auto* sub = new SCKTOBJ(IBOX::raw(4 * INCH, 0, 5 * INCH, INCH));
  ASSERT_EQ(sub->place(), 1);
  sheet.settle();
  SYMBOLDEF* symbol =
      test_node_symbol("$SCPTEST", SEGMENT{IPOINT{0, -INCH / 100}, IPOINT{INCH / 50, INCH / 100}}, IPOINT{0, 0}, false);
  // The port sits at x = 4 inches, on the left edge of the subcircuit's box, and placing it there
  // links the two. The subcircuit must therefore be placed first.
  auto* port = new TERMOBJ(PLACEMENT{IPOINT{4 * INCH, INCH / 2}, 0, 0}, symbol, TERM_MODULE_PORT);
  ASSERT_EQ(port->place(), 1);
  ASSERT_EQ(port->subcircuit, sub);
  dispatch_command(ctx, 40);
  // Removing the subcircuit takes its port along, so the undo has to bring back both and join them
  // again.
  sub->remove(1);
  ASSERT_FALSE(port->is_live());

  dispatch_command(ctx, CMD_UNDO);
  SCKTOBJ* back = nullptr;
  TERMOBJ* back_port = nullptr;
  // The restored pair is looked up by type, since the old pointers need not name the objects that
  // came back. The sheet holds one of each.
  for (SCHOBJ* o = sheet.objects.first(); o; o = OBJLIST::next(o)) {
    if (auto* k = dynamic_cast<SCKTOBJ*>(o)) back = k;
    if (auto* t = dynamic_cast<TERMOBJ*>(o)) back_port = t;
  }
  ASSERT_TRUE(back && back_port);
  EXPECT_EQ(back_port->subcircuit, back);
  EXPECT_EQ(back->ports(), std::vector<TERMOBJ*>{back_port});
  // The symbol cache outlives the test, so it is emptied for the tests that follow.
  memory_symbol_cache().clear();
}

TEST_F(Undo, ClassZeroKeepsTheSnapshotAndClassNothingLosesIt)
{
  const std::string before = sheet_bytes();
  dispatch_command(ctx, 40);
  sheet.objects.remove(sheet.objects.first(), 1);
  dispatch_command(ctx, 42);  // a zoom, say
  dispatch_command(ctx, CMD_UNDO);
  EXPECT_EQ(sheet_bytes(), before);

  dispatch_command(ctx, 40);
  dispatch_command(ctx, 41);
  const std::string after = sheet_bytes();
  dispatch_command(ctx, CMD_UNDO);
  // The list is not emptied between the two halves, so a single entry also shows that the first
  // undo raised no message.
  EXPECT_EQ(messages, std::vector<std::string>{"ENothing to undo!"});
  EXPECT_EQ(sheet_bytes(), after);
}

TEST_F(Undo, NothingToUndoAtTheStart)
{
  undo_command(ctx);
  EXPECT_EQ(messages, std::vector<std::string>{"ENothing to undo!"});
}

std::string design_bytes()
{
  MEMSTREAM out;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(save_to_stream(design(), out), 1);
  return std::string(reinterpret_cast<const char*>(out.buffer()), size_t(out.size()));
}

// This test works on the global design instead of the fixture's sheet, so it does its own set-up
// and must itself put back the sink, the undo kind and the clock.
TEST(UndoDesign, WholeDesignSnapshotBringsBackSheetsAndObjects)
{
  // Snapshots carry the save time: a fixed clock keeps a second's tick out of the comparison.
  auto saved_clock = DESIGNDOC::clock;
  DESIGNDOC::clock = [] { return uint32_t(86400 * 365); };
  messages.clear();
  editor_message_sink = catch_message;
  undo_kind = UNDO_NOTHING;
  load_builtin_styles();
  design().reset("UNDO.DSN");
  design().add_root_sheet();
  EDITCTX ctx;
  ctx.mode_commands = sheet_commands;
  // Points ctx.objects at the design's current sheet, so it has to follow add_root_sheet and come
  // before the insert.
  sheet_changed(ctx);
  ASSERT_NE(ctx.objects, nullptr);
  auto* box = new GRAPHICOBJ(new GFXBOX(IBOX::raw(0, 0, INCH, INCH), global_gstyle_entry(10)));
  ctx.objects->insert(box, 1);
  const std::string before = design_bytes();
  const int sheets = design().count_sheets();

  dispatch_command(ctx, 43);
  EXPECT_EQ(undo_kind, UNDO_DESIGN);
  design().add_root_sheet();
  sheet_changed(ctx);
  ctx.objects->insert(new GRAPHICOBJ(new GFXBOX(IBOX::raw(0, 0, INCH, INCH), global_gstyle_entry(10))), 1);
  ASSERT_NE(design_bytes(), before);

  ctx.command = CMD_UNDO;
  dispatch_command(ctx, CMD_UNDO);
  EXPECT_EQ(design().count_sheets(), sheets);
  EXPECT_EQ(design_bytes(), before);
  // The editor shows the restored design's current sheet.
  ASSERT_NE(design().current_data(), nullptr);
  // The undo must also repoint the context, or the editor would go on using a list from the design
  // that was replaced.
  EXPECT_EQ(ctx.objects, &design().current_data()->objects);
  EXPECT_EQ(ctx.objects->count(), 1);
  EXPECT_TRUE(messages.empty());
  design().clear();
  editor_message_sink = standard_editor_message;
  undo_kind = UNDO_NOTHING;
  DESIGNDOC::clock = saved_clock;
}

}  // namespace
