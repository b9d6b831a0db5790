// Message boxes, the clipboard, and finding another process's window.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/kernel/runtime_dir.h"
#include "platform/kernel/window_registry.h"
#include "tests/platform/wm_fixture.h"

namespace {
TEST_F(WM_TEST, MessageBoxAnswersWithTheDefaultButtonOrTheAnswerer)
{
  EXPECT_EQ(MessageBox(nullptr, "Save changes?", "TALO", MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(MessageBox(nullptr, "Save changes?", "TALO", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "Done", "TALO", MB_OK), IDOK);
  set_message_box_answer([](HWND, LPCSTR text, LPCSTR, UINT type) {
    return std::strcmp(text, "Retry?") == 0 && (type & MB_TYPEMASK) == MB_RETRYCANCEL ? IDCANCEL : IDOK;
  });
  EXPECT_EQ(MessageBox(nullptr, "Retry?", "TALO", MB_RETRYCANCEL), IDCANCEL);
}

TEST_F(WM_TEST, ClipboardTextRoundTrip)
{
  HWND h = top();
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(h));
  EXPECT_FALSE(OpenClipboard(h));
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 6);
  std::strcpy(static_cast<char*>(GlobalLock(mem)), "R1 10");
  GlobalUnlock(mem);
  SetClipboardData(CF_TEXT, mem);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(got);
  EXPECT_STREQ(static_cast<char*>(GlobalLock(got)), "R1 10");
  GlobalUnlock(got);
  EmptyClipboard();
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  CloseClipboard();
}

TEST_F(WM_TEST, FindWindowFindsOwnWindowsFirstThenOtherProcesses)
{
  std::string dir = ::testing::TempDir() + "talo-find-" + std::to_string(getpid());
  set_runtime_dir_for_tests(dir);
  int go[2], ready[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    registry_add_window(0x20002, "QX_TALO_DClkNoDC");
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(go[0], &c, 1) != 1) _exit(2);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  HWND other = FindWindow("QX_TALO_DClkNoDC", nullptr);
  ASSERT_TRUE(other);
  EXPECT_TRUE(IsWindow(other));
  DWORD owner = 0;
  GetWindowThreadProcessId(other, &owner);
  EXPECT_EQ(owner, static_cast<DWORD>(pid));
  char name[64];
  GetClassName(other, name, sizeof name);
  EXPECT_STREQ(name, "QX_TALO_DClkNoDC");
  EXPECT_EQ(SendMessage(other, WM_CLOSE, 0, 0), 0);  // messages never cross processes
  HWND mine = top("PLAIN");
  EXPECT_EQ(FindWindow("PLAIN", nullptr), mine);
  ASSERT_EQ(write(go[1], &c, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_FALSE(IsWindow(other));
  EXPECT_EQ(FindWindow("QX_TALO_DClkNoDC", nullptr), nullptr);
  DestroyWindow(mine);
}
}  // namespace

namespace {
bool null_cursor_loader(HINSTANCE, LPCSTR name, CURSOR_SHAPE* shape)
{
  if (IS_INTRESOURCE(name) || std::strcmp(name, "NULLCURSOR") != 0) return false;
  shape->width = shape->height = 32;
  shape->and_plane.assign(128, 0xFF);  // all transparent
  shape->xor_plane.assign(128, 0x00);
  return true;
}

TEST_F(WM_TEST, ResourceCursorsComeFromTheLoaderAndAreShared)
{
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(1);
  EXPECT_EQ(LoadCursor(inst, "NULLCURSOR"), nullptr);  // no resources yet
  set_cursor_resource_loader(null_cursor_loader);
  HCURSOR c = LoadCursor(inst, "NULLCURSOR");
  ASSERT_TRUE(c);
  EXPECT_EQ(LoadCursor(inst, "nullcursor"), c);
  EXPECT_EQ(LoadCursor(inst, "OTHER"), nullptr);
  HWND h = top();
  headless_move(POINT{150, 150});
  pump();
  SetCursor(c);
  ASSERT_TRUE(headless_cursor());
  EXPECT_EQ(headless_cursor()->system_id, 0);
  EXPECT_EQ(headless_cursor()->and_plane.size(), 128u);
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(headless_cursor(), nullptr);  // hidden while the count is negative
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(headless_cursor());
  BYTE planes[2 * 16] = {};
  HCURSOR made = CreateCursor(inst, 1, 2, 16, 16, planes, planes);
  ASSERT_TRUE(made);
  EXPECT_TRUE(DestroyCursor(made));
  EXPECT_FALSE(DestroyCursor(made));
  set_cursor_resource_loader(nullptr);
  DestroyWindow(h);
}
}  // namespace
