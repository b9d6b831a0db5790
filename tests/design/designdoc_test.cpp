// The design hierarchy: roots and child instances sharing one circuit with
// their own references, the sheet walk, replacing a child when its circuit
// is renamed, a circuit that would contain itself, tidy, the Goto Sheet tree
// and the title-block fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "design/designdoc.h"
#include "design/scktobj.h"
#include "graphics/gfxobj.h"
#include "tests/design/sheet_fixture.h"

namespace {

constexpr int32_t U = 2540;

std::vector<std::string> messages;

struct DESIGNDOC_TEST : ::testing::Test {
  void SetUp() override
  {
    load_builtin_styles();
    messages.clear();
    saved_hook = gfx_message_hook;
    gfx_message_hook = [](char, const char* text) { messages.push_back(text); };
    saved_clock = DESIGNDOC::clock;
    DESIGNDOC::clock = [] { return uint32_t(86400 * 365); };
    doc = std::make_unique<DESIGNDOC>();
  }
  void TearDown() override
  {
    doc.reset();
    DESIGNDOC::clock = saved_clock;
    gfx_message_hook = saved_hook;
  }
  // A sub-circuit naming a circuit, on the current sheet.
  SCKTOBJ* subcircuit(const char* circuit, int32_t x = 0)
  {
    auto* s = new SCKTOBJ(IBOX(x, 0, x + 1000 * U, 600 * U));
    s->circuit_label.set_text(circuit);
    EXPECT_EQ(s->place(), 1);
    return s;
  }
  std::vector<std::string> walk()
  {
    std::vector<std::string> names;
    for (SHEETINST* s = doc->first_sheet(true); s; s = doc->next_sheet()) names.push_back(s->hier_path(true));
    return names;
  }
  std::unique_ptr<DESIGNDOC> doc;
  GFX_MESSAGE_HOOK saved_hook = nullptr;
  uint32_t (*saved_clock)() = nullptr;
};

TEST_F(DESIGNDOC_TEST, TwoRootsShareAChildCircuitWithTheirOwnReferences)
{
  doc->add_root_sheet();
  SCKTOBJ* first = subcircuit("AMP");
  doc->add_root_sheet();
  subcircuit("AMP");
  EXPECT_EQ(walk(), (std::vector<std::string>{"ROOT10", "ROOT20", "ROOT10_SUBSHEET01", "ROOT20_SUBSHEET01"}));
  std::vector<SHEETINST*> sheets;
  for (SHEETINST* s = doc->first_sheet(false); s; s = doc->next_sheet()) sheets.push_back(s);
  ASSERT_EQ(sheets.size(), 4u);
  EXPECT_STREQ(sheets[0]->name, "ROOT10");
  EXPECT_STREQ(sheets[1]->name, "ROOT20");
  EXPECT_EQ(sheets[2]->parent, sheets[0]);
  EXPECT_EQ(sheets[3]->parent, sheets[1]);
  EXPECT_EQ(sheets[2]->data, sheets[3]->data);
  EXPECT_STREQ(sheets[2]->data->name, "AMP");

  // A sub-circuit on the shared circuit: each instance keeps its own ID text.
  doc->select_sheet(sheets[2]);
  SCKTOBJ* inner = subcircuit("LEAF");
  inner->id_label.set_text("X1");
  doc->select_sheet(sheets[3]);
  ASSERT_EQ(design_state.objects, &sheets[3]->data->objects);
  inner->id_label.set_text("X2");
  doc->select_sheet(sheets[2]);
  EXPECT_STREQ(inner->id_label.text, "X1");
  doc->select_sheet(sheets[3]);
  EXPECT_STREQ(inner->id_label.text, "X2");
  EXPECT_EQ(doc->count_sheets(), 6);
  doc->select_sheet(sheets[0]);
  EXPECT_EQ(first->child, sheets[2]);
}

TEST_F(DESIGNDOC_TEST, RenamingTheCircuitReplacesTheChild)
{
  doc->add_root_sheet();
  SCKTOBJ* s = subcircuit("A");
  // The tables follow the sheet when it is left or brought up to date.
  EXPECT_EQ(doc->count_sheets(), 1);
  doc->current()->sync_tables(false);
  EXPECT_EQ(doc->count_sheets(), 2);
  SHEETINST* old_child = s->child;
  ASSERT_NE(old_child, nullptr);
  s->circuit_label.set_text("B");
  doc->current()->sync_tables(false);
  ASSERT_NE(s->child, nullptr);
  EXPECT_STREQ(s->child->data->name, "B");
  EXPECT_EQ(doc->current()->children.size(), 1u);
}

TEST_F(DESIGNDOC_TEST, AChildThatLeavingItsParentDropsOrReplacesIsNeverSelectedDangling)
{
  struct ROW {
    const char* change;
    bool kept_parent;  // the parent stays current, else the new child is
  } rows[] = {{"sub-circuit deleted", true}, {"circuit renamed", false}};
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.change);
    doc = std::make_unique<DESIGNDOC>();
    doc->add_root_sheet();
    SHEETINST* root = doc->current();
    SCKTOBJ* s = subcircuit("A");
    root->sync_tables(false);
    SHEETINST* child = s->child;
    ASSERT_NE(child, nullptr);
    // Changed since the tables were last brought up to date (a stale Goto Sheet list).
    if (row.kept_parent)
      delete s;
    else
      s->circuit_label.set_text("B");
    doc->select_sheet(child);
    ASSERT_NE(doc->current(), nullptr);
    if (row.kept_parent) {
      EXPECT_EQ(doc->current(), root);
      EXPECT_TRUE(root->children.empty());
    } else {
      ASSERT_EQ(root->children.size(), 1u);
      EXPECT_EQ(doc->current(), root->children[0]->child.get());
      EXPECT_STREQ(doc->current_data()->name, "B");
    }
  }
}

TEST_F(DESIGNDOC_TEST, ACircuitThatWouldContainItselfGetsNoChild)
{
  doc->add_root_sheet();
  subcircuit("LOOP");
  doc->current()->sync_tables(false);
  doc->select_sheet(doc->roots[0]->children.at(0)->child.get());
  doc->current()->sync_tables(false);
  SCKTOBJ* again = subcircuit("LOOP");
  doc->current()->sync_tables(false);
  EXPECT_EQ(again->child, nullptr);
  EXPECT_TRUE(doc->current()->children.empty());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Circuit LOOP would contain itself!");
  EXPECT_EQ(doc->count_sheets(), 2);
}

TEST_F(DESIGNDOC_TEST, RemoveSheetKeepsTheLastRootAndTidyDropsUnusedCircuits)
{
  doc->add_root_sheet();
  EXPECT_EQ(doc->remove_sheet(), 0);
  EXPECT_EQ(doc->roots.size(), 1u);
  SCKTOBJ* s = subcircuit("GONE");
  doc->count_sheets();
  doc->current()->sync_tables(false);
  EXPECT_EQ(doc->circuits.size(), 2u);
  s->remove(1);
  doc->current()->sync_tables(false);
  doc->tidy();
  ASSERT_EQ(doc->circuits.size(), 1u);
  EXPECT_STRNE(doc->circuits[0]->name, "GONE");
  doc->add_root_sheet();
  EXPECT_EQ(doc->remove_sheet(), 1);
  EXPECT_EQ(doc->roots.size(), 1u);
  EXPECT_EQ(doc->current(), doc->roots[0].get());
}

TEST_F(DESIGNDOC_TEST, GotoSheetTreeBytes)
{
  doc->add_root_sheet();
  subcircuit("A");
  subcircuit("B", 3000 * U);
  std::vector<std::string> lines;
  std::vector<SHEETINST*> instances;
  int current = -2;
  doc->list_sheet_tree(true, lines, instances, current);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ROOT SHEET 1");
  EXPECT_EQ(lines[1], "\xC3\xC4\xC4<UNNAMED CHILD SHEET>");
  EXPECT_EQ(lines[2], "\xC0\xC4\xC4<UNNAMED CHILD SHEET>");
  EXPECT_EQ(current, 0);
  EXPECT_EQ(doc->current(), instances[0]);
}

TEST_F(DESIGNDOC_TEST, TitleFields)
{
  doc->add_root_sheet();
  doc->add_root_sheet();
  doc->add_root_sheet();
  doc->select_sheet(doc->roots[1].get());
  struct {
    const char* field;
    const char* want;
  } rows[] = {{"@PAGE", "2/3"},      {"@pagenum", "2"},  {"@PAGECOUNT", "3"},  {"@DTITLE", "UNTITLED.DSN"},
              {"@FOO", "@FOO"},      {"plain", "plain"}, {"@SNAME", "ROOT20"}, {"@FILENAME", "UNTITLED.DSN"},
              {"@CDATE", "12/31/70"}};
  // 365 days after 1970 is 1 January 1971 in UTC; the date text follows the local zone.
  std::string cdate = c_locale_date(86400 * 365);
  rows[8].want = cdate.c_str();
  for (const auto& row : rows) EXPECT_STREQ(doc->title_field(row.field), row.want) << row.field;
  std::strcpy(doc->header.title, "AMPLIFIER");
  EXPECT_STREQ(doc->title_field("@DTITLE"), "AMPLIFIER");
}

}  // namespace
