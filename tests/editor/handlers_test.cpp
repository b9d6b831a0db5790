// The dialog-handler tables: found in any case, unknown names answer null,
// and every table is in the order its binary search needs.
#include <gtest/gtest.h>

#include "editor/handlers.h"
#include "editor/handlers_forms.h"
#include "editor/prefs_commands.h"
#include "graphics/styledlg.h"
#include "winframe/tabform.h"

namespace {

TEST(Handlers, NamesAreFoundInAnyCase)
{
  for (const char* name : {"cfg_bom", "CFG_BOM", "Cfg_Bom"})
    EXPECT_EQ(find_editor_dialog_handler(name), bom_scripts_form) << name;
  // Misses chosen around the search: an empty name, one letter short, one too many, and names
  // before and after the real ones.
  for (const char* name : {"", "cfg_bo", "cfg_bomx", "zzz", "a", "cfg_ecf"})
    EXPECT_EQ(find_editor_dialog_handler(name), nullptr) << name;
  EXPECT_EQ(find_editor_dialog_handler("TALO_TTL"), title_form);
  EXPECT_EQ(find_editor_dialog_handler("talo_iif"), system_info_form);
  EXPECT_EQ(find_editor_dialog_handler("Block_Edit"), block_edit_form);
  EXPECT_EQ(find_editor_dialog_handler(nullptr), nullptr);
  // The dialog and tab page tables are separate, so a name in one need not be in the other.
  EXPECT_EQ(find_tab_page_handler("cfg_bom"), nullptr);
  EXPECT_EQ(find_editor_dialog_handler("SM_EDIT_GSP"), edit_gstyle_handler);
  EXPECT_EQ(find_tab_page_handler("sm_edit_gsa"), edit_gstyle_handler);
  EXPECT_EQ(find_tab_page_handler("Sm_Edit_Ngs"), edit_global_gstyles_handler);
  EXPECT_EQ(find_tab_page_handler("SM_EDIT_TS"), edit_tstyle_page_handler);
  EXPECT_EQ(find_editor_dialog_handler("sm_edit_nts"), edit_global_tstyles_handler);
}

TEST(Handlers, TablesAreSortedUnderTheSearchCompare)
{
  for (auto rows_of : {dialog_handler_rows, tab_page_handler_rows}) {
    std::size_t n = 0;
    const DLGHANDLER* rows = rows_of(&n);
    // Strictly less, so duplicate names fail as well as misplaced ones.
    for (std::size_t i = 1; i < n; i++)
      EXPECT_LT(dialog_name_compare(rows[i - 1].name, rows[i].name), 0) << rows[i].name;
    // Looking up every row by its own name also covers the first and last rows, where a wrong
    // search bound would show.
    for (std::size_t i = 0; i < n; i++) EXPECT_EQ(find_handler_in(rows, n, rows[i].name), rows[i].handler);
  }
}

// Folding must go to small letters: '_' (0x5F) comes before 'z' (0x7A) but after 'Z' (0x5A), so
// folding to capitals would reverse the order the tables are sorted in.
TEST(Handlers, CompareIgnoresAsciiCaseOnly)
{
  EXPECT_EQ(dialog_name_compare("TALO_TTL", "talo_ttl"), 0);
  // '_' sits between the capitals and the small letters: folding decides the order.
  EXPECT_LT(dialog_name_compare("SM_EDIT_TS", "smz"), 0);
  EXPECT_GT(dialog_name_compare("talo_iif", "sm_edit_ts"), 0);
  EXPECT_LT(dialog_name_compare("cfg", "cfg_bom"), 0);
  // These two bytes differ by 0x20, just like an ASCII capital and its small letter, so a fold
  // without a range check would make them equal.
  EXPECT_NE(dialog_name_compare("\xC4", "\xE4"), 0) << "no case outside ASCII";
}

}  // namespace

namespace {

TEST(Handlers, InstalledIntoTheFormBuilderAndTabbedForms)
{
  // The lookups below go through the form builder's and tabbed forms' own functions, which reach
  // the editor's tables only after this call.
  install_dialog_handlers();
  EXPECT_EQ(find_dialog_handler("CFG_BOM"), bom_scripts_form);
  EXPECT_EQ(find_tab_page("sm_edit_gsp"), edit_gstyle_handler);
  EXPECT_EQ(find_tab_page("cfg_bom"), nullptr);
  EXPECT_EQ(create_app_control(nullptr, 0x89, nullptr, ""), nullptr);
}

}  // namespace
