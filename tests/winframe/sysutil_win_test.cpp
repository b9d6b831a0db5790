// Window placement kept in the settings, the screen's work area, finding the
// program's windows, the clipboard and measuring and shortening texts.
#include "winframe/sysutil_win.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/config.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/registry.h"
#include "tests/winframe/winframe_fixture.h"

namespace {

// Tests the helpers for window placement, screen fitting, window lookup, the clipboard, text
// measuring and printer setup. The fixture points the configuration directory at the test's
// runtime directory and can open either of two settings stores, so that placement is checked
// against both. Saved positions are also written as raw bytes to bring in values the screen cannot
// hold. Expected sizes come from the current screen metrics or from GDI itself, so they follow the
// screen and fonts in use.
class SYSUTIL_WIN_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    setenv("XDG_CONFIG_HOME", runtime.c_str(), 1);
  }
  void TearDown() override
  {
    // The store is detached while the configuration directory is still set; only then is the
    // variable removed.
    config_set_backend(nullptr);
    unsetenv("XDG_CONFIG_HOME");
    WINFRAME_TEST::TearDown();
  }

  enum STORE { REGISTRY, SETTINGS_FILE };
  void open_store(STORE store)
  {
    // Dropping the current backend first means that nothing is left over from the store opened
    // before.
    config_set_backend(nullptr);
    if (store == REGISTRY) {
      ASSERT_TRUE(config_open_registry(HKEY_CURRENT_USER, "Software\\Zandrel Electronics\\TALO\\4.xx"));
    } else {
      testing::internal::CaptureStdout();
      config_open_diskreg((runtime + "/TALO.DAT").c_str());
      testing::internal::GetCapturedStdout();
    }
  }
  // As the program does at its end and next start.
  void reopen_store(STORE store)
  {
    // Saving comes before opening again, so what is read afterwards has been through the store.
    config_save();
    open_store(store);
  }

  RECT window_rect(HWND w)
  {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
};

TEST_F(SYSUTIL_WIN_TEST, WindowPositionsLiveInTheSettingsBetweenRuns)
{
  for (STORE store : {REGISTRY, SETTINGS_FILE}) {
    SCOPED_TRACE(store == REGISTRY ? "registry" : "settings file");
    open_store(store);
    TESTWIN viewer;
    ASSERT_NE(viewer.create(class_name_nodc(), "Text Viewer 1", WS_OVERLAPPEDWINDOW, {120, 90, 520, 390}), nullptr);
    RECT saved = window_rect(viewer.hwnd);
    // The spaces are taken out of the title to form the value's name, "TextViewer1".
    save_window_pos(viewer.hwnd, "Text Viewer 1");
    unsigned char data[16];
    ASSERT_EQ(config_get_binary("Window Positions", "TextViewer1", data, sizeof data), 16);
    // The position is four 32-bit numbers, left, top, right and bottom, with the low byte first;
    // the first and the last are checked.
    EXPECT_EQ(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24, saved.left);
    EXPECT_EQ(data[12] | data[13] << 8 | data[14] << 16 | data[15] << 24, saved.bottom);

    reopen_store(store);
    // The window is moved away so that a restore that does nothing would be noticed.
    MoveWindow(viewer.hwnd, 10, 10, 200, 150, TRUE);
    EXPECT_TRUE(restore_window_pos(viewer.hwnd, "Text Viewer 1"));
    RECT back = window_rect(viewer.hwnd);
    EXPECT_TRUE(EqualRect(&back, &saved));
    EXPECT_FALSE(restore_window_pos(viewer.hwnd, "Another Window"));
    config_delete_key("Window Positions");
  }
}

TEST_F(SYSUTIL_WIN_TEST, MinimisedWindowsAreNotSavedAndSavedPositionsAreFittedToTheScreen)
{
  open_store(REGISTRY);
  TESTWIN w;
  ASSERT_NE(w.create(class_name_nodc(), "Form", WS_OVERLAPPEDWINDOW, {100, 100, 400, 300}), nullptr);
  ShowWindow(w.hwnd, SW_MINIMIZE);
  save_window_pos(w.hwnd, "Form");
  // A size of -1 means that no value was stored.
  EXPECT_EQ(config_value_size("Window Positions", "Form"), -1);
  ShowWindow(w.hwnd, SW_RESTORE);

  int sw = GetSystemMetrics(SM_CXSCREEN);
  unsigned char off[16] = {};
  auto put = [&](int i, int v) {
    // Going through unsigned gives a negative number its two's complement bytes: -50 is stored as
    // CE FF FF FF.
    for (int b = 0; b < 4; b++) off[i * 4 + b] = static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * b));
  };
  put(0, sw - 100), put(1, -50), put(2, sw + 200), put(3, 250);  // 300 x 300, off the top right
  ASSERT_TRUE(config_put_binary("Window Positions", "Form", off, 16));
  EXPECT_TRUE(restore_window_pos(w.hwnd, "Form"));
  RECT r = window_rect(w.hwnd);
  // The window keeps its size of 300 and is moved 200 left and 50 down until it touches the
  // screen's edges.
  EXPECT_EQ(r.right, sw);
  EXPECT_EQ(r.left, sw - 300);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 300);
}

TEST_F(SYSUTIL_WIN_TEST, RectanglesAreFittedIntoTheWorkArea)
{
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The result is 1 only if the rectangle already fitted. One that is small enough is moved with
  // its size kept, -30..70 becoming 0..100; one larger than the screen is cut to it.
  const struct {
    const char* name;
    RECT in;
    RECT out;
    int result;
  } cases[] = {
      {"inside", {10, 10, 200, 100}, {10, 10, 200, 100}, 1},
      {"wider_than_the_screen", {-20, 10, sw + 50, 100}, {0, 10, sw, 100}, 0},
      {"left_of_the_screen", {-30, 10, 70, 100}, {0, 10, 100, 100}, 0},
      {"beyond_the_right", {sw - 50, 10, sw + 50, 100}, {sw - 100, 10, sw, 100}, 0},
      {"above_and_below", {10, -5, 200, sh + 5}, {10, 0, 200, sh}, 0},
      {"below_the_bottom", {10, sh - 10, 200, sh + 40}, {10, sh - 50, 200, sh}, 0},
  };
  for (const auto& c : cases) {
    RECT r = c.in;
    EXPECT_EQ(fit_rect_to_screen(&r), c.result) << c.name;
    EXPECT_TRUE(EqualRect(&r, &c.out)) << c.name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST_F(SYSUTIL_WIN_TEST, CentringKeepsTheWindowOnTheScreen)
{
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  TESTWIN form, reference;
  ASSERT_NE(form.create(class_name_nodc(), "Form", WS_POPUP, {0, 0, 201, 101}), nullptr);
  ASSERT_NE(reference.create(class_name_nodc(), "Ref", WS_POPUP, {100, 100, 501, 401}), nullptr);
  int x = -1, y = -1;
  centre_window_pos(form.hwnd, reference.hwnd, &x, &y);
  // Sizes are counted with both edges, so 100..501 is 402 and the form is 202: x is 100 + 200 / 2
  // = 200.
  EXPECT_EQ(x, 100 + (402 - 202) / 2);
  EXPECT_EQ(y, 100 + (302 - 102) / 2);
  // Without a reference window the form is centred on the screen.
  centre_window_pos(form.hwnd, nullptr, &x, &y);
  EXPECT_EQ(x, (sw + 1 - 202) / 2);
  EXPECT_EQ(y, (sh + 1 - 102) / 2);
  MoveWindow(reference.hwnd, sw - 150, sh - 60, 200, 100, TRUE);
  centre_window_pos(form.hwnd, reference.hwnd, &x, &y);
  // Centred on a window that hangs over the lower right corner, the form would leave the screen,
  // so it is held one pixel inside; at the upper left it is held at 0.
  EXPECT_EQ(x, sw - 202 - 1);
  EXPECT_EQ(y, sh - 102 - 1);
  MoveWindow(reference.hwnd, -150, -80, 100, 50, TRUE);
  centre_window_pos(form.hwnd, reference.hwnd, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(SYSUTIL_WIN_TEST, ChildRectanglesAndTheProgramsWindows)
{
  open_frame({100, 80, 740, 560});
  TESTWIN child;
  ASSERT_NE(child.create(class_name_nodc(), "", WS_CHILD | WS_VISIBLE, {10, 20, 110, 70}, frame.hwnd, 7), nullptr);
  RECT r{};
  child_window_rect(frame.hwnd, child.hwnd, &r);
  // The result is relative to the frame's client area, so it equals the rectangle the child was
  // created with, wherever the frame stands.
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(r.bottom, 70);

  EXPECT_EQ(find_app_window(nullptr, "QX_TALO_DClkNoDC"), frame.hwnd);
  // The class name has to match in full; this one is only the beginning of the frame's.
  EXPECT_EQ(find_app_window(nullptr, "QX_TALO_DClk"), nullptr);
  EXPECT_EQ(find_app_window(reinterpret_cast<HINSTANCE>(0x1234), "QX_TALO_DClkNoDC"), nullptr);
}

TEST_F(SYSUTIL_WIN_TEST, ClipboardTakesTheHandleWithTheFrameAsOwner)
{
  open_frame();
  // Five letters and the NUL that CF_TEXT needs.
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
  std::memcpy(GlobalLock(text), "hello", 6);
  GlobalUnlock(text);
  // After a success the clipboard owns the block, so the test does not free it.
  ASSERT_TRUE(put_clipboard_data(CF_TEXT, text));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), "hello");
  GlobalUnlock(got);
  CloseClipboard();
  ASSERT_TRUE(OpenClipboard(nullptr));  // someone else holds it now
  EXPECT_FALSE(put_clipboard_data(CF_TEXT, nullptr));
  CloseClipboard();
}

TEST_F(SYSUTIL_WIN_TEST, TextIsMeasuredInTheFontGiven)
{
  HFONT big = CreateFont(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  SIZE s = measure_text("Wide text", big, nullptr, false);
  // An information context measures without drawing and gives the reference values; the old font
  // is selected back before the context is deleted.
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  HGDIOBJ old = SelectObject(ic, big);
  SIZE expected{};
  GetTextExtentPoint32(ic, "Wide text", 9, &expected);
  TEXTMETRIC tm{};
  GetTextMetrics(ic, &tm);
  SelectObject(ic, old);
  DeleteDC(ic);
  EXPECT_EQ(s.cx, expected.cx);
  EXPECT_EQ(s.cy, tm.tmHeight);
  // The last argument adds the font's external leading to the height.
  EXPECT_EQ(measure_text("Wide text", big, nullptr, true).cy, tm.tmHeight + tm.tmExternalLeading);
  // A prefix character is measured as it stands.
  EXPECT_GT(measure_text("&&&", big, nullptr, false).cx, measure_text("&", big, nullptr, false).cx);
  // A null text is measured as the sample "ABCpq^".
  SIZE standard = measure_text(nullptr, big, nullptr, false);
  EXPECT_EQ(standard.cx, measure_text("ABCpq^", big, nullptr, false).cx);
  EXPECT_LT(measure_text("Wide text", nullptr, nullptr, false).cy, s.cy);  // the system font
  DeleteObject(big);
}

TEST_F(SYSUTIL_WIN_TEST, PathsAreShortenedFolderByFolder)
{
  open_frame();
  auto width = [&](const char* t) { return static_cast<int>(measure_text(t, nullptr, frame.hwnd, false).cx); };
  // "WW" is wider than "...", so every form is narrower than the one before.
  const char* path = "C:\\WW\\b2\\c3\\f.txt";
  // Each width is one pixel too small for the form before it, which forces exactly one more folder
  // out. When even the shortest form is too wide, it is still returned, with false.
  const struct {
    const char* name;
    int width;
    bool fits;
    const char* out;
  } cases[] = {
      {"whole_path", width(path), true, path},
      {"first_folder", width(path) - 1, true, "C:\\...\\b2\\c3\\f.txt"},
      {"second_folder", width("C:\\...\\b2\\c3\\f.txt") - 1, true, "C:\\...\\c3\\f.txt"},
      {"third_folder", width("C:\\...\\c3\\f.txt") - 1, true, "C:\\...\\f.txt"},
      {"too_narrow", width("C:\\...\\f.txt") - 1, false, "C:\\...\\f.txt"},
  };
  char out[64];
  for (const auto& c : cases) {
    EXPECT_EQ(fit_path_text(frame.hwnd, out, sizeof out, path, c.width), c.fits) << c.name;
    EXPECT_STREQ(out, c.out) << c.name;
  }

  // A form longer than the buffer is shortened further, however wide the room.
  char small[16];
  // The form has 15 characters and fills the 16 bytes with its NUL; the one before it has 18 and
  // cannot fit.
  EXPECT_TRUE(fit_path_text(frame.hwnd, small, sizeof small, path, 10000));
  EXPECT_STREQ(small, "C:\\...\\c3\\f.txt");
  char tiny[8];
  EXPECT_FALSE(fit_path_text(frame.hwnd, tiny, sizeof tiny, path, 10000));
  // Even the shortest form, 12 characters, is too long here, so the text is cut to 7 characters
  // and the NUL.
  EXPECT_EQ(std::strlen(tiny), 7u);

  const char* posix = "/home/user/designs/amplifier/stage1.dsn";
  // The leading slash stays as the root, and one "..." stands for the three folders home, user and
  // designs.
  EXPECT_TRUE(fit_path_text(frame.hwnd, out, sizeof out, posix, width("/.../amplifier/stage1.dsn")));
  EXPECT_STREQ(out, "/.../amplifier/stage1.dsn");
  EXPECT_FALSE(fit_path_text(frame.hwnd, out, sizeof out, "no-folders.dsn", 5));
  // With no folder to drop, the name comes back whole although it is too wide.
  EXPECT_STREQ(out, "no-folders.dsn");
}

TEST_F(SYSUTIL_WIN_TEST, ColourCountOfTheScreen)
{
  // 2 to the power of 32 does not fit in 32 bits, so the count has to be a 64-bit number.
  EXPECT_EQ(dc_colour_count(nullptr), std::uint64_t{1} << 32);
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(memory, mono);
  EXPECT_EQ(dc_colour_count(memory), 2u);
  // The bitmap is taken out of the context first, because a selected bitmap cannot be deleted.
  SelectObject(memory, old);
  DeleteObject(mono);
  DeleteDC(memory);
}

// A names block: the header, then the names at the offsets it gives.
HGLOBAL names_block(const char* driver, const char* device, const char* port, WORD device_offset = 0, bool cut = false)
{
  // Adding '\0' as a character keeps the NULs inside the string, so size() counts all three names
  // with their ends.
  std::string text = std::string(driver) + '\0' + device + '\0' + port + '\0';
  if (cut) text.pop_back();  // the port's NUL missing
  std::size_t header = sizeof(DEVNAMES);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, header + text.size());
  auto* p = static_cast<char*>(GlobalLock(h));
  DEVNAMES d{};
  d.wDriverOffset = static_cast<WORD>(header);
  // With "DISPLAY" twice and an 8-byte header the names start at 8, 16 and 24. The block is 25
  // bytes long, so an offset of 900 lies far outside; with the last NUL cut it is 24 bytes and the
  // port's offset points at its very end.
  d.wDeviceOffset = device_offset ? device_offset : static_cast<WORD>(header + std::strlen(driver) + 1);
  d.wOutputOffset = static_cast<WORD>(header + std::strlen(driver) + std::strlen(device) + 2);
  std::memcpy(p, &d, sizeof d);
  std::memcpy(p + header, text.data(), text.size());
  GlobalUnlock(h);
  return h;
}

TEST_F(SYSUTIL_WIN_TEST, PrinterSetupNeedsADeviceThatTakesTheMode)
{
  HGLOBAL mode = GlobalAlloc(GMEM_MOVEABLE, 148);
  const struct {
    const char* name;
    HGLOBAL names;
    bool valid;
  } cases[] = {
      {"display", names_block("DISPLAY", "DISPLAY", ""), true},
      {"no_such_printer", names_block("winspool", "Plotter A0", "LPT1:"), false},
      {"offset_past_the_block", names_block("DISPLAY", "DISPLAY", "", 900), false},
      {"name_without_its_end", names_block("DISPLAY", "DISPLAY", "", 0, true), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printer_setup_valid(c.names, mode), c.valid) << c.name;
    // Names that pass with a mode are refused without one, so both handles are needed.
    EXPECT_FALSE(printer_setup_valid(c.names, nullptr)) << c.name;
    // The check leaves the blocks with the caller, so the test frees them itself.
    GlobalFree(c.names);
  }
  EXPECT_FALSE(printer_setup_valid(nullptr, mode));
  // Three bytes are fewer than the header, so its offsets cannot be read.
  HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE, 3);
  EXPECT_FALSE(printer_setup_valid(tiny, mode));
  GlobalFree(tiny);
  GlobalFree(mode);
}

}  // namespace
