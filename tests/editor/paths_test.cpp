// Program folders from the program path and XDG_DATA_HOME, the default paths
// and their fall-back when too long, the private user folder, and the
// editor-state block's byte layout.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "editor/editctx.h"
#include "editor/editor_view.h"
#include "editor/paths.h"
#include "platform/base/lebytes.h"
#include "tests/support/config_home.h"

namespace {

// Runs fixed program, XDG and home strings through derive_program_paths, then hands such a
// PROGRAM_PATHS to default_paths to see how the search and output paths are joined and when they
// are dropped. make_private_dir is tried on a real folder tree, and the editor-state test writes
// an EDITCTX into bytes and reads it back into a second one. The last test swaps the global editor
// view, which has to be put back before the local view it points to goes out of scope.
struct PATHS_CASE {
  const char* program;
  const char* xdg;  // null: unset
  const char* home;
  const char* program_dir;
  const char* data_dir;
  const char* user_dir;
};

TEST(ProgramPaths, FromProgramPathAndEnvironment)
{
  // The data folder hangs off the parent of the program's folder: /usr/local/bin/talo gives
  // /usr/local, then /share/talo. At the root the parent is the root itself, so /talo gives
  // /share/talo without a doubled slash.
  const PATHS_CASE cases[] = {
      // installed copy; XDG_DATA_HOME unset
      {"/usr/local/bin/talo", nullptr, "/home/ann", "/usr/local/bin", "/usr/local/share/talo",
       "/home/ann/.local/share/talo"},
      // build tree; a relative XDG_DATA_HOME is ignored
      {"/work/Talo/build/debug/bin/talo", "data", "/home/ann", "/work/Talo/build/debug/bin",
       "/work/Talo/build/debug/share/talo", "/home/ann/.local/share/talo"},
      // absolute XDG_DATA_HOME, case kept
      {"/opt/Talo/bin/talo", "/Data/Mine", "/home/ann", "/opt/Talo/bin", "/opt/Talo/share/talo", "/Data/Mine/talo"},
      // empty XDG_DATA_HOME, trailing slash on it elsewhere
      {"/opt/x/bin/talo", "", "/home/ann/", "/opt/x/bin", "/opt/x/share/talo", "/home/ann/.local/share/talo"},
      {"/talo", "/x/", "/root", "/", "/share/talo", "/x/talo"},
  };
  for (const PATHS_CASE& c : cases) {
    SCOPED_TRACE(c.program);
    const PROGRAM_PATHS p = derive_program_paths(c.program, c.xdg, c.home);
    EXPECT_EQ(p.program_dir, c.program_dir);
    EXPECT_EQ(p.data_dir, c.data_dir);
    EXPECT_EQ(p.user_dir, c.user_dir);
  }
}

TEST(ProgramPaths, SelfPathIsThisTest)
{
  const std::string self = self_program_path();
  ASSERT_FALSE(self.empty());
  // Holds only while the test executable's path contains this name, so renaming the build target
  // means changing it here.
  EXPECT_NE(self.find("test_editor_paths"), std::string::npos);
}

TEST(ProgramPaths, DefaultsJoinWithSlash)
{
  const PROGRAM_PATHS p = derive_program_paths("/opt/Talo/bin/talo", "/D", "/h");
  const DEFAULT_PATHS d = default_paths(p);
  EXPECT_FALSE(d.shortened);
  EXPECT_EQ(d.library, "/D/talo;/opt/Talo/share/talo");
  EXPECT_EQ(d.module, "/D/talo/MODELS");
  EXPECT_EQ(d.results, "/D/talo/RESULTS");
}

TEST(ProgramPaths, TooLongDefaultsFallBackNeverCut)
{
  PROGRAM_PATHS p;
  p.data_dir = "/usr/share/talo";
  // user_dir sized so each default is exactly at or one past its limit
  struct {
    // Full length of user_dir, its leading slash included. data_dir has 15 characters, so the
    // first row's library path is (LIBRARY_PATH_MAX - 16) + 1 + 15, exactly the limit, and the
    // second row's is one over. The 7 and 8 in the later rows are the lengths of /MODELS and
    // /RESULTS.
    size_t user_length;
    // The fourth row gives a results path of MODULE_PATH_MAX + 2 characters and expects it kept,
    // so RESULTS_PATH_MAX must be larger than MODULE_PATH_MAX by at least 2.
    bool library_kept, module_kept, results_kept;
  } cases[] = {
      {LIBRARY_PATH_MAX - 1 - p.data_dir.size(), true, true, true},
      {LIBRARY_PATH_MAX - p.data_dir.size(), false, true, true},
      {MODULE_PATH_MAX - 7, false, true, true},
      {MODULE_PATH_MAX - 6, false, false, true},
      {RESULTS_PATH_MAX - 8, false, false, true},
      {RESULTS_PATH_MAX - 7, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user_length);
    p.user_dir = "/" + std::string(c.user_length - 1, 'u');
    const DEFAULT_PATHS d = default_paths(p);
    // The library path can fall back to the shared folder alone; the module and results paths have
    // no second folder and become empty.
    EXPECT_EQ(d.library, c.library_kept ? p.user_dir + ";" + p.data_dir : p.data_dir);
    EXPECT_EQ(d.module, c.module_kept ? p.user_dir + "/MODELS" : "");
    EXPECT_EQ(d.results, c.results_kept ? p.user_dir + "/RESULTS" : "");
    EXPECT_EQ(d.shortened, !(c.library_kept && c.module_kept && c.results_kept));
    EXPECT_LE(d.library.size(), LIBRARY_PATH_MAX);
  }
  // One character over the limit with its slash, so even data_dir alone does not fit.
  p.data_dir = "/" + std::string(LIBRARY_PATH_MAX, 'd');
  EXPECT_EQ(default_paths(p).library, "");
}

TEST(ProgramPaths, UserFolderMadePrivateWithParents)
{
  const std::string root = make_config_home("editorpaths");
  ASSERT_FALSE(root.empty());
  const PROGRAM_PATHS p = derive_program_paths("/opt/t/bin/talo", (root + "/xdg").c_str(), "/nowhere");
  // The test itself creates neither xdg nor the talo folder below it; both have to come from this
  // call, each with mode 0700.
  ASSERT_TRUE(make_private_dir(p.user_dir));
  struct stat st;
  ASSERT_EQ(stat(p.user_dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((root + "/xdg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(make_private_dir(p.user_dir));  // already there
  // a file in the way is no folder
  const std::string file = root + "/plain";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_TRUE(f);
  std::fclose(f);
  EXPECT_FALSE(make_private_dir(file));
  EXPECT_FALSE(make_private_dir(file + "/below"));
  remove_config_home(root);
}

TEST(EditorState, BlockLayoutRoundTrips)
{
  EDITCTX a;
  a.mode = 24;
  a.sheet_box = IBOX::raw(-12700000, -8890000, 12700000, 8890000);
  a.pan_centre = {-5, 7};
  a.zoom_setting = -1;
  a.zoom = 1000;
  a.grid_shown = 1;
  a.xcursor = 32;
  a.grid_step = 254000;
  a.snap_index = 3;
  a.snap_step = 1270000;
  a.hit_tolerance = 635000;
  a.realtime_snap = -2;
  a.auto_router = 1;
  a.origin = {99, 99};
  uint8_t bytes[EDITOR_STATE_SIZE];
  // Offsets 28 and 32 are expected to read 0, which holds only if the writer stores zeros there
  // instead of skipping them.
  std::memset(bytes, 0xCC, sizeof bytes);
  write_editor_state(a, bytes);
  const struct {
    size_t offset, size;
    int64_t value;
  } fields[] = {{0, 4, 24}, {4, 4, -12700000}, {16, 4, 8890000}, {20, 4, -5}, {24, 4, 7},  {28, 4, 0},
                {32, 4, 0}, {36, 4, -1},       {40, 4, 1000},    {44, 2, 1},  {46, 2, 32}, {48, 4, 254000},
                {52, 4, 3}, {56, 4, 1270000},  {60, 4, 635000},  {64, 2, -2}, {66, 2, 1}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.offset);
    // The cast to the field's own signed width restores negatives: the bytes of -2 at offset 64
    // read as 65534 without it.
    const int64_t got = f.size == 4 ? static_cast<int32_t>(get_le32(bytes + f.offset))
                                    : static_cast<int16_t>(get_le16(bytes + f.offset));
    EXPECT_EQ(got, f.value);
  }
  EDITCTX b;
  read_editor_state(b, bytes);
  uint8_t again[EDITOR_STATE_SIZE];
  write_editor_state(b, again);
  EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);
  EXPECT_EQ(b.sheet_box.x2, 12700000);
  EXPECT_EQ(b.origin, IPOINT{});  // not part of the block
}

struct RECORDING_VIEW : EDITOR_VIEW {
  std::string calls;
  void redraw_all() override { calls += "redraw;"; }
  void pan_to(IPOINT centre, int32_t zoom, bool redraw) override
  {
    // A trailing + marks redraw as true; pan_to({1, -2}, 100, false) adds "pan 1,-2@100;".
    calls += "pan " + std::to_string(centre.x) + "," + std::to_string(centre.y) + "@" + std::to_string(zoom) +
             (redraw ? "+;" : ";");
  }
};

TEST(EditorView, InstalledViewTakesCallsUntilRemoved)
{
  editor_view().redraw_all();  // the idle view: nothing happens
  RECORDING_VIEW view;
  set_editor_view(&view);
  editor_view().pan_to({1, -2}, 100, false);
  editor_view().redraw_all();
  editor_view().set_mru_size(4);  // not recorded by this view
  // Has to come before view leaves scope, and the redraw after it must no longer reach view.
  set_editor_view(nullptr);
  editor_view().redraw_all();
  EXPECT_EQ(view.calls, "pan 1,-2@100;redraw;");
}

}  // namespace
