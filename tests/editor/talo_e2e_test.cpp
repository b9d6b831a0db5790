// The talo program end to end without a display, driven by a hand-written
// macro: a fixture design loaded, zoomed, undone, saved and the program left;
// then the runs that must not lose anything: a read-only design, a missing one.
// The file dialogs (Import Section, Save As) take their answers from a queue
// inside the program, and no macro command answers them, so these runs go
// through Load and Save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "design/designdoc.h"
#include "design/dotobj.h"
#include "design/dsnfile.h"
#include "design/dsnsvc.h"
#include "design/lockfile.h"
#include "editor/dsnconfig_hook.h"
#include "graphics/builtin_styles.h"
#include "tests/editor/talo_run.h"

namespace {

using namespace taloruntest;

uint32_t stored_time = 0;
uint32_t stored_clock() { return stored_time; }

std::string file_bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Menu commands as the macro recorder writes them.
std::string menu_line(unsigned command)
{
  char line[96];
  std::snprintf(line, sizeof line, "APPLNWIN 00 MENUCMD 0 0000 %08X 00000000 00000000 00000000\n", command);
  return line;
}
constexpr unsigned CMD_SAVE = 3, CMD_EXPORT = 6, CMD_EXIT = 15, CMD_UNDO = 18, CMD_ZOOM_100 = 4129;  // 4129: F6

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
    DESIGNDOC::clock = saved_clock;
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
  // Waits until standard error holds text `times` times (or the program ended).
  bool wait_error(const std::string& text, int times = 1)
  {
    const auto until = CLOCK::now() + std::chrono::seconds(30);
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
  uint32_t (*saved_clock)() = DESIGNDOC::clock;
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

  // Read and written again as the program does: over the built-in styles, the
  // editor's configuration reader and writer.
  install_design_config_io();
  load_builtin_styles();
  DESIGNDOC copy;
  uint8_t view[EDITOR_STATE_SIZE] = {};
  bool restored = false;
  ASSERT_EQ(load_file(copy, fixture().c_str(), view, EDITOR_STATE_SIZE, 1, &restored), DESIGN_READ)
      << (messages.empty() ? "" : messages.back());
  ASSERT_NE(copy.current_data(), nullptr);
  EXPECT_EQ(copy.current_data()->objects.count(), 3);
  stored_time = copy.header.modified;
  DESIGNDOC::clock = stored_clock;
  const std::string again = run.folder + "/AGAIN.DSN";
  ASSERT_EQ(save_file(copy, again.c_str(), restored ? view : nullptr, restored ? EDITOR_STATE_SIZE : 0, 1), 1);
  EXPECT_EQ(file_bytes(again), file_bytes(fixture()));
  copy.clear();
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
  // The alert informs: no error, so the run ends well.
  EXPECT_EQ(status, 0) << e;
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(TaloE2E, ExportWithNothingTaggedMakesNoFile)
{
  write_fixture();
  run.write("run.mac", load_line(fixture()) + menu_line(CMD_EXPORT) + menu_line(CMD_EXIT));
  ASSERT_TRUE(run.start("headless", {"-M=" + run.folder + "/run.mac"}));
  // Refused before any file dialog, with an error on the status line (which
  // reaches no stream headless, but counts for the status).
  EXPECT_EQ(run.wait_exit(), 3) << run.error_text();
  for (const auto& entry : std::filesystem::directory_iterator(run.folder))
    EXPECT_TRUE(entry.is_directory() || entry.path().extension() != ".SEC") << entry.path();
  EXPECT_EQ(run.error_text().find("no answer on the headless display"), std::string::npos) << run.error_text();
}

}  // namespace
