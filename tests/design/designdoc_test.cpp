// The design hierarchy: roots and child instances sharing one circuit with
// their own references, the sheet walk, replacing a child when its circuit
// is renamed, a circuit that would contain itself, tidy, the Goto Sheet tree
// and the title-block fields; the property tool's walk and a new circuit
// found as a module file.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "design/designdoc.h"
#include "design/designstate.h"
#include "design/dsnfile.h"
#include "design/scktobj.h"
#include "graphics/gfxobj.h"
#include "tests/design/sheet_fixture.h"

namespace {

constexpr int32_t U = 2540;

std::vector<std::string> messages;

// The message hook and the clock are global, so they are saved here and put back after each test.
struct DESIGNDOC_TEST : ::testing::Test {
  void SetUp() override
  {
    load_builtin_styles();
    messages.clear();
    saved_hook = gfx_message_hook;
    gfx_message_hook = [](char, const char* text) { messages.push_back(text); };
    saved_clock = DESIGNDOC::clock;
    // Pins the time to 365 days after the start of 1970, in seconds, so that date fields have a
    // predictable text.
    DESIGNDOC::clock = [] { return uint32_t(86400 * 365); };
    doc = std::make_unique<DESIGNDOC>();
  }
  void TearDown() override
  {
    // The document is destroyed while the test's own clock and hook are still in place.
    doc.reset();
    DESIGNDOC::clock = saved_clock;
    gfx_message_hook = saved_hook;
  }
  // A sub-circuit naming a circuit, on the current sheet.
  SCKTOBJ* subcircuit(const char* circuit, int32_t x = 0)
  {
    // The box is 1000 U wide and x is in raw units, so a caller placing a second one passes
    // something like 3000 * U to keep them apart.
    auto* s = new SCKTOBJ(IBOX(x, 0, x + 1000 * U, 600 * U));
    s->circuit_label.set_text(circuit);
    EXPECT_EQ(s->place(), 1);
    return s;
  }
  std::vector<std::string> walk()
  {
    std::vector<std::string> names;
    // next_sheet takes no argument and continues from the last first_sheet, so two walks must not
    // be interleaved.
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
  // The walk goes level by level: both roots first, then their children.
  EXPECT_EQ(walk(), (std::vector<std::string>{"ROOT10", "ROOT20", "ROOT10_SUBSHEET01", "ROOT20_SUBSHEET01"}));
  std::vector<SHEETINST*> sheets;
  for (SHEETINST* s = doc->first_sheet(false); s; s = doc->next_sheet()) sheets.push_back(s);
  ASSERT_EQ(sheets.size(), 4u);
  EXPECT_STREQ(sheets[0]->name, "ROOT10");
  EXPECT_STREQ(sheets[1]->name, "ROOT20");
  EXPECT_EQ(sheets[2]->parent, sheets[0]);
  EXPECT_EQ(sheets[3]->parent, sheets[1]);
  // Two instances, one circuit: whatever is drawn on AMP appears under both roots.
  EXPECT_EQ(sheets[2]->data, sheets[3]->data);
  EXPECT_STREQ(sheets[2]->data->name, "AMP");

  // A sub-circuit on the shared circuit: each instance keeps its own ID text.
  doc->select_sheet(sheets[2]);
  // Placed once, through ROOT10's instance, yet present on both because the object list is shared.
  SCKTOBJ* inner = subcircuit("LEAF");
  inner->id_label.set_text("X1");
  doc->select_sheet(sheets[3]);
  ASSERT_EQ(design_state.objects, &sheets[3]->data->objects);
  // There is only one label object. Selecting another sheet stores its text for the instance being
  // left and loads that of the instance entered, so X1 and X2 can both survive.
  inner->id_label.set_text("X2");
  doc->select_sheet(sheets[2]);
  EXPECT_STREQ(inner->id_label.text, "X1");
  doc->select_sheet(sheets[3]);
  EXPECT_STREQ(inner->id_label.text, "X2");
  // Two roots, two uses of AMP and a LEAF below each use make 6.
  EXPECT_EQ(doc->count_sheets(), 6);
  doc->select_sheet(sheets[0]);
  // A sub-circuit's child pointer belongs to the selected instance, so ROOT10 is selected before
  // it is checked.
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
  // The renamed circuit's child takes the place of the old one instead of being added beside it.
  EXPECT_EQ(doc->current()->children.size(), 1u);
}

TEST_F(DESIGNDOC_TEST, AChildThatLeavingItsParentDropsOrReplacesIsNeverSelectedDangling)
{
  // The two rows end differently: a deleted sub-circuit leaves nothing to go to, while a renamed
  // one has a new child to select.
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
    // Leaving the root brings its tables up to date, which drops the very child being selected.
    // The pointer passed in is then stale, so the document has to settle on the root or on the
    // replacement child instead.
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
  // Drawn inside LOOP itself, so a child here would hold another LOOP without end. The sub-circuit
  // object stays, but gets no child and a message is given.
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
  // The only root cannot be removed; the refusal is reported as 0.
  EXPECT_EQ(doc->remove_sheet(), 0);
  EXPECT_EQ(doc->roots.size(), 1u);
  SCKTOBJ* s = subcircuit("GONE");
  doc->count_sheets();
  doc->current()->sync_tables(false);
  // The root's own circuit and GONE.
  EXPECT_EQ(doc->circuits.size(), 2u);
  s->remove(1);
  // The child instance has to go first: tidy keeps a circuit for as long as an instance uses it.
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
  // Starts at a value that is not a valid index, so a call that fails to set it is noticed.
  int current = -2;
  doc->list_sheet_tree(true, lines, instances, current);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ROOT SHEET 1");
  // A child with a sibling after it gets the C3 branch, the last child the C0 corner.
  EXPECT_EQ(lines[1], "\xC3\xC4\xC4<UNNAMED CHILD SHEET>");
  EXPECT_EQ(lines[2], "\xC0\xC4\xC4<UNNAMED CHILD SHEET>");
  // An index that serves both lists, since each line has its instance at the same position.
  EXPECT_EQ(current, 0);
  EXPECT_EQ(doc->current(), instances[0]);
}

// The tree's OEM bytes as the text a terminal shows.
std::string from_cp437(const std::string& bytes)
{
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == iconv_t(-1)) return "(no CP437 converter)";
  // iconv wants a writable input pointer, hence the copy. Four output bytes for each input byte
  // are ample, as CP437 characters take at most three in UTF-8.
  std::string in = bytes, out(bytes.size() * 4, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const size_t done = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (done == size_t(-1)) return "(not CP437)";
  // iconv lowers ol by the bytes it wrote, so what remains is the unused tail to cut off.
  out.resize(out.size() - ol);
  return out;
}

TEST_F(DESIGNDOC_TEST, GotoSheetTreeThroughCp437)
{
  // ROOT10 holds A (which holds C) and B; ROOT20 is titled.
  doc->add_root_sheet();
  subcircuit("A");
  subcircuit("B", 3000 * U);
  doc->add_root_sheet();
  // Typed in small letters to show that the tree prints titles in capitals.
  std::strcpy(doc->current()->title, "power supply");
  doc->select_sheet(doc->roots[0].get());
  // The child instance of A exists only after this, and the next line needs it.
  doc->current()->sync_tables(false);
  doc->select_sheet(doc->current()->children[0]->child.get());
  subcircuit("C");
  doc->select_sheet(doc->roots[0].get());
  std::vector<std::string> lines;
  std::vector<SHEETINST*> instances;
  int current = -2;
  doc->list_sheet_tree(true, lines, instances, current);
  std::vector<std::string> shown;
  for (const std::string& line : lines) shown.push_back(from_cp437(line));
  // Byte 255 is the OEM page's blank cell, a no-break space.
  EXPECT_EQ(shown, (std::vector<std::string>{"ROOT SHEET 1", "├──<UNNAMED CHILD SHEET>",
                                             "│\u00A0\u00A0└──<UNNAMED CHILD SHEET>", "└──<UNNAMED CHILD SHEET>",
                                             "POWER SUPPLY"}));
  EXPECT_EQ(current, 0);
  // Two roots, A, C and B.
  EXPECT_EQ(instances.size(), 5u);
}

// A dot that takes every tool action, noting on which sheet and REF.
std::vector<std::string> taken;
// The sheet is noted before the REF is changed, and the new number is the count of actions so far,
// so the REF tells which visit reached the dot: the first gives D1.
class TAKER : public DOTOBJ {
 public:
  explicit TAKER(const IPOINT& p) : DOTOBJ(p) { reference.init("D?", nullptr); }
  // Hands out pointers to this dot's own ID and REF, so what the caller writes lands in the dot.
  int get_annotation(ANNOTATION& a) override
  {
    a.object_id = &id;
    a.reference = &reference;
    return 1;
  }
  int assign_property(PAT*, const IPOINT&) override
  {
    taken.push_back(std::string(design_doc->current()->hier_path(true)) + (has(OBJ_TAGGED) ? " tagged" : ""));
    reference.set_text(("D" + std::to_string(taken.size())).c_str());
    return 1;
  }
  PLACEDOBJ* duplicate() const override { return new TAKER(*this); }
  // The tool passes no document to a dot, so the test has to set this before any action runs.
  static DESIGNDOC* design_doc;
  uint16_t id = 0;
  LABEL reference;
};
DESIGNDOC* TAKER::design_doc = nullptr;

TEST_F(DESIGNDOC_TEST, PropertyToolVisitsTheSheetsRootByRootAndKeepsEachSheetsReferences)
{
  TAKER::design_doc = doc.get();
  // ROOT10: a dot and AMP; ROOT20: a dot and AMP. AMP holds one dot.
  doc->add_root_sheet();
  (new TAKER(IPOINT{0, 2000 * U}))->place();
  subcircuit("AMP");
  doc->add_root_sheet();
  auto* tagged = new TAKER(IPOINT{0, 2000 * U});
  tagged->place();
  tagged->tag();
  subcircuit("AMP");
  std::vector<SHEETINST*> sheets;
  for (SHEETINST* s = doc->first_sheet(true); s; s = doc->next_sheet()) sheets.push_back(s);
  ASSERT_EQ(sheets.size(), 4u);
  // One dot drawn on AMP through ROOT10 also shows on ROOT20's use of it.
  doc->select_sheet(sheets[2]);
  (new TAKER(IPOINT{0, 2000 * U}))->place();
  doc->select_sheet(sheets[1]);

  // Without all_objects only the tagged dot is taken, even when every sheet is visited. With both
  // flags the order is each root followed by its child, unlike walk, which lists the roots first.
  struct CASE {
    bool all_sheets, all_objects;
    std::vector<std::string> want;
  } cases[] = {
      {false, false, {"ROOT20 tagged"}},
      {false, true, {"ROOT20 tagged"}},
      {true, false, {"ROOT20 tagged"}},
      {true, true, {"ROOT10", "ROOT10_SUBSHEET01", "ROOT20 tagged", "ROOT20_SUBSHEET01"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.all_sheets) + std::to_string(c.all_objects));
    taken.clear();
    EXPECT_EQ(doc->assign_on_sheets(nullptr, c.all_sheets, c.all_objects), int(c.want.size()));
    EXPECT_EQ(taken, c.want);
    // The tool moves through the sheets but has to return to the one the user was on.
    EXPECT_EQ(doc->current(), sheets[1]);
  }
  // The two uses of AMP keep the REF each was given.
  auto ref_on = [&](SHEETINST* s) {
    doc->select_sheet(s);
    for (SCHOBJ* o = design_state.objects->first(); o; o = OBJLIST::next(o))
      if (auto* t = dynamic_cast<TAKER*>(o)) return std::string(t->reference.text);
    return std::string();
  };
  // The last case visited ROOT10, its AMP, ROOT20 and its AMP, giving D1 to D4 in that order. The
  // single dot on AMP therefore reads D2 under one root and D4 under the other.
  EXPECT_EQ(ref_on(sheets[2]), "D2");
  EXPECT_EQ(ref_on(sheets[3]), "D4");
  EXPECT_EQ(ref_on(sheets[0]), "D1");
}

TEST_F(DESIGNDOC_TEST, SheetSizeGoesFromTheEditorToTheCircuit)
{
  doc->add_root_sheet();
  auto* dot = new DOTOBJ(IPOINT{100 * U, 0});
  ASSERT_EQ(dot->place(), 1);
  // The editor holds the size in design_state; the circuit does not have it until
  // apply_sheet_size. The box is centred on the origin, so 17000 U across becomes -8500 U to 8500
  // U.
  design_state.sheet_width = 17000 * U;
  design_state.sheet_height = 11000 * U;
  IBOX old_box = IBOX_EMPTY, new_box = IBOX_EMPTY;
  doc->current_data()->apply_sheet_size(old_box, new_box);
  EXPECT_EQ(doc->current_data()->sheet_box(), IBOX::raw(-8500 * U, -5500 * U, 8500 * U, 5500 * U));
  EXPECT_FALSE(new_box.is_empty());
  // The stored extent must agree with a freshly computed one after the resize.
  EXPECT_EQ(dot->cached_extent(), dot->get_extent(0));
}

TEST_F(DESIGNDOC_TEST, ANewCircuitWithAModuleFileIsExternalAndNotYetLoaded)
{
  // The process number keeps test runs going on at the same time out of each other's folder.
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("designdoc_modules_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(folder);
  // Empty files are enough, as only the presence of a module counts here. The mixed case of
  // Amp.Mod checks that AMP finds it regardless of case.
  for (const char* name : {"/Amp.Mod", "/A.B.MOD"}) std::fclose(std::fopen((folder + name).c_str(), "wb"));
  design_module_path = folder.c_str();
  // A.B stays internal although A.B.MOD exists, and amp2 has no file at all.
  struct CASE {
    const char* name;
    int external;
  } cases[] = {{"AMP", 1}, {"amp2", 0}, {"A.B", 0}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    SHEETDATA* data = doc->find_or_make_sheetdata(c.name);
    EXPECT_EQ(data->external, c.external);
    // An external circuit waits to be read from its module, while a new internal one has nothing
    // to read and counts as loaded.
    EXPECT_EQ(data->loaded, c.external ? 0 : 1);
  }
  design_module_path = "";
  std::filesystem::remove_all(folder);
}

TEST_F(DESIGNDOC_TEST, TitleFields)
{
  doc->add_root_sheet();
  doc->add_root_sheet();
  doc->add_root_sheet();
  // The middle of three roots, so that the page number and the page count differ.
  doc->select_sheet(doc->roots[1].get());
  // Field names match in any case. An unknown @ name and text without @ come back unchanged, and
  // with no title set @DTITLE falls back to the file name.
  struct {
    const char* field;
    const char* want;
  } rows[] = {{"@PAGE", "2/3"},      {"@pagenum", "2"},  {"@PAGECOUNT", "3"},  {"@DTITLE", "UNTITLED.DSN"},
              {"@FOO", "@FOO"},      {"plain", "plain"}, {"@SNAME", "ROOT20"}, {"@FILENAME", "UNTITLED.DSN"},
              {"@CDATE", "12/31/70"}};
  // 365 days after 1970 is 1 January 1971 in UTC; the date text follows the local zone.
  std::string cdate = c_locale_date(86400 * 365);
  // Index 8 is the @CDATE row, so it has to move with the table; cdate must outlive the loop
  // because the row keeps only a pointer to its text.
  rows[8].want = cdate.c_str();
  for (const auto& row : rows) EXPECT_STREQ(doc->title_field(row.field), row.want) << row.field;
  // A title in the header now takes over from the file name.
  std::strcpy(doc->header.title, "AMPLIFIER");
  EXPECT_STREQ(doc->title_field("@DTITLE"), "AMPLIFIER");
}

}  // namespace
