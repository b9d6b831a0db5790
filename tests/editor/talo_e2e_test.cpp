// The talo program end to end without a display, driven by a hand-written
// macro: a fixture design loaded, zoomed, a section imported through the file
// dialog and placed with a click, exported, undone, saved as and the program
// left; then the runs that must not lose anything: a read-only design, a
// missing one. The macro types into the file dialogs as a user would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "design/designdoc.h"
#include "design/dotobj.h"
#include "design/dsnfile.h"
#include "design/dsnsvc.h"
#include "design/lockfile.h"
#include "design/section.h"
#include "foundation/memstream.h"
#include "editor/dsnconfig_hook.h"
#include "graphics/builtin_styles.h"
#include "tests/editor/talo_files.h"
#include "tests/editor/talo_run.h"

namespace {

using namespace taloruntest;

// Menu commands as the macro recorder writes them.
std::string menu_line(unsigned command)
{
  char line[96];
  std::snprintf(line, sizeof line, "APPLNWIN 00 MENUCMD 0 0000 %08X 00000000 TRUE TRUE\n", command);
  return line;
}
constexpr unsigned CMD_SAVE = 3, CMD_SAVE_AS = 4, CMD_IMPORT = 5, CMD_EXPORT = 6, CMD_EXIT = 15, CMD_UNDO = 18,
                   CMD_ZOOM_100 = 4129;  // 4129: F6

// A pause that lets the loop run the command before the next line plays.
std::string pause_line(int ms) { return "APPLNWIN 00 TICK " + std::to_string(ms) + " 0000\n"; }

// Keys on the frame reach the window with the focus: the open dialog's name field.
std::string key_lines(const std::string& text)
{
  auto key = [](unsigned message, unsigned vk) {
    char line[80];
    std::snprintf(line, sizeof line, "APPLNWIN 00 KEY 0 0000 %08X %08X\n", message, vk);
    return std::string(line);
  };
  constexpr unsigned DOWN_UP = 0, DOWN = 0x100, UP = 0x101, SHIFT = 0x10;
  std::string out;
  for (char c : text) {
    bool shift = (c >= 'A' && c <= 'Z') || c == '_';
    unsigned vk = c >= 'a' && c <= 'z'   ? unsigned(c - 'a' + 'A')
                  : c == '/'             ? 0xBFu
                  : c == '.'             ? 0xBEu
                  : c == '-' || c == '_' ? 0xBDu
                                         : unsigned(c);
    if (shift) out += key(DOWN, SHIFT);
    out += key(DOWN_UP, vk);
    if (shift) out += key(UP, SHIFT);
  }
  return out + key(DOWN_UP, 0x0D);
}

// A menu command whose file dialog the macro answers with a path.
std::string dialog_lines(unsigned command, const std::string& path)
{
  return menu_line(command) + pause_line(300) + key_lines(path) + pause_line(300);
}

// A press and release of the left button at a point of the frame's client area.
std::string click_lines(int x, int y)
{
  char line[160];
  std::snprintf(line, sizeof line,
                "APPLNWIN 00 MOUSE 100 0000 00000201 %08X %08X\nAPPLNWIN 00 MOUSE 0 0000 00000202 %08X %08X\n", x, y, x,
                y);
  return line;
}

std::string load_line(const std::string& path) { return "APPLNWIN 00 LOADFILE 0 0000 \"" + path + "\"\n"; }

class TaloE2E : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_FALSE(run.folder.empty());
    saved_sink = dsn_message_sink;
    dsn_message_sink = [](char kind, const char* text) { messages.push_back(std::string(1, kind) + ":" + text); };
    messages.clear();
  }
  void TearDown() override
  {
    dsn_message_sink = saved_sink;
    design_lock().set_name(nullptr, "SDF");
    chmod(fixture().c_str(), 0644);
  }
  std::string fixture() const { return run.folder + "/FIX.DSN"; }
  // A root sheet with three dots, written by the design writer.
  void write_fixture()
  {
    DESIGNDOC doc;
    reset_new_design(doc);
    for (int i = 0; i < 3; ++i) doc.current_data()->objects.insert(new DOTOBJ(IPOINT{i * 25400, -i * 25400}), 1);
    ASSERT_EQ(save_file(doc, fixture().c_str(), nullptr, 0, 1), 1);
    doc.clear();
    design_lock().set_name(nullptr, "SDF");
  }
  // Two dots a long way from the fixture's, as a section file.
  void write_section_file(const std::string& path)
  {
    OBJLIST objects;
    for (int i = 0; i < 2; ++i) {
      SCHOBJ* dot = new DOTOBJ(IPOINT{500000 + i * 25400, 500000});
      objects.insert(dot, 1);
      dot->tag();
    }
    IBOX box = IBOX_EMPTY;
    ASSERT_TRUE(objects.get_extent(1, box));
    MEMSTREAM out;
    ASSERT_EQ(write_section(objects, box, out), 1);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.buffer()), out.size());
    objects.clear();
  }
  // What the current sheet of a design file writes.
  std::string sheet_of(const std::string& path)
  {
    DESIGNDOC doc;
    uint8_t view[EDITOR_STATE_SIZE] = {};
    bool restored = false;
    if (!read_as_the_program(doc, path, view, restored)) return "unreadable " + path;
    MEMSTREAM out;
    write_objects(doc.current_data()->objects, out, 0);
    doc.clear();
    design_lock().set_name(nullptr, "SDF");
    return std::string(reinterpret_cast<const char*>(out.buffer()), size_t(out.size()));
  }
  // Read and written again as the program does, with its own save time.
  void expect_writes_back_the_same(const std::string& path)
  {
    EXPECT_EQ(written_again(path, run.folder + "/AGAIN.DSN"), file_bytes(path)) << path;
  }
  // Waits until standard error holds text `times` times (or the program ended).
  bool wait_error(const std::string& text, int times = 1)
  {
    const auto until = CLOCK::now() + std::chrono::seconds(60);
    while (CLOCK::now() < until) {
      const std::string e = run.error_text();
      int n = 0;
      for (size_t at = e.find(text); at != std::string::npos; at = e.find(text, at + 1)) ++n;
      if (n >= times) return true;
      if (!run.running()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  RUN run;
  static inline std::vector<std::string> messages;
  DSN_MESSAGE_SINK saved_sink = nullptr;
};

TEST_F(TaloE2E, AMacroLoadsZoomsSavesAndExitsAndTheSavedFileWritesBackTheSameBytes)
{
  write_fixture();
  const std::string before = file_bytes(fixture());
  run.write("run.mac", load_line(fixture()) + menu_line(CMD_ZOOM_100) + menu_line(CMD_SAVE) + menu_line(CMD_EXIT));
  ASSERT_TRUE(run.start("headless", {"-M=" + run.folder + "/run.mac"}));
  EXPECT_EQ(run.wait_exit(), 0) << run.error_text();
  EXPECT_EQ(run.error_text(), "");
  EXPECT_EQ(file_bytes(run.folder + "/Backup of FIX.DSN"), before);

  DESIGNDOC copy;
  uint8_t view[EDITOR_STATE_SIZE] = {};
  bool restored = false;
  ASSERT_TRUE(read_as_the_program(copy, fixture(), view, restored)) << (messages.empty() ? "" : messages.back());
  EXPECT_EQ(copy.current_data()->objects.count(), 3);
  copy.clear();
  design_lock().set_name(nullptr, "SDF");
  expect_writes_back_the_same(fixture());
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(TaloE2E, ASectionImportedThroughTheDialogAndAClickIsExportedUndoneAndTheDesignSavedAs)
{
  write_fixture();
  const std::string section = run.folder + "/part.SEC", exported = run.folder + "/OUT.SEC",
                    saved = run.folder + "/SAVED.DSN";
  write_section_file(section);
  // The click is well inside the edit window, which the placing drag holds the pointer to.
  run.write("run.mac", load_line(fixture()) + menu_line(CMD_ZOOM_100) + dialog_lines(CMD_IMPORT, section) +
                           click_lines(200, 200) + pause_line(300) + dialog_lines(CMD_EXPORT, exported) +
                           menu_line(CMD_UNDO) + dialog_lines(CMD_SAVE_AS, saved) + menu_line(CMD_EXIT));
  ASSERT_TRUE(run.start("headless", {"-M=" + run.folder + "/run.mac"}));
  EXPECT_EQ(run.wait_exit(), 0) << run.error_text();
  EXPECT_EQ(run.error_text(), "");

  // What was placed and still tagged went out as a section of its own.
  std::string bytes = file_bytes(exported);
  MEMSTREAM in(bytes.data(), int32_t(bytes.size()));
  SECTIONHEADER header;
  ASSERT_EQ(read_section_header(in, header), SECTIONHEAD::READ) << exported;
  OBJLIST objects, wires;
  read_section_objects(in, header, objects, wires);
  EXPECT_EQ(objects.count(), 2);
  objects.clear();
  wires.clear();

  // Undone: the sheet is the fixture's, byte for byte.
  EXPECT_EQ(sheet_of(saved), sheet_of(fixture()));
  expect_writes_back_the_same(saved);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(TaloE2E, SavingOverAReadOnlyDesignKeepsItModifiedAndExitAsksFirst)
{
  write_fixture();
  const std::string before = file_bytes(fixture());
  ASSERT_EQ(chmod(fixture().c_str(), 0444), 0);
  // Undo is a command that marks the design modified, with or without a step.
  run.write("run.mac", load_line(fixture()) + menu_line(CMD_UNDO) + menu_line(CMD_SAVE) + menu_line(CMD_EXIT));
  ASSERT_TRUE(run.start("headless", {"-M=" + run.folder + "/run.mac"}));
  const std::string refused = "File '" + fixture() + "' is read only!";
  // Save refused; Exit asks, and the headless answer is the default, Cancel.
  const std::string asked = "SAVE changes to current design?";
  ASSERT_TRUE(wait_error(asked)) << run.error_text();
  const std::string e = run.error_text();
  EXPECT_LT(e.find(refused), e.find(asked)) << e;
  EXPECT_TRUE(run.running()) << e;
  kill(run.pid, SIGTERM);
  EXPECT_EQ(run.wait_exit(), 1) << run.error_text();
  EXPECT_EQ(file_bytes(fixture()), before);
  EXPECT_FALSE(std::filesystem::exists(run.folder + "/Backup of FIX.DSN"));
}

TEST_F(TaloE2E, LoadingAMissingNameSaysItIsANewDesign)
{
  const std::string missing = run.folder + "/NOTHERE.DSN";
  run.write("run.mac", load_line(missing) + menu_line(CMD_EXIT));
  ASSERT_TRUE(run.start("headless", {"-M=" + run.folder + "/run.mac"}));
  const int status = run.wait_exit();
  const std::string e = run.error_text();
  EXPECT_NE(e.find("New design file: '" + missing + "'!"), std::string::npos) << e;
  // An error alert: a headless run ends with status 3.
  EXPECT_EQ(status, 3) << e;
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(TaloE2E, ExportWithNothingTaggedMakesNoFile)
{
  write_fixture();
  run.write("run.mac", load_line(fixture()) + menu_line(CMD_EXPORT) + menu_line(CMD_EXIT));
  ASSERT_TRUE(run.start("headless", {"-M=" + run.folder + "/run.mac"}));
  // Refused before any file dialog, with an error on the status line, which
  // headless reaches the error stream.
  EXPECT_EQ(run.wait_exit(), 3) << run.error_text();
  for (const auto& entry : std::filesystem::directory_iterator(run.folder))
    EXPECT_TRUE(entry.is_directory() || entry.path().extension() != ".SEC") << entry.path();
  EXPECT_EQ(run.error_text(), "Error: There are no tagged objects to export!\n");
}

TEST_F(TaloE2E, ImportingAFileThatIsNoSectionChangesNothing)
{
  write_fixture();
  const std::string text = run.folder + "/notes.SEC", saved = run.folder + "/SAVED.DSN";
  run.write("notes.SEC", "just some text\n");
  run.write("run.mac", load_line(fixture()) + dialog_lines(CMD_IMPORT, text) + dialog_lines(CMD_SAVE_AS, saved) +
                           menu_line(CMD_EXIT));
  ASSERT_TRUE(run.start("headless", {"-M=" + run.folder + "/run.mac"}));
  EXPECT_EQ(run.wait_exit(), 3) << run.error_text();
  EXPECT_EQ(run.error_text(), "Error: File " + text + " is not a section file!\n");
  EXPECT_EQ(sheet_of(saved), sheet_of(fixture()));
}

TEST_F(TaloE2E, AFileDialogStillOpenWhenTheMacroEndsIsCancelled)
{
  run.write("run.mac", menu_line(CMD_IMPORT));
  ASSERT_TRUE(run.start("headless", {"-M=" + run.folder + "/run.mac"}));
  ASSERT_TRUE(wait_error("GetOpenFileName: no answer on the headless display, cancelled")) << run.error_text();
  // The program goes on, waiting for input.
  EXPECT_TRUE(run.running());
  kill(run.pid, SIGTERM);
  EXPECT_EQ(run.wait_exit(), 1) << run.error_text();
}

}  // namespace
