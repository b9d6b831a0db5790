// The text viewer on a real X server: another program's clipboard text,
// put there by xclip, comes in with Alt+V and titles the viewer by its size;
// the viewer's Clipboard command is read back by xclip.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/display/x11.h"
#include "tests/support/x11_display.h"
#include "tests/support/xvfb.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/appldata.h"
#include "winframe/ctrllib.h"
#include "winframe/textpane.h"
#include "winframe/textview.h"

namespace {
// Runs text viewers against a real X server, with xclip as the other clipboard program, xdotool as
// the keyboard and xprop to read what the server holds. The fixture supplies the classes, the
// controls and a shown frame; each test makes its own viewer on top of them. Results are awaited
// by pumping messages, since the viewer acts on keys and selection requests only while this
// process runs its queue. The save dialog has its own loop, so there a timer callback does the
// typing.
class X11_TEXTVIEW_TEST : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    if (!display_ready()) return;
    // A skip leaves SetUp here, before any class or window exists, yet TearDown still runs and has
    // to cope with a frame that was never created.
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
    ASSERT_NE(register_window_classes("TALO"), 0);
    LOGFONT lf = default_application_font();
    init_controls(&lf);
    ASSERT_NE(frame.create(class_name_dclk(), "TALO for Windows", WS_OVERLAPPEDWINDOW, {40, 30, 740, 530}), nullptr);
    ShowWindow(frame.hwnd, SW_SHOW);
    appln_data.frame_window = frame.hwnd;
    reset_text_viewers();
  }
  void TearDown() override
  {
    frame.destroy();
    appln_data.frame_window = nullptr;
    done_controls();
    unregister_window_classes();
    X11_DISPLAY_FIXTURE::TearDown();
  }
  static std::string caption(HWND h)
  {
    char text[256];
    GetWindowText(h, text, sizeof text);
    return text;
  }
  TESTWIN frame;
};

TEST_F(X11_TEXTVIEW_TEST, AltVPastesAnotherProgramsTextAndClipboardGivesOursOut)
{
  if (!display_ready() || IsSkipped()) return;
  TEXTVIEWER v("Report", "ab\nc", nullptr, 0x4E);
  v.show();
  unsigned long id = x11_window_id(v.hwnd);
  ASSERT_NE(id, 0u);
  // 1,536 bytes on the clipboard from xclip.
  std::string input = runtime + "/paste.txt";
  FILE* f = std::fopen(input.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Each 64th byte is a line end, so 1536 bytes make 24 lines of 63 letters; 1536 / 1024 gives the
  // 1.5k in the caption.
  for (int i = 0; i < 1536; ++i) std::fputc(i % 64 == 63 ? '\n' : 'a' + i % 26, f);
  std::fclose(f);
  // With -i xclip serves the selection from the background, so system() returns while the text is
  // still on offer; -l 1 ends it after one request.
  std::string command = "DISPLAY=" + server.display() + " xclip -selection clipboard -i -l 1 '" + input + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(pump_messages_until([] { return IsClipboardFormatAvailable(CF_TEXT) != 0; }));
  ASSERT_EQ(run_x_tool({"xdotool", "windowfocus", "--sync", std::to_string(id)}, server.display()).status, 0);
  ASSERT_TRUE(pump_messages_until([&] { return GetActiveWindow() == v.hwnd; }));
  ASSERT_EQ(run_x_tool({"xdotool", "key", "alt+v"}, server.display()).status, 0);
  ASSERT_TRUE(pump_messages_until([&] { return caption(v.hwnd) == "TALO for Windows - Clipboard (1.5k bytes)"; }))
      << caption(v.hwnd);
  EXPECT_EQ(v.pane->line_count(), 25);  // 24 full lines and the empty one after the last line end

  // Clipboard gives the text out with CR LF; xclip reads it while we answer.
  v.set_text("Report", "ab\nc", nullptr);
  SendMessage(v.hwnd, MSG_BUTTON_NOTE, TV_ID_CLIPBOARD, 0);
  std::string out = runtime + "/copied.txt";
  // The reader must run in the background: xclip -o waits for this process to answer, and a
  // foreground system() would stop the pump that answers it. The .end file is made only after
  // xclip has finished, so waiting for it means the copy is complete.
  command =
      "(DISPLAY=" + server.display() + " xclip -selection clipboard -o > '" + out + "'; echo > '" + out + ".end') &";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(pump_messages_until([&] { return access((out + ".end").c_str(), F_OK) == 0; }));
  f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[32] = {};
  std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  // The last line had no line end and gets one: 4 characters in, 7 bytes out. The buffer holds 32,
  // so extra bytes would show.
  EXPECT_EQ(std::string(buffer, n), "ab\r\nc\r\n");
}

// A timer callback takes no user data, so the test passes the path and the display through these
// two; set them before the timer starts.
std::string typed_path;
std::string x_display;

// Inside the save dialog's loop: types the whole path once the dialog is active.
void type_path(HWND, UINT, UINT_PTR id, DWORD)
{
  HWND active = GetActiveWindow();
  char cls[16] = "";
  if (active) GetClassName(active, cls, sizeof cls);
  // Until a visible dialog (class #32770) is active the timer stays on, and the next tick looks
  // again.
  if (std::string(cls) != "#32770" || !IsWindowVisible(active)) return;
  // Stopped before typing, so the path goes in once.
  KillTimer(nullptr, id);
  run_x_tool({"xdotool", "windowfocus", "--sync", std::to_string(x11_window_id(active))}, x_display);
  run_x_tool({"xdotool", "type", "--delay", "10", typed_path}, x_display);
  run_x_tool({"xdotool", "key", "Return"}, x_display);
}

TEST_F(X11_TEXTVIEW_TEST, SaveAsThroughTheDialogWritesCrLfLines)
{
  if (!display_ready() || IsSkipped()) return;
  std::filesystem::path was = std::filesystem::current_path();
  TEXTVIEWER v("Report", "first line\n\tsecond\n", nullptr, 0x4E);
  v.show();
  typed_path = runtime + "/saved.txt";
  x_display = server.display();
  // Started before save_as(), which holds this thread until the dialog closes.
  SetTimer(nullptr, 0, 50, type_path);
  v.save_as();
  // Without OFN_NOCHANGEDIR the chosen folder became the current one.
  std::filesystem::current_path(was);
  // cmp gives 0 only when both files exist and match byte for byte, line ends included.
  std::string command = "cmp -s '" TALO_SOURCE_DIR "/tests/fixtures/textview/saved_crlf.txt' '" + typed_path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}
}  // namespace

namespace {
std::string xprop_of(const std::string& display, unsigned long id, const char* property)
{
  return run_x_tool({"xprop", "-id", std::to_string(id), property}, display).out;
}

TEST_F(X11_TEXTVIEW_TEST, AnOwnedViewerNamesItsOwnerKeepsItsMinimumAndAltAPutsItOnTop)
{
  if (!display_ready() || IsSkipped()) return;
  TEXTVIEWER v("Report", "ab\nc", nullptr, 0x0E);
  v.show();
  const unsigned long id = x11_window_id(v.hwnd);
  ASSERT_NE(id, 0u);
  char owner[32];
  // xprop prints window ids in hex, so the owner's is written the same way for the search.
  std::snprintf(owner, sizeof owner, "0x%lx", x11_window_id(frame.hwnd));
  std::string transient;
  EXPECT_TRUE(pump_messages_until([&] {
    transient = xprop_of(server.display(), id, "WM_TRANSIENT_FOR");
    return transient.find(owner) != std::string::npos;
  })) << transient;
  // The smallest tracking size less the frame the layer draws round the client area.
  RECT outer, inner;
  GetWindowRect(v.hwnd, &outer);
  GetClientRect(v.hwnd, &inner);
  // For example, an outer width of 408 round a client width of 400 leaves 265 - 8 = 257.
  const int w = 265 - ((outer.right - outer.left) - inner.right), h = 100 - ((outer.bottom - outer.top) - inner.bottom);
  const std::string minimum = "program specified minimum size: " + std::to_string(w) + " by " + std::to_string(h);
  EXPECT_NE(xprop_of(server.display(), id, "WM_NORMAL_HINTS").find(minimum), std::string::npos)
      << minimum << "\n"
      << xprop_of(server.display(), id, "WM_NORMAL_HINTS");

  ASSERT_EQ(run_x_tool({"xdotool", "windowfocus", "--sync", std::to_string(id)}, server.display()).status, 0);
  ASSERT_TRUE(pump_messages_until([&] { return GetActiveWindow() == v.hwnd; }));
  ASSERT_EQ(run_x_tool({"xdotool", "key", "alt+a"}, server.display()).status, 0);
  std::string state;
  EXPECT_TRUE(pump_messages_until([&] {
    state = xprop_of(server.display(), id, "_NET_WM_STATE");
    return state.find("_NET_WM_STATE_ABOVE") != std::string::npos;
  })) << state;
  // The topmost state has to show on both sides: in the X property above and in the window's own
  // style here.
  EXPECT_NE(GetWindowLong(v.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}
}  // namespace
