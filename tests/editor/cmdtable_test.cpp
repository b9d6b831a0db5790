// The command table and dispatch: which rows run, what dispatch does around
// a handler, the enabled set in the menus (later rows always grey, a lock
// greying exactly the rows that change the design), the key table and the
// prompt of every menu item.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "editor/cmdtable.h"
#include "editor/cmdtable_prompts.h"
#include "editor/dispatch.h"
#include "editor/talo_res.h"
#include "editor/undo.h"
#include "platform/base/lebytes.h"
#include "platform/res/res.h"
#include "platform/user/menu.h"
#include "tests/graphics/window_fixture.h"

namespace {

// The rows whose commands are built now; every other row is "later".
const std::set<uint32_t> BUILT = {256, 257,  1,    2,    146,  3,    4,    5,    6,    15,   12,  13,
                                  8,   9,    10,   11,   32,   36,   34,   35,   33,   18,   48,  49,
                                  160, 161,  164,  165,  166,  167,  168,  61,   98,   102,  103, 104,
                                  106, 4080, 4081, 4082, 4083, 4084, 4085, 4086, 4087, 4088, 4089};

// Table handlers are plain functions that get only the context, so count_call leaves its record in
// globals, which the Dispatch fixture resets before each test.
int calls = 0;
// -1 means that no handler has run, which keeps it apart from a modified flag of 0 or 1.
int modified_seen = -1;
// Copies the modified flag as it stands while the handler runs, so a test can tell whether
// dispatch sets it before or after the call.
void count_call(EDITCTX& ctx)
{
  calls++;
  modified_seen = ctx.modified;
}

// A mode's own table.
const CMDENTRY mode_table[] = {
    {33, count_call, CMD_MODIFIES},
    {40, count_call, UNDO_NOTHING},
    {41, count_call, UNDO_KEEP},
    {42, count_call, CMD_LATER},
    {0, nullptr, 0},
};

// undo_kind is global, so it is put back on both sides of a test. The context is new each time:
// unlocked, unmodified, and on the main table until a test sets mode_commands.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override
  {
    calls = 0;
    modified_seen = -1;
    undo_kind = UNDO_NOTHING;
  }
  void TearDown() override { undo_kind = UNDO_NOTHING; }
  EDITCTX ctx;
};

TEST(CommandTable, HoldsNinetyNineDistinctRowsAndTheEndRow)
{
  std::set<uint32_t> ids;
  for (int i = 0; i < MAIN_COMMAND_COUNT; ++i) {
    ASSERT_NE(main_commands[i].id, 0u) << i;
    ids.insert(main_commands[i].id);
  }
  // A set drops repeats, so a duplicate id would make it smaller than the row count.
  EXPECT_EQ(ids.size(), size_t(MAIN_COMMAND_COUNT));
  EXPECT_EQ(main_commands[MAIN_COMMAND_COUNT].id, 0u);
  for (uint32_t id : BUILT) EXPECT_TRUE(ids.count(id)) << id;
  for (int i = 0; i < MAIN_COMMAND_COUNT; ++i) {
    const CMDENTRY& row = main_commands[i];
    SCOPED_TRACE(row.id);
    // Checks both directions: a built row must not carry CMD_LATER, and a row missing from BUILT
    // must. Building a command therefore means changing its flag and BUILT together.
    EXPECT_EQ(!(row.flags & CMD_LATER), BUILT.count(row.id) == 1);
    // A row that is built runs something, except the two menu toggles.
    if (!(row.flags & CMD_LATER)) {
      EXPECT_EQ(row.handler == nullptr, row.id == 48 || row.id == 49);
    }
  }
}

TEST(CommandTable, ActivationRowTakesNoSnapshotAndIsNotRecorded)
{
  const CMDENTRY* row = find_command_row(main_commands, CMD_ACTIVATED);
  ASSERT_NE(row, nullptr);
  // The undo class is a field inside the flags, so it is masked out before the comparison.
  EXPECT_EQ(row->flags & CMD_UNDO_MASK, UNDO_KEEP);
  EXPECT_TRUE(row->flags & CMD_NOT_RECORDED);
}

TEST(CommandTable, FindsByTheLowTwelveBits)
{
  // 33 + 2 * 4096 is 0x2021: the low twelve bits give 0x021, which is row 33, and the bits above
  // carry the index 2 that tells variants of one command apart.
  EXPECT_EQ(find_command_row(main_commands, 33 + 2 * 4096)->id, 33u);
  EXPECT_EQ(find_command_row(main_commands, 58 + 2 * 4096)->id, 58u);
  // The end row has id 0, yet looking up 0 must not return it.
  EXPECT_EQ(find_command_row(main_commands, 0), nullptr);
  EXPECT_EQ(find_command_row(main_commands, CMD_SHEET_LIST), nullptr);
  EXPECT_EQ(find_command_row(main_commands, CMD_QUIT_LOOP), nullptr);
}

TEST_F(Dispatch, ModeTableReplacesTheMainTable)
{
  ctx.mode_commands = mode_table;
  dispatch_command(ctx, 40);
  EXPECT_EQ(calls, 1);
  // 18 (Undo) is a main-table row: not found while the mode's table is on.
  undo_kind = UNDO_SHEET;
  dispatch_command(ctx, CMD_UNDO);
  EXPECT_EQ(undo_kind, UNDO_SHEET);
  EXPECT_FALSE(command_enabled(ctx, CMD_UNDO));
  EXPECT_TRUE(command_enabled(ctx, 41));
}

TEST_F(Dispatch, ModifiedIsSetAfterTheHandlerRan)
{
  ctx.mode_commands = mode_table;
  // 0x5021 in hex, so index 5 of row 33, which carries CMD_MODIFIES. The handler must still see 0,
  // and the flag turns 1 only once it has returned.
  dispatch_command(ctx, 33 + 5 * 4096);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(modified_seen, 0);
  EXPECT_EQ(ctx.modified, 1);
  // Cleared by hand so that the next check shows row 40 leaving the flag alone.
  ctx.modified = 0;
  dispatch_command(ctx, 40);
  EXPECT_EQ(ctx.modified, 0);
}

TEST_F(Dispatch, UndoClassNothingLosesTheSnapshotAndClassZeroKeepsIt)
{
  ctx.mode_commands = mode_table;
  undo_kind = UNDO_SHEET;
  // The keeping row goes first, while there is still a snapshot to keep; row 40 then drops it.
  dispatch_command(ctx, 41);
  EXPECT_EQ(undo_kind, UNDO_SHEET);
  dispatch_command(ctx, 40);
  EXPECT_EQ(undo_kind, UNDO_NOTHING);
}

TEST_F(Dispatch, LockRefusesOnlyTheRowsThatChangeTheDesign)
{
  ctx.mode_commands = mode_table;
  ctx.locked = 1;
  // A refused command must leave no trace: its handler is not called and the design is not marked
  // modified.
  dispatch_command(ctx, 33);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ctx.modified, 0);
  dispatch_command(ctx, 40);
  EXPECT_EQ(calls, 1);
}

TEST_F(Dispatch, LaterAndUnknownCommandsDoNothing)
{
  ctx.mode_commands = mode_table;
  undo_kind = UNDO_DESIGN;
  // 42 is marked later, 43 has no row, 0 is the id of the end row and 4095 is the largest id that
  // twelve bits hold. Row 42 does have a handler, so a count of 0 shows that the flag alone stops
  // it.
  for (int32_t c : {42, 43, 0, 4095}) dispatch_command(ctx, c);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(undo_kind, UNDO_DESIGN);

  // Every later row of the main table: no snapshot lost, nothing modified.
  ctx.mode_commands = nullptr;
  for (int i = 0; i < MAIN_COMMAND_COUNT; ++i) {
    const CMDENTRY& row = main_commands[i];
    if (!(row.flags & CMD_LATER)) continue;
    EXPECT_FALSE(command_enabled(ctx, int32_t(row.id))) << row.id;
    dispatch_command(ctx, int32_t(row.id));
    EXPECT_EQ(undo_kind, UNDO_DESIGN) << row.id;
    EXPECT_EQ(ctx.modified, 0) << row.id;
  }
}

TEST_F(Dispatch, EnabledListFollowsTheTableAndTheLock)
{
  // One place more than the maximum, for the 0 that ends the list and is not part of the returned
  // count.
  uint16_t list[MAX_ENABLED_COMMANDS + 1];
  const int n = collect_enabled_commands(ctx, list);
  // All built rows count as enabled while unlocked, including 48 and 49, which have no handler.
  EXPECT_EQ(n, int(BUILT.size()));
  EXPECT_EQ(list[n], 0);
  // In table order.
  EXPECT_EQ(list[0], 256);
  EXPECT_EQ(list[2], 1);

  ctx.locked = 1;
  const int m = collect_enabled_commands(ctx, list);
  // Takes only the first m entries, since the buffer may still hold ids of the longer, unlocked
  // list after them.
  std::set<uint16_t> locked(list, list + m);
  for (uint32_t id : BUILT) {
    // The row is used without a null check, which holds as long as each id in BUILT is in the main
    // table.
    const bool modifies = find_command_row(main_commands, int32_t(id))->flags & CMD_MODIFIES;
    EXPECT_EQ(locked.count(uint16_t(id)) == 1, !modifies) << id;
  }
  EXPECT_TRUE(locked.count(CMD_REALTIME_SNAP));
  EXPECT_TRUE(locked.count(CMD_AUTO_ROUTER));
}

// The program's menu on a frame window.
class ProgramMenu : public WINDOW_TEST {
 protected:
  void SetUp() override
  {
    WINDOW_TEST::SetUp();
    // The menu is loaded from these resources, so they must be registered before LoadMenu.
    register_editor_resources();
    bar = LoadMenu(appln_data.instance, "APPMENU");
    ASSERT_TRUE(IsMenu(bar));
    ASSERT_TRUE(SetMenu(frame.hwnd, bar));
  }

  // Every plain item: its id and greyed state.
  std::vector<std::pair<UINT, bool>> items() const
  {
    std::vector<std::pair<UINT, bool>> out;
    walk(bar, out);
    return out;
  }
  // Goes depth first and lists only plain items, skipping separators and replacing a pop-up by its
  // contents. The order is that of the menu, so two lists taken at different times can be compared
  // index by index.
  static void walk(HMENU menu, std::vector<std::pair<UINT, bool>>& out)
  {
    for (int pos = 0; pos < GetMenuItemCount(menu); ++pos) {
      if (HMENU sub = GetSubMenu(menu, pos)) {
        walk(sub, out);
        continue;
      }
      const UINT state = GetMenuState(menu, UINT(pos), MF_BYPOSITION);
      if (state & MF_SEPARATOR) continue;
      out.emplace_back(GetMenuItemID(menu, pos), (state & MF_GRAYED) != 0);
    }
  }

  HMENU bar = nullptr;
  EDITCTX ctx;
};

TEST_F(ProgramMenu, EveryItemIsACommandOfTheTableOrOfGraphMode)
{
  std::set<UINT> seen;
  for (auto [id, grey] : items()) {
    // Variants of a command fall together here: 4257 is 161 + 4096 and is noted as 161.
    seen.insert(id & 0xFFF);
    if (id == 0 || id == CMD_RESTORE_GRAPH) continue;
    EXPECT_NE(find_command_row(main_commands, int32_t(id)), nullptr) << id;
  }
  // Nine pop-ups as the bar shows them.
  EXPECT_EQ(GetMenuItemCount(bar), 9);
  for (UINT id : {1u, 15u, 33u, 35u, 48u, 58u, 120u, 168u}) EXPECT_TRUE(seen.count(id)) << id;
}

TEST_F(ProgramMenu, LaterItemsStayGreyAndTheOthersAreEnabled)
{
  update_enabled_commands(ctx);
  int later = 0;
  for (auto [id, grey] : items()) {
    const CMDENTRY* row = find_command_row(main_commands, int32_t(id));
    // An id without a row in the main table counts as not running, so its item must be grey as
    // well.
    const bool runs = row && !(row->flags & CMD_LATER);
    EXPECT_EQ(grey, !runs) << id;
    later += grey;
  }
  // Guards against a menu walk that finds few items and would let the loop pass with little
  // checked.
  EXPECT_GT(later, 40);
}

TEST_F(ProgramMenu, LockGreysExactlyTheRowsThatChangeTheDesign)
{
  update_enabled_commands(ctx);
  const auto before = items();
  ctx.locked = 1;
  update_enabled_commands(ctx);
  const auto after = items();
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    const UINT id = before[i].first;
    const CMDENTRY* row = find_command_row(main_commands, int32_t(id));
    // Only items that the lock itself greyed count; those of later commands were grey before.
    const bool newly_grey = after[i].second && !before[i].second;
    EXPECT_EQ(newly_grey, row && !before[i].second && (row->flags & CMD_MODIFIES)) << id;
    if (!after[i].second) {
      EXPECT_FALSE(row->flags & CMD_MODIFIES) << id;
    }
  }
  // Positions count from 0, so this is the fourth pop-up of the bar.
  HMENU tools = GetSubMenu(bar, 3);
  EXPECT_FALSE(GetMenuState(tools, CMD_REALTIME_SNAP, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(tools, CMD_AUTO_ROUTER, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(bar, CMD_IMPORT_SECTION, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(bar, CMD_UNDO, MF_BYCOMMAND) & MF_GRAYED);
  // Unlocked again, they come back.
  ctx.locked = 0;
  update_enabled_commands(ctx);
  // Compares ids and grey states of the whole menu, so unlocking must restore each item and not
  // only the ones the lock touched.
  EXPECT_EQ(items(), before);
}

// The frame's lookup: the exact index first, then any index.
const PROMPTENTRY* prompt_of(WORD id, WORD sub)
{
  // The whole table is searched for the exact index before the any-index entry is tried, so a
  // specific prompt wins wherever it stands in the table.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < command_prompt_count; ++i)
      if (command_prompts[i].id == id && command_prompts[i].sub_id == (pass ? PROMPT_ANY_SUB : sub))
        return &command_prompts[i];
  return nullptr;
}

TEST_F(ProgramMenu, EveryMenuItemAndCommandHasAPrompt)
{
  for (auto [id, grey] : items()) {
    if (id == 0) continue;
    // Splits the id as the lookup expects: 4257 becomes command 161 and index 1.
    const PROMPTENTRY* e = prompt_of(WORD(id & 0xFFF), WORD(id >> 12));
    ASSERT_NE(e, nullptr) << id;
    EXPECT_NE(e->prompt, nullptr) << id;
  }
  // Rows that nothing shows have none: the activation, the do-nothing row,
  // the orientation button (its buttons are 258 and 259).
  for (int i = 0; i < MAIN_COMMAND_COUNT; ++i) {
    const WORD id = WORD(main_commands[i].id);
    if (id == CMD_ACTIVATED || id == 61 || id == CMD_ORIENTATION) continue;
    EXPECT_NE(prompt_of(id, 0), nullptr) << id;
  }
  EXPECT_STREQ(prompt_of(CMD_ZOOM, 3)->prompt, "Select current zoom level.");
  // Compares pointers, not text, because PROMPT_FROM_FRAME serves as a marker.
  EXPECT_EQ(prompt_of(CMD_RECENT_FILE, 2)->prompt, PROMPT_FROM_FRAME);
  EXPECT_STREQ(prompt_of(161, 1)->prompt, "Set graph and graph trace colours.");
  EXPECT_STREQ(prompt_of(257, 21)->tooltip, "Voltage Probe");
  EXPECT_EQ(prompt_of(257, 21)->value, 15u);
}

TEST_F(ProgramMenu, KeyTableHoldsTheThirtyNineBindings)
{
  // Each pair is a key word and a command word. The command may carry an index: 0x1023 is command
  // 35 with index 1.
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {
      {0x0041, 50},     {0x0045, 16},     {0x0047, 36},     {0x004C, 2},      {0x0050, 17},     {0x0051, 15},
      {0x0052, 32},     {0x0053, 3},      {0x0054, 51},     {0x0055, 18},     {0x0057, 49},     {0x0058, 34},
      {0x2041, 81},     {0x2042, 27},     {0x2044, 0xFF8},  {0x2045, 80},     {0x2046, 28},     {0x2053, 48},
      {0x2056, 83},     {0x2058, 70},     {0x205A, 69},     {0x4041, 62},     {0x0070, 112},    {0x0071, 0x1023},
      {0x0072, 0x2023}, {0x0073, 0x3023}, {0x0074, 33},     {0x0075, 0x1021}, {0x0076, 0x2021}, {0x0077, 0x3021},
      {0x0078, 0x4021}, {0x0079, 0x5021}, {0x007A, 0x6021}, {0x007B, 0x7021}, {0x002E, 263},    {0x001B, 84},
      {0x002D, 84},     {0x0020, 82},     {0x2020, 82}};
  HRSRC found = FindResource(appln_data.instance, "APPLNKEYS", MAKEINTRESOURCE(10));
  ASSERT_NE(found, nullptr);
  const DWORD size = SizeofResource(appln_data.instance, found);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(appln_data.instance, found)));
  // An entry is two little-endian 16-bit words, four bytes, so 39 bindings take 156 bytes.
  ASSERT_EQ(size, 39u * 4);
  std::vector<std::pair<uint16_t, uint16_t>> keys;
  for (DWORD i = 0; i < size; i += 4) keys.emplace_back(get_le16(bytes + i), get_le16(bytes + i + 2));
  // Sorts copies, so the order in the resource does not matter, while a binding that occurs twice
  // would still show up as a difference.
  auto sorted = [](auto v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(keys), sorted(expected));

  // A key of a later command reaches a row that does nothing.
  update_enabled_commands(ctx);
  for (auto [key, command] : keys) {
    const CMDENTRY* row = find_command_row(main_commands, command);
    // The one bound command with no row in the main table, so its key finds nothing here.
    if (command == CMD_RESTORE_GRAPH) {
      EXPECT_EQ(row, nullptr);
      continue;
    }
    ASSERT_NE(row, nullptr) << key;
    EXPECT_EQ(command_enabled(ctx, command), !(row->flags & CMD_LATER)) << key;
  }
}

}  // namespace
