// The design file against an independent reader and writer in Python
// (dsnfile_struct.py, written from the format's tables): it reads every
// file TALO writes (designs, module files, snapshots, sections) with the
// same counts, and TALO reads the design it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "design/designdoc.h"
#include "design/dsnsvc.h"
#include "foundation/errtrap.h"
#include "tests/design/byte_table.h"
#include "tests/design/dsnfile_fixture.h"

using namespace dsnfix;
namespace fs = std::filesystem;

namespace {

// Every check takes the same path: bytes are put into the private folder, the Python script runs
// on that file, and its one line of output is compared as text. A fault in the script therefore
// shows as a mismatch with its own message in it.
struct DSNSTRUCT_TEST : ::testing::Test, DSNSHEET {
  std::string put(const char* name, const std::vector<uint8_t>& bytes)
  {
    const std::string path = (folder / name).string();
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // Python opens it. A name used again overwrites the earlier file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }
  // The reader's line of counts, or its fault.
  static std::string python(const char* mode, const std::string& path)
  {
    // TALO_SOURCE_DIR joins its neighbours as a string literal at compile time. The quotes keep a
    // path with spaces together, and 2>&1 brings Python's error text into the returned string.
    const std::string command = "/usr/bin/python3 " TALO_SOURCE_DIR "/tests/design/dsnfile_struct.py " +
                                std::string(mode) + " '" + path + "' 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, p)) out += line;
      pclose(p);
    }
    // Only one final newline is dropped, so further lines remain visible in the comparison.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  static std::string counts(int circuits, int objects, int wires, int roots, int ordinal, int state)
  {
    char text[160];
    // Wording and order have to match the script's output exactly, as the two are compared as
    // whole strings.
    std::snprintf(text, sizeof text, "circuits %d objects %d wires %d roots %d ordinal %d state %d", circuits, objects,
                  wires, roots, ordinal, state);
    return text;
  }

  TEMPDESIGN temp{"dsnstruct_test", [](char, const char*) {}};
  // These two references bind to members of temp, so temp has to stay declared before them.
  DESIGNDOC& doc = temp.doc;
  const fs::path& folder = temp.folder;
};

TEST_F(DSNSTRUCT_TEST, ThePythonReaderReadsEveryFileTaloWrites)
{
  populate();
  // The child sheet is built by hand: circuit data by name, an instance under the root, then the
  // entry that owns the instance. Selecting the instance sends the second populate to AMP.
  SHEETDATA* amp = doc.find_or_make_sheetdata("AMP");
  auto entry = std::make_unique<CHILDENTRY>();
  entry->child_id = 1;
  entry->child = std::make_unique<SHEETINST>(doc.roots[0].get(), 0, amp);
  doc.roots[0]->children.push_back(std::move(entry));
  doc.select_sheet(doc.roots[0]->children[0]->child.get());
  populate();
  doc.select_sheet(doc.roots[0].get());
  // Both sheets were populated alike, so the totals over two circuits are twice this count, and 4
  // wires each give 8.
  const int per_sheet = doc.roots[0]->data->objects.count();
  const uint8_t state[EDITOR_STATE_SIZE] = {7};

  MEMSTREAM design_bytes;
  ASSERT_EQ(write_design(doc, design_bytes, state), 1);
  // The last number is the size of the editor state: 68 when one is passed, 0 when the pointer is
  // null as in the next write.
  EXPECT_EQ(python("read", put("TEST.DSN", bytes_of(design_bytes))), counts(2, 2 * per_sheet, 8, 1, 0, 68));

  // An external circuit is written to its own file beside the design. The design then counts one
  // circuit, and AMP.MOD holds the other with no root.
  amp->external = 1;
  MEMSTREAM with_module;
  ASSERT_EQ(write_design(doc, with_module, nullptr), 1);
  EXPECT_EQ(python("read", put("TEST.DSN", bytes_of(with_module))), counts(1, per_sheet, 4, 1, 0, 0));
  EXPECT_EQ(python("read", (folder / "AMP.MOD").string()), counts(1, per_sheet, 4, 0, 0, 0));

  MEMSTREAM snapshot;
  ASSERT_EQ(save_to_stream(doc, snapshot), 1);
  // AMP is still external here, yet the snapshot counts both circuits, so it does not depend on
  // the module file.
  EXPECT_EQ(python("read", put("SNAP.BIN", bytes_of(snapshot))), counts(2, 2 * per_sheet, 8, 1, 0, 0));

  for (SCHOBJ* o = design_state.objects->first(); o; o = OBJLIST::next(o))
    if (dynamic_cast<DOTOBJ*>(o) || dynamic_cast<TERMOBJ*>(o)) o->tag();
  // Only dots and terminals were tagged, and the section keeps 3 such objects. Of the sheet's 4
  // wires just 1 is written, since a wire to an untagged object is left out.
  EXPECT_EQ(python("section", put("TAGGED.SEC", section_of(*design_state.objects, 1))), counts(0, 3, 1, 0, 0, 0));
}

TEST_F(DSNSTRUCT_TEST, TaloReadsTheDesignThePythonWriterWrites)
{
  const std::string path = (folder / "PY.DSN").string();
  ASSERT_EQ(python("write", path), "");
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MEMSTREAM stream(bytes.data(), int32_t(bytes.size()));
  stream.set_name("PY.DSN");
  DESIGNDOC read;
  int result = -1;
  const int32_t code = ERRTRAP::protect([&] { result = read_design(read, stream, nullptr); });
  ASSERT_EQ(code, 0) << ERRTRAP::message();
  ASSERT_EQ(result, DESIGN_READ);
  ASSERT_EQ(read.roots.size(), 1u);
  SHEETDATA* data = read.roots[0]->data;
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->objects.count(), 3);
  ASSERT_EQ(data->wires.count(), 2);
  auto* routed = static_cast<WIREOBJ*>(data->wires.first());
  std::vector<IPOINT> expected{{0, 0}, {200 * U, 0}, {200 * U, 200 * U}};
  EXPECT_EQ(routed->route(), expected);
  MEMSTREAM again;
  ASSERT_EQ(write_design(read, again, nullptr), 1);
  // Closes the circle: what Python wrote and TALO read is written by TALO and counted again by
  // Python, with the same 3 objects and 2 wires.
  EXPECT_EQ(python("read", put("AGAIN.DSN", bytes_of(again))), counts(1, 3, 2, 1, 0, 0));
}

TEST_F(DSNSTRUCT_TEST, ThePythonReaderReadsTheHandWrittenFixtures)
{
  // The script counts what is stored, which may differ from what TALO holds after loading.
  // port_before_subcircuit.txt has 1 circuit here but 2 in TALO, which adds AMP when it opens the
  // sheet.
  struct ROW {
    const char* file;
    const char* counts;
  } rows[] = {
      {"minimal.txt", "circuits 1 objects 0 wires 0 roots 1 ordinal 0 state 0"},
      {"two_roots.txt", "circuits 3 objects 2 wires 0 roots 2 ordinal 1 state 0"},
      {"dot_three_wires.txt", "circuits 1 objects 4 wires 3 roots 1 ordinal 0 state 0"},
      {"component_terminal.txt", "circuits 1 objects 2 wires 1 roots 1 ordinal 0 state 0"},
      {"port_before_subcircuit.txt", "circuits 1 objects 2 wires 0 roots 1 ordinal 0 state 0"},
  };
  for (const ROW& row : rows) EXPECT_EQ(python("read", put("F.DSN", BYTE_TABLE::assemble(row.file))), row.counts);
  // A section is a bare run of objects and wires, so circuits and roots are both 0.
  EXPECT_EQ(python("section", put("F.SEC", BYTE_TABLE::assemble("section_tagged.txt"))),
            "circuits 0 objects 2 wires 1 roots 0 ordinal 0 state 0");
}

}  // namespace
