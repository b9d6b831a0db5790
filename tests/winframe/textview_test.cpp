// The text viewer and its pane: line splitting, the buffer, Save As,
// Clipboard and paste, the system-menu commands, placement, scrolling and
// the lifetime of viewers.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/config.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/registry.h"
#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/menu.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/applnwin.h"
#include "winframe/ctrllib.h"
#include "winframe/filesel.h"
#include "winframe/graphicbtn.h"
#include "winframe/logfont_bytes.h"
#include "winframe/textpane.h"
#include "winframe/textview.h"

namespace {
namespace fs = std::filesystem;

// Viewers share state beyond any one object: the font and colours in `text_viewers`, the last
// placement, the registry and the queued dialog answers. SetUp and TearDown reset these so that
// tests do not depend on their order.
class TEXTVIEW_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    open_test_registry();
    open_frame_with_controls();
    // Forgets the stored font and the last placement. Without this, the placement test would open
    // its first viewer where an earlier test left one.
    reset_text_viewers();
    clear_commdlg_answers();
    was = fs::current_path();
  }
  void TearDown() override
  {
    // Save As without OFN_NOCHANGEDIR moves the current folder into the test's.
    fs::current_path(was);
    set_message_box_answer(nullptr);
    clear_commdlg_answers();
    done_controls();
    close_test_registry();
    WINFRAME_TEST::TearDown();
  }
  // Builds the strings from pointer and length, so a line does not need a terminator in the pane's
  // buffer.
  static std::vector<std::string> lines_of(const TEXTPANE& p)
  {
    std::vector<std::string> out;
    for (int i = 0; i < p.line_count(); ++i) out.emplace_back(p.line_text(i), p.line_length(i));
    return out;
  }
  static std::string caption(HWND h)
  {
    char text[256];
    GetWindowText(h, text, sizeof text);
    return text;
  }
  fs::path was;
  static std::string read_file(const std::string& path)
  {
    // Binary mode keeps CR LF as written, which is what the Save As tests compare.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// A line end at the very end of the text opens one more, empty line, so "a\r\nb\r\n" gives three.
// An empty text still has one empty line and can be saved or copied, while a null text has no
// lines and disables both buttons.
TEST_F(TEXTVIEW_TEST, LinesEndAtCrLfOrCrLfAndTheRestIsALine)
{
  TEXTVIEWER v("Report", nullptr, nullptr, 0x8E);
  struct CASE {
    const char* text;
    std::vector<std::string> lines;
    bool buttons;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b", ""}, true},     {"a\nb", {"a", "b"}, true}, {"a\nb\r\nc", {"a", "b", "c"}, true},
      {"a\rb\n\nc", {"a", "b", "", "c"}, true}, {"", {""}, true},           {nullptr, {}, false},
  };
  // One viewer takes the cases in turn, with null last, so the buttons really have to change from
  // enabled to disabled.
  for (const CASE& c : cases) {
    v.set_text(nullptr, c.text, nullptr);
    const char* name = c.text ? c.text : "(null)";
    EXPECT_EQ(lines_of(*v.pane), c.lines) << name;
    EXPECT_EQ(IsWindowEnabled(v.save_button->hwnd) != 0, c.buttons) << name;
    EXPECT_EQ(IsWindowEnabled(v.clipboard_button->hwnd) != 0, c.buttons) << name;
    EXPECT_TRUE(IsWindowEnabled(v.close_button->hwnd));
  }
}

TEST_F(TEXTVIEW_TEST, TheBufferGrowsByAPageOrByTheLine)
{
  TEXTVIEWER v(nullptr, nullptr, nullptr, 0x8E);
  // 5000 characters do not fit in a page of 4096 bytes, so the buffer takes the length of the line
  // itself.
  std::string big(5000, 'x');
  v.pane->add_line(big.c_str(), 0);
  EXPECT_EQ(v.pane->capacity, 5000u);
}

TEST_F(TEXTVIEW_TEST, AddLineReturnsTheNextLineAndSetTextShrinksTheBuffer)
{
  TEXTVIEWER v(nullptr, nullptr, nullptr, 0x8E);
  const char* text = "0123456789\r\nnext";
  const char* next = v.pane->add_line(text, 0);
  // Ten digits and the CR LF are consumed, 12 characters in all, and the pointer stands on "next".
  // The call after it finds no line end and returns null, which is how a caller's loop stops.
  EXPECT_EQ(next, text + 12);
  EXPECT_EQ(v.pane->capacity, 4096u);
  EXPECT_EQ(v.pane->add_line(next, 0), nullptr);
  v.pane->set_text("ab\nc");
  // Line ends are not stored: "ab\nc" keeps the three characters a, b and c, and the capacity
  // drops from 4096 to exactly that.
  EXPECT_EQ(v.pane->capacity, 3u);
  // The argument is what is added per line: 3 stored characters plus 2 for each of two lines makes
  // 7, the room needed to write them out with CR LF.
  EXPECT_EQ(v.pane->total_length(2), 7u);
}

TEST_F(TEXTVIEW_TEST, TitlesAreTextNotFormatsAndLongOnesAreCut)
{
  // The percent signs would be read as conversions if the title were used as a format string, so
  // they have to come out unchanged.
  TEXTVIEWER v("100% of %s %n", "x", nullptr, 0x8E);
  EXPECT_EQ(caption(v.hwnd), "TALO for Windows - 100% of %s %n");
  std::string long_title(400, 't');
  v.set_title(long_title.c_str());
  // The limit covers the whole caption, prefix included, not the 400 characters of the title.
  EXPECT_EQ(caption(v.hwnd).size(), 199u);
}

TEST_F(TEXTVIEW_TEST, ClipboardCopiesEveryLineWithCrLfAndPasteTitlesBySize)
{
  TEXTVIEWER v("Report", "ab\nc", nullptr, 0x8E);
  v.copy_to_clipboard();
  ASSERT_TRUE(OpenClipboard(frame.hwnd));
  HANDLE data = GetClipboardData(CF_OEMTEXT);
  ASSERT_NE(data, nullptr);
  // "ab" and CR LF take 4 bytes, "c" and CR LF take 3, and the terminator makes 8. The last line
  // gets a line end although the source text had none.
  EXPECT_EQ(GlobalSize(data), 8u);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(data)), 8), std::string("ab\r\nc\r\n\0", 8));
  GlobalUnlock(data);
  CloseClipboard();

  // 1536 bytes are 1.5 times 1024, which gives the "1.5k" in the title. The block is one byte
  // larger for the terminator, and that byte is not counted.
  std::string pasted(1536, 'p');
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, pasted.size() + 1);
  std::memcpy(GlobalLock(block), pasted.c_str(), pasted.size() + 1);
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(frame.hwnd));
  EmptyClipboard();
  // From here the clipboard owns the block, so the test must not free it.
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  // Alt+V on the viewer pastes.
  SendMessage(v.hwnd, WM_SYSCHAR, 'v', 1 << 29);
  drain_all();
  EXPECT_EQ(caption(v.hwnd), "TALO for Windows - Clipboard (1.5k bytes)");
  EXPECT_EQ(lines_of(*v.pane), std::vector<std::string>{pasted});
}

TEST_F(TEXTVIEW_TEST, SaveAsWritesEveryLineWithCrLfAndReportsFailures)
{
  TEXTVIEWER v("Report", "first\n\tsecond\n", nullptr, 0x8E);
  std::string out = runtime + "/report.txt";
  // This object hides the namespace alias of the same name, but `fs::remove` below still compiles
  // because a name before `::` is looked up among namespaces and types.
  FILESELECTOR fs;
  fs.set_mode("Save Report", INT32_MIN | static_cast<std::int32_t>(OFN_NOCHANGEDIR), "Text Files/*.TXT", 1);
  v.set_text(nullptr, "first\n\tsecond\n", &fs);
  // The answer is queued first, because the dialog takes it while save_as() is still running.
  queue_commdlg_answer(commdlg_file(out));
  v.save_as();
  // The text ends in a line feed, so there is an empty third line and the file ends in two CR LF
  // pairs. The tab is written as it is.
  EXPECT_EQ(read_file(out), "first\r\n\tsecond\r\n\r\n");
  fs::remove(out);

  // No default extension from here on; replacing an existing file is answered yes.
  fs.set_mode("Save Report", INT32_MIN | static_cast<std::int32_t>(OFN_NOCHANGEDIR), "All Files/*.*", 1);
  // /dev/full already exists, so the dialog asks about replacing it. On Linux it can be opened but
  // refuses every write, which makes the save fail while writing and not while opening.
  set_message_box_answer([](HWND, LPCSTR, LPCSTR, UINT) { return IDYES; });
  struct CASE {
    const char* path;
    // Null means that no write may even be tried: the loop then checks that "Unable to" is absent.
    const char* said;
  } cases[] = {
      {"/dev/full", "Unable to write file:\n/dev/full"},
      {"/nonexistent-folder/x.txt", nullptr},  // the dialog refuses a folder that is not there
  };
  for (const CASE& c : cases) {
    queue_commdlg_answer(commdlg_file(c.path));
    testing::internal::CaptureStderr();
    v.save_as();
    std::string said = testing::internal::GetCapturedStderr();
    if (c.said)
      EXPECT_NE(said.find(c.said), std::string::npos) << "[" << said << "]";
    else
      EXPECT_EQ(said.find("Unable to"), std::string::npos) << said;
  }
}

TEST_F(TEXTVIEW_TEST, SaveAsWithoutAChooserOffersTheSaveFolderAndName)
{
  TEXTVIEWER v("Report", "x", nullptr, 0x8E);
  v.set_file_names(nullptr, (runtime + "/design.net").c_str());
  // The path is split after its last slash, and the folder keeps that slash.
  EXPECT_EQ(v.save_folder, runtime + "/");
  EXPECT_EQ(v.save_name, "design.net");
  // The answer is a bare name, so finding the file in the runtime folder shows that the save
  // folder was used.
  queue_commdlg_answer(commdlg_file("design.net"));
  v.save_as();
  EXPECT_EQ(read_file(runtime + "/design.net"), "x\r\n");
  fs::remove(runtime + "/design.net");
}

// A stored font must have the full 60 bytes, a terminated face name and a sensible height. If one
// of these fails, the whole font is dropped for the default, COURIER NEW, with nothing kept from
// the stored one.
TEST_F(TEXTVIEW_TEST, AStoredFontIsTakenOnlyWhole)
{
  LOGFONT good{};
  good.lfHeight = -20;
  std::strcpy(good.lfFaceName, "Arial");
  std::uint8_t bytes[LOGFONT_BYTES];
  logfont_to_bytes(good, bytes);
  struct CASE {
    const char* name;
    int size;
    bool taken;
    // Damages a fresh copy of the good bytes. The height is the four bytes at offset 0, and the
    // face name is the 32 bytes from offset 28, so filling those with 'A' leaves no terminator.
    void (*spoil)(std::uint8_t*);
  } cases[] = {
      {"60 bytes", 60, true, [](std::uint8_t*) {}},
      {"59 bytes", 59, false, [](std::uint8_t*) {}},
      {"no terminator", 60, false, [](std::uint8_t* b) { std::memset(b + 28, 'A', 32); }},
      {"height 0", 60, false, [](std::uint8_t* b) { std::memset(b, 0, 4); }},
      {"huge height", 60, false, [](std::uint8_t* b) { put_le32(b, 0x7FFFFFFF); }},
  };
  for (const CASE& c : cases) {
    // The font is shared between viewers, so without a reset a later case would see the one an
    // earlier case had loaded.
    reset_text_viewers();
    std::uint8_t blob[LOGFONT_BYTES];
    std::memcpy(blob, bytes, sizeof blob);
    c.spoil(blob);
    config_put_binary(nullptr, "TextViewerFont", blob, c.size);
    TEXTVIEWER v(nullptr, nullptr, nullptr, 0x8E);
    EXPECT_EQ(std::string(text_viewers.font.lfFaceName), c.taken ? "Arial" : "COURIER NEW") << c.name;
  }
}

TEST_F(TEXTVIEW_TEST, AltATogglesTopmostAndItsCheckEscapeClosesAndFlag10Deletes)
{
  // 0x5E includes flag 0x10, so the viewer deletes itself on closing and has to come from the
  // heap.
  auto* v = new TEXTVIEWER("Log", "x", nullptr, 0x5E);
  TEXTVIEWER* held = v;
  // Registers the address of `held`, which the viewer sets to null when it is deleted. That is the
  // test's sign of the deletion, as `v` itself is left dangling.
  v->hold(&held);
  v->show();
  drain_all();
  // Bit 29 of lParam says that Alt is held, which makes this Alt+A.
  SendMessage(v->hwnd, WM_SYSCHAR, 'a', 1 << 29);
  drain_all();
  EXPECT_TRUE(v->flags & TV_TOPMOST);
  // The check mark is brought up to date when the menu is about to open, so this message has to
  // come before the state is read.
  SendMessage(v->hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(GetSystemMenu(v->hwnd, FALSE)), 0);
  EXPECT_TRUE(GetMenuState(GetSystemMenu(v->hwnd, FALSE), TV_CMD_TOPMOST, MF_BYCOMMAND) & MF_CHECKED);
  SendMessage(v->hwnd, WM_SYSCHAR, 'A', 1 << 29);
  drain_all();
  EXPECT_FALSE(v->flags & TV_TOPMOST);
  SendMessage(v->hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(GetSystemMenu(v->hwnd, FALSE)), 0);
  EXPECT_FALSE(GetMenuState(GetSystemMenu(v->hwnd, FALSE), TV_CMD_TOPMOST, MF_BYCOMMAND) & MF_CHECKED);
  // The handle is copied because `v` may not be read once Escape has deleted the viewer.
  HWND h = v->hwnd;
  SendMessage(h, WM_KEYDOWN, VK_ESCAPE, 0);
  drain_all();
  EXPECT_EQ(held, nullptr);  // deleted, and the holder told
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(TEXTVIEW_TEST, ClosingWithoutFlag10OnlyHides)
{
  TEXTVIEWER v("Log", "x", nullptr, 0x4E);
  v.show();
  drain_all();
  // Stands in for a press of the Close button. 0x4E lacks flag 0x10, so the window and its text
  // remain, and a viewer on the stack is fine.
  PostMessage(v.hwnd, MSG_BUTTON_NOTE, TV_ID_CLOSE, 0);
  drain_all();
  EXPECT_TRUE(IsWindow(v.hwnd));
  EXPECT_FALSE(IsWindowVisible(v.hwnd));
  EXPECT_EQ(v.pane->line_count(), 1);
}

TEST_F(TEXTVIEW_TEST, ViewersOpenOverTheFrameThenWhereTheLastOneWas)
{
  RECT fr;
  GetWindowRect(frame.hwnd, &fr);
  int w = fr.right - fr.left, h = fr.bottom - fr.top;
  TEXTVIEWER first("One", "x", nullptr, 0x8E);
  RECT r;
  GetWindowRect(first.hwnd, &r);
  // The first viewer is inset by a tenth of the frame's width at both sides and by a sixth of its
  // height at top and bottom.
  EXPECT_EQ(r.left, fr.left + w / 10);
  EXPECT_EQ(r.top, fr.top + h / 6);
  EXPECT_EQ(r.right, fr.right - w / 10);
  EXPECT_EQ(r.bottom, fr.bottom - h / 6);
  // The first viewer is still open when the second is made, so the placement has to be remembered
  // from the move and not from closing.
  MoveWindow(first.hwnd, 30, 40, 400, 300, TRUE);
  TEXTVIEWER second("Two", "x", nullptr, 0x8E);
  GetWindowRect(second.hwnd, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(r.bottom - r.top, 300);
  MINMAXINFO info{};
  SendMessage(second.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 265);
  EXPECT_EQ(info.ptMinTrackSize.y, 100);
}

TEST_F(TEXTVIEW_TEST, AppendedLinesKeepTheEndInViewAndTheStripIsErased)
{
  TEXTVIEWER v("Log", "", nullptr, 0x4E);
  v.show();
  drain_all();
  TEXTPANE& p = *v.pane;
  RECT client;
  GetClientRect(p.hwnd, &client);
  // Counts whole rows. Adding five lines more than fit forces the view to scroll.
  int visible = client.bottom / p.line_height;
  std::string line;
  for (int i = 0; i < visible + 5; ++i) {
    line = "line " + std::to_string(i);
    p.add_line(line.c_str(), 1);
  }
  EXPECT_EQ(p.top_line, p.v_max);
  // Scrolled up by the user, the next line brings the view back to the end.
  SendMessage(p.hwnd, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(p.top_line, 0);
  p.add_line("back to the end", 1);
  EXPECT_EQ(p.top_line, p.v_max);
  EXPECT_GT(p.top_line, 0);
  // The row of a new short line shows no pixel of what was drawn there before.
  text_viewers.back_colour = RGB(255, 255, 255);
  text_viewers.text_colour = RGB(0, 0, 0);
  p.refresh(-1, -1);
  drain_all();
  // The long line fills 36 columns. Adding "." then scrolls the view up, and the short line's row
  // must not keep any of the wide text.
  p.add_line("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 1);
  p.add_line(".", 1);
  HDC dc = GetDC(p.hwnd);
  int y = (p.line_count() - 1 - p.top_line) * p.line_height;
  int dark = 0;
  // Starts at the third column, clear of the dot, and stops at the 30th, still inside the width of
  // the long line.
  for (int x = 3 * p.char_width; x < 30 * p.char_width; ++x)
    for (int yy = y; yy < y + p.line_height; ++yy)
      if (GetPixel(dc, x, yy) != RGB(255, 255, 255)) ++dark;
  ReleaseDC(p.hwnd, dc);
  EXPECT_EQ(dark, 0);
}

TEST_F(TEXTVIEW_TEST, TheThumbReachesTheEndOfAHundredThousandLines)
{
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "line " + std::to_string(i) + "\n";
  TEXTVIEWER v("Big", text.c_str(), nullptr, 0x4E);
  v.show();
  drain_all();
  TEXTPANE& p = *v.pane;
  // Past 65536 lines a position no longer fits in the 16 bits that a scroll message carries, so
  // the end is reachable only if the pane gets the full position another way.
  ASSERT_GT(p.v_max, 65536);
  // Drag the vertical thumb to the bottom of its bar.
  RECT wr;
  GetWindowRect(p.hwnd, &wr);
  int bar_x = wr.right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  int arrow = GetSystemMetrics(SM_CYVSCROLL);
  // Two pixels of border, the arrow button and three pixels more put the press on the thumb, which
  // is at the top of its track.
  POINT press{bar_x, wr.top + 2 + arrow + 3};
  // Lies 200 pixels below the window, so the drag goes past the bottom and must stop at the end.
  POINT end{bar_x, wr.bottom + 200};
  headless_button(MOUSE_BUTTON::left, true, press, 5);
  headless_move(POINT{bar_x, wr.top + 2 + arrow + 20}, 5);
  headless_move(end, 5);
  headless_button(MOUSE_BUTTON::left, false, end, 5);
  for (int guard = 0; guard < 50 && p.top_line != p.v_max; ++guard) {
    advance_test_clock(10);
    drain_all();
  }
  EXPECT_EQ(p.top_line, p.v_max);
  // A thumb-track request alone moves nothing.
  SendMessage(p.hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), 0);
  EXPECT_EQ(p.top_line, p.v_max);
}

TEST_F(TEXTVIEW_TEST, AViewerGoesCleanlyWithItsModalOwnerWindow)
{
  TESTWIN owner;
  owner.create(class_name_dclk(), "Owner", WS_POPUP | WS_VISIBLE, RECT{50, 50, 600, 500});
  // The viewer takes the active form as its owner when it is constructed, so this is set just for
  // that and cleared right after.
  appln_data.active_form = owner.hwnd;
  TEXTVIEWER* held = new TEXTVIEWER("Dump", "x\ny", nullptr, 0x8E);
  held->hold(&held);
  appln_data.active_form = nullptr;
  // Static because the timer callback cannot capture. The timer is set before show(), which does
  // not return while the viewer is open.
  static HWND to_destroy;
  to_destroy = owner.hwnd;
  SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    DestroyWindow(to_destroy);
  });
  held->show();  // returns once the window is gone
  EXPECT_EQ(held, nullptr);
  EXPECT_FALSE(IsWindow(owner.hwnd));
  // The window has already been destroyed, so the object lets go of the stale handle.
  owner.hwnd = nullptr;
}

TEST_F(TEXTVIEW_TEST, InternalErrorsGoToOneViewerThatShowsItself)
{
  // The hook is global, so it is put back once both errors are logged; otherwise later tests would
  // report into this viewer.
  INTERNAL_ERROR_VIEW old = internal_error_view;
  install_internal_error_viewer();
  // The first message ends in a line feed and the second does not, yet both must come out as
  // exactly one line.
  log_internal_error("Bad object %d\n", 12);
  log_internal_error("Second %s", "fault");
  internal_error_view = old;
  TEXTVIEWER* v = internal_errors_viewer();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(IsWindowVisible(v->hwnd));
  EXPECT_EQ(caption(v->hwnd), "TALO for Windows - Internal Errors");
  EXPECT_EQ(lines_of(*v->pane), (std::vector<std::string>{"Bad object 12", "Second fault"}));
  PostMessage(v->hwnd, WM_CLOSE, 0, 0);
  drain_all();
  EXPECT_EQ(internal_errors_viewer(), v);  // closed is hidden, not gone
  // The deletion must also clear the shared pointer, or the next internal error would go to a
  // viewer that is gone.
  delete v;
  EXPECT_EQ(internal_errors_viewer(), nullptr);
}
}  // namespace
