// The design file: layout of the minimal design, write-read-write byte
// identity of designs holding every class, two roots sharing a child
// circuit, module files (found without case, written only by a save),
// snapshots, the trailer, format versions through the converter, and
// damaged files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "design/converter.h"
#include "design/designdoc.h"
#include "design/scktobj.h"
#include "design/dsnsvc.h"
#include "foundation/errtrap.h"
#include "platform/base/lebytes.h"
#include "tests/design/dsnfile_fixture.h"

using namespace dsnfix;
namespace fs = std::filesystem;

namespace {

// Saves designs to memory or to a temporary folder, changes chosen bytes, loads them into a second
// document and compares objects, messages or a second save. DSNSHEET supplies the caches and fills
// whichever sheet is current, while TEMPDESIGN owns the document, its folder and a fixed clock,
// without which two saves could differ. Errors raised while loading are caught and kept as a code
// and a text; notices that do not stop the load collect in this list, which is emptied for each
// test.
std::vector<std::string>& messages()
{
  static std::vector<std::string> list;
  return list;
}

// A file that cannot be opened gives an empty vector, not an error, so a caller that compares
// contents should first make sure that the file is there.
std::vector<uint8_t> file_bytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void keep_message(char kind, const char* text) { messages().push_back(std::string(1, kind) + ":" + text); }

// The sheet's caches are set up before temp and emptied after it is gone, since base classes are
// built first and destroyed last. The document's components can therefore rely on their devices
// for as long as they exist.
struct DSNFILE_TEST : ::testing::Test, DSNSHEET {
  DSNFILE_TEST() { messages().clear(); }

  // Besides returning the bytes, a save writes the module files of external circuits to the
  // folder; some tests call it only for that.
  std::vector<uint8_t> save(DESIGNDOC& d, const uint8_t* state = nullptr)
  {
    MEMSTREAM out;
    EXPECT_EQ(write_design(d, out, state), 1);
    return bytes_of(out);
  }
  std::vector<uint8_t> snapshot(DESIGNDOC& d)
  {
    MEMSTREAM out;
    EXPECT_EQ(save_to_stream(d, out), 1);
    return bytes_of(out);
  }
  // read_design into d; the trap's code in code.
  int load(DESIGNDOC& d, const std::vector<uint8_t>& bytes, DSNTRAILER* trailer = nullptr, const char* name = "T.DSN")
  {
    MEMSTREAM in(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    // The stream's name is the prefix of the error texts, such as "T.DSN: circuit table at offset
    // ".
    in.set_name(name);
    // Stays -1 when read_design raises an error, so a failed load cannot be taken for one of its
    // results.
    int result = -1;
    code = ERRTRAP::protect([&] { result = read_design(d, in, trailer); });
    message = code ? ERRTRAP::message() : "";
    return result;
  }
  // Two roots whose sub-circuits both stand for the circuit AMP, which holds a port's terminal.
  void two_roots_sharing_a_child()
  {
    populate();
    SHEETDATA* amp = doc.find_or_make_sheetdata("AMP");
    // The new root becomes the current sheet, so the second populate fills that one and not the
    // first.
    doc.add_root_sheet();
    populate();
    for (auto& root : doc.roots) {
      auto entry = std::make_unique<CHILDENTRY>();
      // Must equal the child_id that populate gives to its sub-circuit, which is how the two
      // belong together.
      entry->child_id = 1;
      entry->child = std::make_unique<SHEETINST>(root.get(), 0, amp);
      root->children.push_back(std::move(entry));
    }
    // The terminal is added through the first root's child only. Both children point to the same
    // sheet data, so it is there for the second as well.
    doc.select_sheet(doc.roots[0]->children[0]->child.get());
    terminal({0, 0}, TERM_INPUT, "IN");
    doc.select_sheet(doc.roots[0].get());
  }

  // Must stay above doc and folder, which are references into it and are bound in the order of
  // declaration.
  TEMPDESIGN temp{"dsnfile_test", keep_message};
  DESIGNDOC& doc = temp.doc;
  const fs::path& folder = temp.folder;
  int code = 0;
  std::string message;
};

TEST_F(DSNFILE_TEST, TheMinimalDesignHasTheStoredLayout)
{
  const std::vector<uint8_t> b = save(doc);
  // The 21 bytes are 19 letters and spaces, the 0x1A and a closing zero; the header offsets below
  // count from there.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 21), std::string("TALO SCHEMATIC FILE\x1A", 21));
  EXPECT_EQ(get_le16(&b[21 + 146]), 404);
  EXPECT_EQ(get_le16(&b[21 + 148]), 401);
  EXPECT_EQ(get_le32(&b[21 + 156]), fixed_clock());
  EXPECT_EQ(get_le32(&b[189]), 1u);
  EXPECT_EQ(get_le32(&b[193]), 0u);
  for (int i = 197; i < 256; ++i) ASSERT_EQ(b[size_t(i)], 0) << i;
  EXPECT_EQ(get_le32(&b[256]), 640u);
  // The table: one circuit, in the design, then one root and the trailer.
  const size_t tail = b.size() - 7;
  // Without editor state the trailer is the last 7 bytes: a 2-byte ordinal, a 4-byte flag for the
  // state and one byte more. Offsets from the end hold only for saves made without a state.
  EXPECT_EQ(get_le16(&b[tail]), 0) << "ordinal";
  EXPECT_EQ(get_le32(&b[tail + 2]), 0u) << "no editor state";
  EXPECT_EQ(b[tail + 4 + 2], 1) << "its kind";

  DESIGNDOC copy;
  EXPECT_EQ(load(copy, b), DESIGN_READ) << message;
  ASSERT_EQ(copy.roots.size(), 1u);
  ASSERT_EQ(copy.circuits.size(), 1u);
  EXPECT_EQ(copy.current(), copy.roots[0].get());
  EXPECT_TRUE(copy.circuits[0]->objects.empty());
  // Saving the copy must give the same bytes, so a stored field that reading drops or changes
  // shows up here without a check of its own.
  EXPECT_EQ(save(copy), b);
}

TEST_F(DSNFILE_TEST, TwoRootsSharingAChildCircuitReadBackByteIdentical)
{
  two_roots_sharing_a_child();
  const uint8_t state[EDITOR_STATE_SIZE] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  doc.select_by_ordinal(2);  // the walk: both roots, then the first one's child
  const std::vector<uint8_t> b = save(doc, state);
  DESIGNDOC copy;
  DSNTRAILER trailer;
  EXPECT_EQ(load(copy, b, &trailer), DESIGN_READ) << message;
  ASSERT_EQ(copy.roots.size(), 2u);
  // Two roots and AMP: the shared circuit is stored once, and both children are joined to that one
  // object again.
  ASSERT_EQ(copy.circuits.size(), 3u);
  SHEETDATA* shared = copy.roots[0]->children.at(0)->child->data;
  ASSERT_NE(shared, nullptr);
  EXPECT_STREQ(shared->name, "AMP");
  EXPECT_EQ(copy.roots[1]->children.at(0)->child->data, shared);
  EXPECT_EQ(shared->objects.count(), 1);
  EXPECT_EQ(copy.roots[0]->data->objects.count(), doc.roots[0]->data->objects.count());
  EXPECT_EQ(copy.roots[0]->data->wires.count(), 4);
  EXPECT_EQ(trailer.ordinal, 2);
  EXPECT_EQ(trailer.has_editor_state, 1);
  EXPECT_EQ(std::vector<uint8_t>(trailer.editor_state, trailer.editor_state + EDITOR_STATE_SIZE),
            std::vector<uint8_t>(state, state + EDITOR_STATE_SIZE));
  EXPECT_EQ(copy.current(), copy.roots[0]->children.at(0)->child.get());
  EXPECT_EQ(save(copy, state), b);
}

// The dot is stored at 300 x 2540 = 762000; with a scale of 2 it reads as 1524000, which is 600
// thou. The sheet's width doubles in the same way.
TEST_F(DSNFILE_TEST, CoordinatesAndSheetSizesAreScaledByTheStoredUnitScale)
{
  add_dot({300 * U, 200 * U});
  std::vector<uint8_t> b = save(doc);
  put_le32(&b[189], 2);  // two design units per file unit
  DESIGNDOC copy;
  ASSERT_EQ(load(copy, b), DESIGN_READ) << message;
  SHEETDATA* data = copy.roots[0]->data;
  EXPECT_EQ(data->width, 2 * doc.roots[0]->data->width);
  auto* dot = dynamic_cast<DOTOBJ*>(data->objects.first());
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->point(), (IPOINT{600 * U, 400 * U}));
}

TEST_F(DSNFILE_TEST, AnOrdinalPastTheLastSheetGivesTheFirstRoot)
{
  doc.add_root_sheet();
  std::vector<uint8_t> b = save(doc);
  // The design has two sheets, ordinals 0 and 1, so 9 matches none. The load still succeeds.
  put_le16(&b[b.size() - 7], 9);
  DESIGNDOC copy;
  DSNTRAILER trailer;
  EXPECT_EQ(load(copy, b, &trailer), DESIGN_READ) << message;
  EXPECT_EQ(copy.current(), copy.roots[0].get());
}

TEST_F(DSNFILE_TEST, ExternalCircuitsGoToModuleFilesFoundWithoutCase)
{
  two_roots_sharing_a_child();
  doc.find_or_make_sheetdata("AMP")->external = 1;
  doc.find_or_make_sheetdata("A.B")->external = 1;  // no module name: stays in the design
  const std::vector<uint8_t> b = save(doc);
  ASSERT_TRUE(fs::exists(folder / "AMP.MOD"));
  EXPECT_FALSE(fs::exists(folder / "A.B.MOD"));
  // Changing the case of the name makes the load search the folder without regard to case. The
  // later save must go to the file found, or a second AMP.MOD would appear beside it.
  fs::rename(folder / "AMP.MOD", folder / "amp.mod");
  const std::vector<uint8_t> module = file_bytes(folder / "amp.mod");
  ASSERT_GT(module.size(), 19u);
  DESIGNDOC copy;
  EXPECT_EQ(load(copy, b), DESIGN_READ) << message;
  SHEETDATA* amp = copy.roots[0]->children.at(0)->child->data;
  EXPECT_EQ(amp->external, 1);
  EXPECT_EQ(amp->loaded, 1);
  EXPECT_EQ(amp->objects.count(), 1);
  EXPECT_EQ(save(copy), b);
  EXPECT_EQ(file_bytes(folder / "amp.mod"), module) << "the found file is written again, the same";
  EXPECT_FALSE(fs::exists(folder / "AMP.MOD"));
  EXPECT_TRUE(messages().empty());
}

TEST_F(DSNFILE_TEST, ASubcircuitNamingAModuleFileShowsItsContentsInANewDesign)
{
  two_roots_sharing_a_child();
  doc.find_or_make_sheetdata("AMP")->external = 1;
  save(doc);
  ASSERT_TRUE(fs::exists(folder / "AMP.MOD"));
  const std::vector<uint8_t> module = file_bytes(folder / "AMP.MOD");

  DESIGNDOC fresh;
  fresh.reset((folder / "OTHER.DSN").string().c_str());
  fresh.add_root_sheet();
  auto* s = new SCKTOBJ(IBOX(0, 0, 1000 * U, 600 * U));
  // The lower-case name has to match AMP.MOD, and this new design has no circuit called AMP yet,
  // so the contents can only come from the module file.
  s->circuit_label.set_text("amp");
  ASSERT_EQ(s->place(), 1);
  fresh.enter_child_sheet(s);
  ASSERT_NE(fresh.current(), fresh.roots[0].get());
  SHEETDATA* amp = fresh.current_data();
  EXPECT_EQ(amp->external, 1);
  EXPECT_EQ(amp->loaded, 1);
  EXPECT_EQ(amp->objects.count(), 1);
  save(fresh);
  EXPECT_EQ(file_bytes(folder / "AMP.MOD"), module) << "written again, the same";
  EXPECT_TRUE(messages().empty());
}

TEST_F(DSNFILE_TEST, SnapshotsKeepEveryCircuitInTheirOwnStream)
{
  two_roots_sharing_a_child();
  doc.find_or_make_sheetdata("AMP")->external = 1;
  // Although AMP is marked external, a snapshot keeps its contents in the stream. The flag itself
  // survives, so a later ordinary save can still send the circuit to its module.
  const std::vector<uint8_t> b = snapshot(doc);
  EXPECT_TRUE(fs::is_empty(folder)) << "no module file";
  DESIGNDOC copy;
  copy.file_name = doc.file_name;
  MEMSTREAM in(const_cast<uint8_t*>(b.data()), int32_t(b.size()));
  // Here 0 means success, whereas save_to_stream answers 1.
  EXPECT_EQ(load_from_stream(copy, in), 0);
  SHEETDATA* amp = copy.roots[0]->children.at(0)->child->data;
  EXPECT_EQ(amp->external, 1);
  EXPECT_EQ(amp->objects.count(), 1);
  EXPECT_EQ(snapshot(copy), b);
  EXPECT_TRUE(messages().empty());
}

TEST_F(DSNFILE_TEST, AFailedReloadLeavesANewRootAndSaysSo)
{
  std::vector<uint8_t> b = snapshot(doc);
  // Half a snapshot cannot be loaded, yet the document must stay usable: one new root, which is
  // also current, and one message to the user.
  b.resize(b.size() / 2);
  DESIGNDOC copy;
  MEMSTREAM in(b.data(), int32_t(b.size()));
  EXPECT_NE(load_from_stream(copy, in), 0);
  EXPECT_EQ(copy.roots.size(), 1u);
  EXPECT_NE(copy.current(), nullptr);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], "E:Failed to reload backup data!");
}

// A converter whose output is still at the old version.
int16_t unchanged(const char*, STREAM& in, STREAM& out)
{
  ++conversions;
  for (int c; (c = in.getc()) >= 0;) out.putc(c);
  return 1;
}

TEST_F(DSNFILE_TEST, FormatVersionsAreRoutedByTheirNumber)
{
  const CONVERTER good{convert_to_current, no_converter_message};
  const CONVERTER same{unchanged, no_converter_message};
  // Versions from 300 up to 400 go through the converter, and the result must then carry 401: a
  // converter that leaves 350 in place runs once and still fails. Outside that range it is not
  // called, so runs stays 0.
  struct ROW {
    int version;
    const CONVERTER* converter;
    int result, runs;
  } rows[] = {
      {299, &good, DESIGN_TOO_OLD, 0},
      {300, &good, DESIGN_READ, 1},
      {350, &good, DESIGN_READ, 1},
      {350, &same, DESIGN_CONVERT_FAILED, 1},
      {350, nullptr, DESIGN_CONVERT_FAILED, 0},
      {401, &good, DESIGN_READ, 0},
      {402, &good, DESIGN_NEWER, 0},
  };
  std::vector<uint8_t> b = save(doc);
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.version);
    register_converter(DESIGN_CONVERTER, row.converter);
    put_le16(&b[21 + 148], uint32_t(row.version));
    conversions = 0;
    DESIGNDOC copy;
    EXPECT_EQ(load(copy, b), row.result) << message;
    EXPECT_EQ(conversions, row.runs);
  }
  // The registry holds a pointer to a converter local to this test, so it must be cleared before
  // the test returns.
  register_converter(DESIGN_CONVERTER, nullptr);
}

TEST_F(DSNFILE_TEST, DamagedFilesGiveTheirResultOrANamedError)
{
  populate();
  const std::vector<uint8_t> good = save(doc);
  // Every cut of the file is refused cleanly.
  for (size_t n = 0; n + 1 < good.size(); n += 7) {
    DESIGNDOC copy;
    const int result = load(copy, std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
    if (n < 21) {
      EXPECT_EQ(result, DESIGN_CORRUPT) << n;
    } else if (code == 0) {
      EXPECT_EQ(result, DESIGN_READ) << n;
    } else {
      EXPECT_EQ(code, ERR_STREAM_DATA) << n;
      EXPECT_EQ(message.rfind("T.DSN: ", 0), 0u) << message;
    }
  }
  // The form of expected selects the check: null means the result DESIGN_CORRUPT, a colon as
  // second character means a message shown during a successful load, and any other text is the
  // start of a raised error. Offsets given as 0 are filled in below, as they depend on the saved
  // bytes.
  struct ROW {
    const char* damage;
    size_t at;
    uint32_t value;
    bool word;
    const char* expected;  // the start of the error text, or of the message shown
  } rows[] = {
      {"signature", 3, 'X', false, nullptr},
      {"table offset past the end", 0, 0x7FFFFFF0, true, "T.DSN: circuit table at offset "},
      {"circuit signature", 0, 'X', false, "E:Circuit file is corrupt!"},
      {"circuit offset past the end", 0, 0x7FFFFFF0, true, "T.DSN: circuit table at offset "},
  };
  // Where the table offset and the first circuit record are: the slot follows the caches.
  size_t slot = 0;
  for (size_t i = 256; i + 19 < good.size(); ++i)
    if (std::memcmp(&good[i], "TALO CIRCUIT FILE\x1A", 19) == 0) {
      // The 4-byte offset of the circuit table stands directly before the first circuit's
      // signature.
      slot = i - 4;
      break;
    }
  ASSERT_NE(slot, 0u);
  rows[1].at = slot;
  rows[2].at = slot + 4 + 2;
  // The first table entry's offset: after the count, the name, the external flag.
  const size_t table = get_le32(&good[slot]);
  // An entry holds a length byte, the name, a 2-byte external flag and then the offset, after the
  // table's 2-byte count. With a name of 3 letters that is table + 2 + 1 + 3 + 2 = table + 8.
  rows[3].at = table + 2 + 1 + good[table + 2] + 2;
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.damage);
    std::vector<uint8_t> b = good;
    if (row.word)
      put_le32(&b[row.at], row.value);
    else
      b[row.at] = uint8_t(row.value);
    messages().clear();
    DESIGNDOC copy;
    const int result = load(copy, b);
    if (!row.expected) {
      EXPECT_EQ(result, DESIGN_CORRUPT);
    } else if (row.expected[1] == ':') {
      // A bad signature in one circuit does not fail the design: the rest is read, one message is
      // shown and that circuit is left unloaded.
      EXPECT_EQ(result, DESIGN_READ) << message;
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_EQ(messages()[0], row.expected);
      EXPECT_EQ(copy.circuits.at(0)->loaded, 0) << "the damaged circuit stays unloaded";
    } else {
      EXPECT_EQ(code, ERR_STREAM_DATA);
      EXPECT_EQ(message.rfind(row.expected, 0), 0u) << message;
    }
  }
}

}  // namespace
