// Message boxes, the clipboard, and finding another process's window.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/gdi/metafile.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/kernel/window_registry.h"
#include "tests/platform/wm_fixture.h"

namespace {
TEST_F(WM_TEST, MessageBoxAnswersWithTheDefaultButtonOrTheAnswerer)
{
  // Nothing is pressed here: the box returns its default button at once, the first one unless a
  // flag such as MB_DEFBUTTON3 picks another.
  EXPECT_EQ(MessageBox(nullptr, "Save changes?", "TALO", MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(MessageBox(nullptr, "Save changes?", "TALO", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "Done", "TALO", MB_OK), IDOK);
  // The answer is IDCANCEL only when both text and type arrive intact. Otherwise it is IDOK, which
  // a retry box cannot give, so a mix-up would show.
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
  // An open clipboard refuses a second open, even from the window that holds it.
  EXPECT_FALSE(OpenClipboard(h));
  EmptyClipboard();
  // Six bytes hold the five characters and the terminating zero.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 6);
  std::strcpy(static_cast<char*>(GlobalLock(mem)), "R1 10");
  GlobalUnlock(mem);
  // From here the clipboard owns the memory, so the test does not free it.
  SetClipboardData(CF_TEXT, mem);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(got);
  EXPECT_STREQ(static_cast<char*>(GlobalLock(got)), "R1 10");
  // The handle still belongs to the clipboard, so it is unlocked before EmptyClipboard drops it.
  GlobalUnlock(got);
  EmptyClipboard();
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  CloseClipboard();
}

TEST_F(WM_TEST, FindWindowFindsOwnWindowsFirstThenOtherProcesses)
{
  // One pipe tells the parent that the window is registered; the other keeps the child alive until
  // the parent has finished looking at it.
  int go[2], ready[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  // The child leaves through _exit on each path, so it never runs the rest of the tests or the
  // parent's exit handlers.
  if (pid == 0) {
    registry_add_window(0x20002, "QX_TALO_DClkNoDC");
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(go[0], &c, 1) != 1) _exit(2);
    _exit(0);
  }
  char c;
  // This blocks until the child has registered its window; without it FindWindow could look too
  // early.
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
  // The child does not unregister its window, so its end alone must make the handle stale. Waiting
  // first ensures the process is gone before that is checked.
  waitpid(pid, &status, 0);
  EXPECT_FALSE(IsWindow(other));
  EXPECT_EQ(FindWindow("QX_TALO_DClkNoDC", nullptr), nullptr);
  DestroyWindow(mine);
}
}  // namespace

namespace {
bool null_cursor_loader(HINSTANCE, LPCSTR name, CURSOR_SHAPE* shape)
{
  // A numeric resource id is not a pointer to text, so it must be ruled out before strcmp reads
  // it.
  if (IS_INTRESOURCE(name) || std::strcmp(name, "NULLCURSOR") != 0) return false;
  // One bit per pixel makes each 32 by 32 plane 32 * 32 / 8 = 128 bytes.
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
  // The loader compares case exactly, so this spelling must be folded before reaching it or
  // matched with the cursor already loaded.
  EXPECT_EQ(LoadCursor(inst, "nullcursor"), c);
  EXPECT_EQ(LoadCursor(inst, "OTHER"), nullptr);
  HWND h = top();
  // The pointer is moved and the queue pumped first, so a cursor change caused by the move cannot
  // come after SetCursor.
  headless_move(POINT{150, 150});
  pump();
  SetCursor(c);
  ASSERT_TRUE(headless_cursor());
  EXPECT_EQ(headless_cursor()->system_id, 0);
  EXPECT_EQ(headless_cursor()->and_plane.size(), 128u);
  // ShowCursor returns the new count, which starts at 0: hiding gives -1 and showing again gives
  // 0.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(headless_cursor(), nullptr);  // hidden while the count is negative
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(headless_cursor());
  // A 16 by 16 plane at one bit per pixel takes 2 bytes in each of 16 rows; the same zeros serve
  // as both planes.
  BYTE planes[2 * 16] = {};
  HCURSOR made = CreateCursor(inst, 1, 2, 16, 16, planes, planes);
  ASSERT_TRUE(made);
  EXPECT_TRUE(DestroyCursor(made));
  EXPECT_FALSE(DestroyCursor(made));
  // The loader is global, so it is taken out again before other tests run.
  set_cursor_resource_loader(nullptr);
  DestroyWindow(h);
}
}  // namespace

namespace {
// In this fixture MessageBox runs its modal loop instead of answering at once. It returns only
// after a button is chosen, so the input has to be queued or put on a timer beforehand.
class BOX_TEST : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    set_message_box_modal_when_headless(true);
    owner = top("PLAIN", 100, 100, 400, 300);
    pump();
  }
  HWND owner = nullptr;
};

TEST_F(BOX_TEST, KeysChooseTheButtonAndTheOwnerIsBlockedMeanwhile)
{
  // In the fourth case Escape is ignored, Left wraps from Yes round to No, and Enter takes No.
  struct CASE {
    const char* name;
    UINT type;
    std::vector<UINT> keys;
    int expected;
  } cases[] = {
      {"enter takes the default", MB_YESNOCANCEL, {VK_RETURN}, IDYES},
      {"arrow moves the default", MB_YESNOCANCEL, {VK_RIGHT, VK_RETURN}, IDNO},
      {"escape takes cancel", MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_ESCAPE}, IDCANCEL},
      {"no cancel button: escape does nothing", MB_YESNO, {VK_ESCAPE, VK_LEFT, VK_RETURN}, IDNO},
      {"a lone OK answers escape", MB_OK, {VK_ESCAPE}, IDOK},
  };
  for (const CASE& c : cases) {
    DWORD delay = 30;  // after the timer below (timers are at least 10 ms)
    // The keys are queued before the call because MessageBox blocks until one of them answers it.
    for (UINT k : c.keys) {
      headless_key(k, true, delay);
      headless_key(k, false, 1);
      delay = 1;
    }
    // A timer procedure is a plain function pointer, so its lambda can capture nothing and works
    // through statics. The flag is cleared for each case so that an earlier result cannot pass a
    // later one.
    static bool owner_blocked;
    owner_blocked = false;
    static HWND the_owner;
    the_owner = owner;
    // This runs inside the box's own loop, the one moment when the owner should be disabled, and
    // then stops its timer.
    SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR id, DWORD) {
      owner_blocked = !IsWindowEnabled(the_owner);
      KillTimer(nullptr, id);
    });
    EXPECT_EQ(MessageBox(owner, "Save changes to the design?", "TALO", c.type), c.expected) << c.name;
    EXPECT_TRUE(owner_blocked) << c.name;
    EXPECT_TRUE(IsWindowEnabled(owner)) << c.name;
    EXPECT_EQ(GetActiveWindow(), owner) << c.name;
    EXPECT_EQ(FindWindow("#32770", nullptr), nullptr) << c.name;
    // Input left after the answer, such as the release of the last key, is drained so it does not
    // reach the next box.
    pump();
  }
}

TEST_F(BOX_TEST, ClickOnAButtonAnswers)
{
  // The second of two buttons, centred under the text: find it from the box's own window.
  SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = FindWindow("#32770", nullptr);
    RECT r;
    GetClientRect(box, &r);
    // For a client area of 200 by 100 this gives the point (134, 78).
    POINT p{r.right / 2 + 4 + 30, r.bottom - 12 - 10};  // right of centre, inside the second button
    ClientToScreen(box, &p);
    headless_button(MOUSE_BUTTON::left, true, p);
    headless_button(MOUSE_BUTTON::left, false, p);
  });
  EXPECT_EQ(MessageBox(owner, "Continue?", "TALO", MB_OKCANCEL), IDCANCEL);
}
}  // namespace

// A reset leaves no trace of the session before it: the default position of
// new windows, the double-click time and a pending quit start over.
TEST_F(WM_TEST, ResetStartsTheNextSessionFromTheDefaults)
{
  auto first_default_place = [] {
    HWND h = CreateWindowEx(0, "PLAIN", "t", WS_POPUP, CW_USEDEFAULT, 0, 50, 40, nullptr, nullptr, nullptr, nullptr);
    RECT r;
    GetWindowRect(h, &r);
    return POINT{r.left, r.top};
  };
  const POINT fresh = first_default_place();
  // The second window lands elsewhere, so getting the first position again after the reset shows
  // that the cascade started over.
  EXPECT_NE(first_default_place().x, fresh.x) << "the next default window cascades";
  SetDoubleClickTime(900);
  PostQuitMessage(3);

  reset_window_manager();
  // CreateWindowEx needs a registered class, so PLAIN is registered again before the next window
  // is made.
  register_class("PLAIN", 0);
  const POINT again = first_default_place();
  EXPECT_EQ(again.x, fresh.x);
  EXPECT_EQ(again.y, fresh.y);
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// What a session left behind in the GDI goes with reset_gdi; the stock objects
// stay, and a window DC and what is selected into it stay until it is released.
TEST_F(WM_TEST, GdiResetFreesTheSessionsObjectsAndKeepsStockAndWindowDCs)
{
  // Objects and DCs that exist already are the baseline; the checks below compare only differences
  // from it.
  const int objects = gdi_object_count(), dcs = gdi_dc_count();
  HWND w = top();
  HDC window_dc = GetDC(w);
  HBRUSH selected = CreateSolidBrush(RGB(1, 2, 3));
  SelectObject(window_dc, selected);
  CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
  HDC memory = CreateCompatibleDC(nullptr);
  SelectObject(memory, CreateCompatibleBitmap(memory, 4, 4));
  HDC recording = CreateMetaFile(nullptr);
  // The three objects are the brush, the pen and the bitmap; DCs have a count of their own.
  ASSERT_EQ(gdi_object_count(), objects + 3);

  reset_gdi();
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<UINT>(OBJ_PEN));
  // GetObjectType answers 0 for a handle that no longer names an object.
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(memory)), 0u);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(recording)), 0u);
  EXPECT_EQ(gdi_dc_count(), dcs + 1) << "the window DC is the window manager's";
  EXPECT_EQ(gdi_object_count(), objects + 1) << "the brush the window DC holds";
  // Releasing the window DC also lets go of the brush selected in it, so both counts return to the
  // baseline.
  ReleaseDC(w, window_dc);
  EXPECT_EQ(gdi_object_count(), objects);
  EXPECT_EQ(gdi_dc_count(), dcs);
}
