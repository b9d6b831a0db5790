// FILESELECTOR, the simple chooser, and the file dialog under the
// framework's hooks.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/config.h"
#include "platform/kernel/registry.h"
#include "platform/res/res.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/basectrl.h"
#include "winframe/ctrllib.h"
#include "winframe/filesel.h"
#include "winframe/form.h"
#include "winframe/winclass.h"

namespace {
namespace fs = std::filesystem;

// A literal with its inner terminators, without the last.
template <std::size_t N>
std::string bytes(const char (&s)[N])
{
  // The length is passed because a string built from the pointer alone would stop at the first
  // terminator. For "All Files\0*.*\0\0" N is 16: the 15 characters written out, two closing
  // terminators among them, stay, and the one the language adds is dropped.
  return std::string(s, N - 1);
}

// Gives each test a registry, a frame and a folder holding two small files, whose names differ in
// case. The dialog answers, the modal switch and the current directory outlive a test, so TearDown
// puts them back, even after a failed ASSERT has cut the test short.
class FILESEL_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    open_test_registry();
    open_frame_with_controls();
    folder = runtime + "/designs";
    fs::create_directories(folder);
    for (const char* n : {"A.MAC", "b.mac"}) std::ofstream(folder + "/" + n) << "x";
    clear_commdlg_answers();
    // A dialog without OFN_NOCHANGEDIR moves the whole process to the chosen folder, so the
    // starting directory is noted here.
    was = fs::current_path();
  }
  void TearDown() override
  {
    fs::current_path(was);
    set_commdlg_modal_when_headless(false);
    clear_commdlg_answers();
    // The controls are finished while the registry is still open, the reverse of the order in
    // SetUp.
    done_controls();
    close_test_registry();
    WINFRAME_TEST::TearDown();
  }
  static std::string filter_text(const FILESELECTOR& fs) { return fs.filter(); }
  std::string folder;
  fs::path was;
};

TEST_F(FILESEL_TEST, ModeMakesTheFilterFlagsAndDefaultExtension)
{
  // A filter is name/pattern pairs split by slashes. The extension comes from the pattern the
  // index picks: index 2 of the first case picks *.dsn and gives "dsn", and *.sch;*.dsn gives its
  // first, "sch". A pattern with no dot, or a wildcard after it, gives "". Index 5 on a single
  // pair comes back as 1.
  struct CASE {
    const char* filter;
    std::int32_t flags;
    int index;
    std::string dialog_filter;
    const char* ext;
    DWORD index_out;
    DWORD must;
  } cases[] = {
      {"Designs/*.dsn/All Files/*.*", 0, 2, bytes("Designs\0*.dsn\0All Files\0*.*\0\0"), "dsn", 2, OFN_FILEMUSTEXIST},
      {"All Files/*.*/Designs/*.dsn", INT32_MIN, 1, bytes("All Files\0*.*\0Designs\0*.dsn\0\0"), "", 1,
       OFN_OVERWRITEPROMPT},
      {"Makefiles/Makefile", 0, 1, bytes("Makefiles\0Makefile\0\0"), "", 1, OFN_FILEMUSTEXIST},
      {"Macros/*.m?c", 0, 1, bytes("Macros\0*.m?c\0\0"), "", 1, OFN_FILEMUSTEXIST},
      {"Both/*.sch;*.dsn", 0, 1, bytes("Both\0*.sch;*.dsn\0\0"), "sch", 1, OFN_FILEMUSTEXIST},
      {nullptr, 0, 5, bytes("All Files\0*.*\0\0"), "", 1, OFN_FILEMUSTEXIST},
      {"", INT32_MIN, 5, bytes("All Files\0*.*\0\0"), "", 1, OFN_OVERWRITEPROMPT},
  };
  for (const CASE& c : cases) {
    // None of these values turns up in the expectations, so set_mode has to replace what the
    // constructor put there.
    FILESELECTOR f("unused", 3, "*.x");
    // The sign bit chooses saving and does not reach ofn.Flags, while OFN_NOCHANGEDIR passes
    // through.
    f.set_mode("Load", c.flags | static_cast<std::int32_t>(OFN_NOCHANGEDIR), c.filter, c.index);
    const char* name = c.filter ? c.filter : "(null)";
    EXPECT_EQ(filter_text(f), c.dialog_filter) << name;
    EXPECT_STREQ(f.default_ext(), c.ext) << name;
    EXPECT_EQ(f.ofn.nFilterIndex, c.index_out) << name;
    EXPECT_EQ(f.is_save, c.flags < 0 ? 1 : 0) << name;
    DWORD always = OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR | c.must;
    EXPECT_EQ(f.ofn.Flags, always) << name;
    // ofn points into the object's own buffer, so the object must stay where it is while a dialog
    // uses it.
    EXPECT_EQ(f.ofn.lpstrFile, f.path);
    EXPECT_EQ(f.ofn.nMaxFile, 517u);
  }
}

TEST_F(FILESEL_TEST, ChooseReturnsItselfWithThePathOrNullOnCancel)
{
  FILESELECTOR f;
  f.set_mode("Save Design", INT32_MIN | static_cast<std::int32_t>(OFN_NOCHANGEDIR), "Designs/*.dsn", 1);
  // A bare name is resolved against the folder of the start path and takes the default extension:
  // "new" from A.MAC becomes new.dsn beside it.
  queue_commdlg_answer(commdlg_file("new"));
  ASSERT_EQ(f.choose(frame.hwnd, (folder + "/A.MAC").c_str()), &f);
  EXPECT_EQ(std::string(f.path), folder + "/new.dsn");
  queue_commdlg_answer(commdlg_cancel());
  EXPECT_EQ(f.run(nullptr), nullptr);
  EXPECT_EQ(std::string(f.path), folder + "/new.dsn");
  // A start that does not parse leaves an empty path, or the text itself for a save dialog.
  EXPECT_EQ(f.set_path(""), nullptr);
  EXPECT_STREQ(f.path, "");
  // 600 characters exceed the 517 of nMaxFile, and the path ends up empty rather than cut off.
  EXPECT_EQ(f.set_path(std::string(600, 'x').c_str()), nullptr);
  EXPECT_STREQ(f.path, "");
}

TEST_F(FILESEL_TEST, SimpleChooserKeepsTheChosenFolderWithFlagEight)
{
  char kept[261] = "";
  queue_commdlg_answer(commdlg_file(folder + "/A.MAC"));
  // Flag 8 writes the chosen file's folder into kept, 4 insists that the file exists, and without
  // the 1 the later call with 8 alone is refused.
  const char* chosen = choose_file_simple("Play Macro", "Macro files/*.mac", kept, nullptr, 1 | 4 | 8);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(std::string(chosen), folder + "/A.MAC");
  EXPECT_EQ(std::string(kept), folder);
  EXPECT_EQ(fs::current_path().string(), folder);  // no OFN_NOCHANGEDIR here
  // The folder of a file in the root is "/" and not an empty text. Flag 4 is left out below, so
  // the file need not exist.
  queue_commdlg_answer(commdlg_file("/A.MAC"));
  ASSERT_NE(choose_file_simple("Play Macro", "Macro files/*.mac", kept, nullptr, 1 | 8), nullptr);
  EXPECT_STREQ(kept, "/");
  // Cancel, and a mode that is neither open nor save, give null and keep the folder.
  queue_commdlg_answer(commdlg_cancel());
  EXPECT_EQ(choose_file_simple("Play Macro", "Macro files/*.mac", kept, nullptr, 1 | 8), nullptr);
  EXPECT_EQ(choose_file_simple("Play Macro", "Macro files/*.mac", kept, nullptr, 8), nullptr);
  EXPECT_STREQ(kept, "/");
  // A missing file with flag 4 is refused.
  queue_commdlg_answer(commdlg_file(folder + "/none.mac"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(choose_file_simple("Play Macro", "Macro files/*.mac", kept, nullptr, 1 | 4), nullptr);
  testing::internal::GetCapturedStderr();
}

TEST_F(FILESEL_TEST, TheFrameworkHookWrapsEveryChildUnderItsOwnNameAndLeavesNothing)
{
  set_commdlg_modal_when_headless(true);
  // The hook is a plain function pointer, so its lambda cannot capture and shares its findings
  // through statics. They are cleared below because they would survive a repeated run.
  static std::vector<std::string> names;
  static int children;
  static bool property_after_destroy;
  // Each child's own procedure before the wrapping, and whether it is back
  // (with no object property left) once the hook has unwrapped.
  static std::vector<std::pair<HWND, LONG_PTR>> procedures;
  static int restored, wrapped_during;
  names.clear();
  procedures.clear();
  children = restored = wrapped_during = 0;
  // Starts as true so that the final check passes only if the hook really saw WM_DESTROY.
  property_after_destroy = true;
  char file[261] = "";
  OPENFILENAME ofn;
  ofn.hwndOwner = frame.hwnd;
  ofn.lpstrFilter = "Macro files\0*.mac\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.Flags = OFN_ENABLEHOOK | OFN_NOCHANGEDIR;
  ofn.lpfnHook = [](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
    if (m == WM_INITDIALOG)
      for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        procedures.emplace_back(c, GetWindowLongPtr(c, GWLP_WNDPROC));
    // The order matters: the procedures are noted before this call wraps the children, and the
    // counts below are taken after it. At WM_DESTROY the children still exist, so their procedures
    // can be read once it has unwrapped them.
    INT_PTR r = commdlghookfn(h, m, w, l);
    if (m == WM_INITDIALOG) {
      auto* list = static_cast<CONTROLLIST*>(GetProp(h, "QXCTRLS"));
      for (int i = 0; list && i < list->count; ++i) names.push_back(list->at(i)->name);
      for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++children;
      for (auto& [c, proc] : procedures) wrapped_during += GetWindowLongPtr(c, GWLP_WNDPROC) != proc;
    }
    if (m == WM_DESTROY) {
      property_after_destroy = GetProp(h, "QXCTRLS") != nullptr;
      for (auto& [c, proc] : procedures)
        restored += GetWindowLongPtr(c, GWLP_WNDPROC) == proc && !GetProp(c, thisptr_name());
    }
    return r;
  };
  // Queued beforehand, since GetOpenFileName does not return until the dialog has closed.
  headless_key(VK_ESCAPE, true, 20);
  headless_key(VK_ESCAPE, false);
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(static_cast<int>(names.size()), children);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  // Once sorted, equal names would be neighbours, so unique finding nothing to drop proves all
  // names differ.
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (const char* id : {"0001", "0002", "0460", "0470", "0471", "0480"})
    EXPECT_NE(std::find(names.begin(), names.end(), id), names.end()) << id;
  EXPECT_FALSE(property_after_destroy);
  EXPECT_EQ(wrapped_during, children);  // every child ran through its wrapper
  EXPECT_EQ(restored, children);
}

TEST_F(FILESEL_TEST, ResizeSettingEnlargesTheDialogCentredOverTheFrame)
{
  set_commdlg_modal_when_headless(true);
  static RECT plain, enlarged, list, ok;
  // Opens the dialog, measures it from a timer while its modal loop runs, then lets Escape close
  // it. The rectangles and target are static because the timer's callback cannot capture.
  auto run = [this](RECT* out) {
    static RECT* target;
    target = out;
    SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      HWND d = FindWindow("#32770", nullptr);
      GetWindowRect(d, target);
      if (target == &enlarged) {
        GetWindowRect(GetDlgItem(d, 0x460), &list);
        GetWindowRect(GetDlgItem(d, IDOK), &ok);
      }
    });
    headless_key(VK_ESCAPE, true, 20);
    headless_key(VK_ESCAPE, false);
    FILESELECTOR f;
    f.set_mode("Load", static_cast<std::int32_t>(OFN_NOCHANGEDIR), "Designs/*.dsn", 1);
    EXPECT_EQ(f.choose(frame.hwnd, nullptr), nullptr);
  };
  run(&plain);
  config_put_int(nullptr, "ResizeOpenDialogue", 15);
  run(&enlarged);
  int w = plain.right - plain.left, h = plain.bottom - plain.top;
  // The setting counts in tenths: with 15 a width of 401 becomes 6015 / 10 = 601, rounded down.
  EXPECT_EQ(enlarged.right - enlarged.left, w * 15 / 10);
  EXPECT_EQ(enlarged.bottom - enlarged.top, h * 15 / 10);
  RECT fr;
  GetWindowRect(frame.hwnd, &fr);
  // Halving odd sums rounds, hence the tolerance of one pixel.
  EXPECT_NEAR((enlarged.left + enlarged.right) / 2, (fr.left + fr.right) / 2, 1);
  EXPECT_NEAR((enlarged.top + enlarged.bottom) / 2, (fr.top + fr.bottom) / 2, 1);
  // The list fills the width, the OK button sits at the right margin.
  EXPECT_EQ(ok.right - ok.left > 0, true);
  EXPECT_EQ(enlarged.right - ok.right > 0, true);
  EXPECT_LT(list.bottom, ok.top);
}
}  // namespace
