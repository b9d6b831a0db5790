// The save dialog on a real X server, typed into by xdotool: a name comes
// back with the default extension, and an existing file is replaced only
// once the overwrite prompt is answered Yes.
#include <gtest/gtest.h>
// after gtest: Xlib defines None
#include <X11/Xlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display/x11.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/user.h"
#include "tests/support/x11_display.h"

namespace {
struct TYPING {
  std::string display;
  HWND file_dialog = nullptr;
  int stage = 0;  // 0 the name, 1 the prompt's answer, 2 done
  bool expect_prompt = false;
};
TYPING typing;

void xdotool(const std::vector<std::string>& args)
{
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  TOOL_RESULT r = run_x_tool(argv, typing.display);
  EXPECT_EQ(r.status, 0) << argv[1] << ": " << r.err;
}

// Runs inside the dialog's loop: types the name once the dialog shows, then
// answers the overwrite prompt when one comes.
void type_into_dialog(HWND, UINT, UINT_PTR id, DWORD)
{
  HWND active = GetActiveWindow();
  char cls[16] = "";
  if (active) GetClassName(active, cls, sizeof cls);
  if (std::strcmp(cls, "#32770") != 0 || !IsWindowVisible(active)) return;
  if (typing.stage == 0) {
    typing.file_dialog = active;
    xdotool({"windowfocus", "--sync", std::to_string(x11_window_id(active))});
    xdotool({"type", "--delay", "20", "newname"});
    xdotool({"key", "Return"});
    typing.stage = typing.expect_prompt ? 1 : 2;
  } else if (typing.stage == 1 && active != typing.file_dialog) {
    xdotool({"windowfocus", "--sync", std::to_string(x11_window_id(active))});
    xdotool({"key", "y"});
    typing.stage = 2;
  }
  if (typing.stage == 2) KillTimer(nullptr, id);
}

class X11_FILEDLG_TEST : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    if (!display_ready()) return;
    folder = runtime + "/files";
    std::filesystem::create_directories(folder);
    typing = TYPING{};
    typing.display = server.display();
  }
  BOOL save(char* file, std::size_t size)
  {
    OPENFILENAME ofn;
    ofn.lpstrFilter = "Designs\0*.dsn\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = static_cast<DWORD>(size);
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrDefExt = "dsn";
    ofn.Flags = OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    SetTimer(nullptr, 0, 50, type_into_dialog);
    return GetSaveFileName(&ofn);
  }
  std::string folder;
};

TEST_F(X11_FILEDLG_TEST, ATypedNameGetsTheDefaultExtensionAndAnExistingOneIsAskedFor)
{
  if (!display_ready()) return;
  char file[512] = "";
  ASSERT_TRUE(save(file, sizeof file));
  EXPECT_EQ(std::string(file), folder + "/newname.dsn");
  std::ofstream(folder + "/newname.dsn") << "design";
  typing.stage = 0;
  typing.expect_prompt = true;
  file[0] = 0;
  ASSERT_TRUE(save(file, sizeof file));
  EXPECT_EQ(typing.stage, 2);
  EXPECT_EQ(std::string(file), folder + "/newname.dsn");
}
}  // namespace
