// The clipboard's pictures as another X client sees them under Xvfb: the
// CLIPBOARD selection's TARGETS, a small BMP in one answer and a large one in
// increments, and the metafiles as placeable and enhanced files, byte for byte
// what the clipboard gives out.
#include <gtest/gtest.h>
// after gtest: Xlib defines None
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/memory.h"
#include "platform/user/user.h"
#include "tests/support/x11_display.h"

namespace {

// Plays the other side of the clipboard: a second Xlib connection asks for the CLIPBOARD selection
// and reads the answer from a property on its own window. The program under test runs in the same
// thread and answers when its messages are pumped, so a wait alternates pumping with a look at the
// other connection's events. One request covers a whole conversion, increments included. Pictures
// are compared with the bytes the display layer gives out, text with literal strings. The xclip
// tests make the same exchange with a separate program, once in each direction.
class X11_CLIPBOARD_TEST : public X11_DISPLAY_FIXTURE {
 protected:
  void SetUp() override
  {
    X11_DISPLAY_FIXTURE::SetUp();
    if (!display_ready()) return;
    ASSERT_TRUE(open_other_client());
    // Never mapped: it serves as the address for the answer and holds the property.
    window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    // Has to be selected before the first request, because the pieces of an incremental answer are
    // announced by PropertyNotify alone.
    XSelectInput(other, window, PropertyChangeMask);
  }

  // Lets the program answer what the other client asked.
  static void pump()
  {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }

  bool wait_for(int type, XEvent& e)
  {
    // A minute, for a loaded machine; an answer ends the wait at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      pump();
      // Takes the first event of this type and leaves the others queued, so property events that
      // arrive during the wait for SelectionNotify are still there, in order, for request().
      if (XCheckTypedWindowEvent(other, window, type, &e)) return true;
      usleep(5000);
    }
    return false;
  }

  Atom atom(const char* name) { return XInternAtom(other, name, False); }

  // Reads and deletes the property; its type comes back in `type`.
  std::vector<unsigned char> take(Atom property, Atom& type)
  {
    std::vector<unsigned char> out;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 1 << 28 covers 1 GiB and the property comes in one read.
    // Deleting it tells the owner of an incremental transfer to write the next piece.
    XGetWindowProperty(other, window, property, 0, 1 << 28, True, AnyPropertyType, &type, &format, &items, &after,
                       &data);
    // Xlib hands out format 32 as an array of long, whatever its size: three atoms take 24 bytes
    // where long has 8. A missing property has format 0 and gives an empty result.
    std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    if (data) out.assign(data, data + items * unit);
    if (data) XFree(data);
    return out;
  }

  // Asks for the clipboard as `target`, following increments; false when refused.
  bool request(const char* target, std::vector<unsigned char>& bytes, Atom& type, bool* incremental = nullptr)
  {
    Atom property = atom("TALO_TEST_CLIP");
    XConvertSelection(other, atom("CLIPBOARD"), atom(target), property, window, CurrentTime);
    XFlush(other);
    XEvent e;
    // A refusal is a SelectionNotify that names no property; a timeout counts as one too.
    if (!wait_for(SelectionNotify, e) || e.xselection.property == None) return false;
    bytes = take(property, type);
    // Noted now, because the pieces overwrite `type` with their own.
    if (incremental) *incremental = type == atom("INCR");
    if (type != atom("INCR")) return true;
    XFlush(other);
    // The announcement holds a size, not picture data.
    bytes.clear();
    // The pieces are those written after our deletion of the announcement.
    for (;;) {
      XEvent p;
      if (!wait_for(PropertyNotify, p)) return false;
      // The announcement's own PropertyNewValue is still queued ahead of this deletion; without
      // skipping it, the loop below would take it for the first piece.
      if (p.xproperty.atom == property && p.xproperty.state == PropertyDelete) break;
    }
    for (;;) {
      XEvent p;
      if (!wait_for(PropertyNotify, p)) return false;
      // Our deletions raise PropertyNotify as well; a new value alone means a piece has been
      // written.
      if (p.xproperty.atom != property || p.xproperty.state != PropertyNewValue) continue;
      std::vector<unsigned char> piece = take(property, type);
      XFlush(other);
      // A piece of no length is the owner's sign that the transfer is complete.
      if (piece.empty()) return true;
      bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
  }

  // The names of a TARGETS answer.
  std::vector<std::string> atom_names(const std::vector<unsigned char>& bytes)
  {
    std::vector<std::string> names;
    // Steps by long, the unit in which take() stored format 32.
    for (std::size_t i = 0; i + sizeof(long) <= bytes.size(); i += sizeof(long)) {
      char* n = XGetAtomName(other, static_cast<Atom>(*reinterpret_cast<const long*>(bytes.data() + i)));
      names.push_back(n);
      XFree(n);
    }
    return names;
  }

  static HBITMAP bitmap(int w, int h)
  {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    // A diagonal whose colour changes with the position: pixel 0 is RGB(0, 0, 255), and pixel 300
    // wraps to 44, giving RGB(44, 0, 211).
    for (int i = 0; i < std::min(w, h); ++i) SetPixel(dc, i, i, RGB(i & 255, 0, 255 - (i & 255)));
    // The bitmap has to leave the DC before it goes to the clipboard.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteDC(screen);
    return bm;
  }

  static void put_bitmap(HBITMAP bm)
  {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // From here the clipboard owns the bitmap, so the tests do not delete it.
    SetClipboardData(CF_BITMAP, bm);
    CloseClipboard();
  }

  Window window = 0;
};

TEST_F(X11_CLIPBOARD_TEST, TargetsAndASmallBitmap)
{
  put_bitmap(bitmap(20, 10));
  std::vector<unsigned char> bytes;
  Atom type = 0;
  ASSERT_TRUE(request("TARGETS", bytes, type));
  EXPECT_EQ(type, XA_ATOM);
  std::vector<std::string> names = atom_names(bytes);
  EXPECT_NE(std::find(names.begin(), names.end(), "TARGETS"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "image/bmp"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "image/x-emf"), names.end());

  // Starts as the wrong answer, so that the check below fails if request() leaves it untouched.
  bool incremental = true;
  ASSERT_TRUE(request("image/bmp", bytes, type, &incremental));
  EXPECT_FALSE(incremental);
  std::vector<BYTE> expected;
  // Asked from the display layer directly: the comparison shows that the transfer changes nothing,
  // not that the BMP itself is well formed.
  ASSERT_TRUE(display_clipboard_bytes("image/bmp", expected));
  EXPECT_EQ(std::vector<unsigned char>(expected.begin(), expected.end()), bytes);
  EXPECT_FALSE(request("image/x-wmf", bytes, type)) << "not on the clipboard: refused";
}

// A Windows metafile picture and an enhanced metafile of one rectangle.
void put_metafiles()
{
  HDC wmf = CreateMetaFile(nullptr);
  SetMapMode(wmf, MM_ANISOTROPIC);
  SetWindowExtEx(wmf, 600, 300, nullptr);
  Rectangle(wmf, 10, 10, 590, 290);
  // CF_METAFILEPICT takes a memory block that holds the metafile handle and its size, while
  // CF_ENHMETAFILE below takes the handle itself. The size is in hundredths of a millimetre: 2540
  // by 1270 is 1 by 0.5 inch, the same 2:1 shape as the 600 by 300 window extent.
  HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  *static_cast<METAFILEPICT*>(GlobalLock(picture)) = METAFILEPICT{MM_ANISOTROPIC, 2540, 1270, CloseMetaFile(wmf)};
  GlobalUnlock(picture);
  HDC emf = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
  Rectangle(emf, 10, 10, 590, 290);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Emptied once for both formats; doing it again between them would drop the first.
  EmptyClipboard();
  SetClipboardData(CF_METAFILEPICT, picture);
  SetClipboardData(CF_ENHMETAFILE, CloseEnhMetaFile(emf));
  CloseClipboard();
}

struct PICTURE_CASE {
  const char* target;
  // Byte offset into the file. In an enhanced metafile the signature follows two 4-byte fields and
  // two 16-byte rectangles: 8 + 32 = 40.
  std::size_t signature_at;
  std::vector<unsigned char> signature;
};

TEST_F(X11_CLIPBOARD_TEST, MetafilesAreOfferedAsPlaceableAndEnhancedFiles)
{
  put_metafiles();
  std::vector<unsigned char> bytes;
  Atom type = 0;
  ASSERT_TRUE(request("TARGETS", bytes, type));
  std::vector<std::string> names = atom_names(bytes);
  const PICTURE_CASE cases[] = {
      {"image/x-wmf", 0, {0xD7, 0xCD, 0xC6, 0x9A}},  // the placeable key
      {"image/x-emf", 40, {' ', 'E', 'M', 'F'}},
  };
  for (const PICTURE_CASE& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_NE(std::find(names.begin(), names.end(), c.target), names.end());
    ASSERT_TRUE(request(c.target, bytes, type));
    std::vector<BYTE> expected;
    ASSERT_TRUE(display_clipboard_bytes(c.target, expected));
    EXPECT_EQ(std::vector<unsigned char>(expected.begin(), expected.end()), bytes);
    // Fatal, because the comparison below would read past the end of a shorter answer.
    ASSERT_GE(bytes.size(), c.signature_at + c.signature.size());
    EXPECT_TRUE(std::equal(c.signature.begin(), c.signature.end(), bytes.begin() + long(c.signature_at)));
  }
  EXPECT_FALSE(request("image/bmp", bytes, type)) << "no bitmap on the clipboard: refused";
}

TEST_F(X11_CLIPBOARD_TEST, LargeBitmapComesInIncrements)
{
  put_bitmap(bitmap(800, 600));
  std::vector<unsigned char> bytes;
  Atom type = 0;
  bool incremental = false;
  ASSERT_TRUE(request("image/bmp", bytes, type, &incremental));
  EXPECT_TRUE(incremental);
  std::vector<BYTE> expected;
  ASSERT_TRUE(display_clipboard_bytes("image/bmp", expected));
  // The sizes must agree first: std::equal with three iterators trusts the second range to be as
  // long as the first.
  ASSERT_EQ(bytes.size(), expected.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin()));
}

TEST_F(X11_CLIPBOARD_TEST, EmptyClipboardGivesTheSelectionUp)
{
  put_bitmap(bitmap(4, 4));
  pump();
  // There has to be an owner at this point, or finding none at the end would prove nothing.
  EXPECT_NE(XGetSelectionOwner(other, atom("CLIPBOARD")), static_cast<Window>(None));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  pump();
  EXPECT_EQ(XGetSelectionOwner(other, atom("CLIPBOARD")), static_cast<Window>(None));
}

// ---- text

void put_text(const char* text)
{
  // The terminating zero belongs to the clipboard's text, but the X answers are expected without
  // it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // Stored as OEM text, yet the test below expects the byte E9 to reach STRING unchanged, so it is
  // read as Latin-1.
  SetClipboardData(CF_OEMTEXT, block);
  CloseClipboard();
}

TEST_F(X11_CLIPBOARD_TEST, TextIsOfferedAsUtf8StringAndTextFromLatin1)
{
  put_text("Caf\xE9 ok\r\n");
  std::vector<unsigned char> bytes;
  Atom type = 0;
  ASSERT_TRUE(request("TARGETS", bytes, type));
  std::vector<std::string> names = atom_names(bytes);
  for (const char* t : {"UTF8_STRING", "STRING", "TEXT"})
    EXPECT_NE(std::find(names.begin(), names.end(), t), names.end()) << t;
  struct CASE {
    const char* target;
    // The type the answer must carry. TEXT leaves the encoding to the owner, which names its
    // choice here: STRING. As UTF-8 the byte E9 becomes the two bytes C3 A9.
    const char* type;
    std::string bytes;
  } cases[] = {
      {"UTF8_STRING", "UTF8_STRING", "Caf\xC3\xA9 ok\r\n"},
      {"STRING", "STRING", "Caf\xE9 ok\r\n"},
      {"TEXT", "STRING", "Caf\xE9 ok\r\n"},
  };
  for (const CASE& c : cases) {
    ASSERT_TRUE(request(c.target, bytes, type)) << c.target;
    EXPECT_EQ(type, atom(c.type)) << c.target;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.target;
  }
}

TEST_F(X11_CLIPBOARD_TEST, AnotherProgramsTextIsReadAsLatin1)
{
  if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
  struct CASE {
    const char* typed;  // as xclip gives it, UTF-8
    // Latin-1 has a place for C3 A9, which becomes E9. Omega (two bytes) and the euro sign (three)
    // have none, and each becomes a single question mark, not one per byte.
    std::string read;
  } cases[] = {
      {"plain text", "plain text"},
      {"Caf\xC3\xA9 \xCE\xA9 \xE2\x82\xAC!", "Caf\xE9 ? ?!"},
  };
  for (const CASE& c : cases) {
    // The text stands between single quotes in the shell command, so a row must not contain one.
    // printf '%s' adds no newline that would spoil the comparison.
    std::string command = "printf '%s' '" + std::string(c.typed) + "' | DISPLAY=" + server.display() +
                          " xclip -selection clipboard -i -l 1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // xclip holds the selection once it has forked to serve it.
    ASSERT_TRUE(pump_messages_until([] { return IsClipboardFormatAvailable(CF_TEXT) != 0; }));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr) << c.typed;
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h))), c.read);
    GlobalUnlock(h);
    CloseClipboard();
    // Served once: it lets go of the selection and ends.
    ASSERT_TRUE(pump_messages_until([] { return IsClipboardFormatAvailable(CF_TEXT) == 0; }));
  }
}

TEST_F(X11_CLIPBOARD_TEST, XclipReadsOurText)
{
  if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
  put_text("first\r\nsecond \xB5");
  // xclip waits for our answer: it runs in the background while we pump.
  std::string out = runtime + "/xclip.out";
  // The .end file is written after xclip has finished, whatever its result, so once it exists the
  // output file is complete.
  std::string command = "(DISPLAY=" + server.display() + " xclip -selection clipboard -o -t UTF8_STRING > '" + out +
                        "' 2>/dev/null; echo done > '" + out + ".end') &";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(pump_messages_until([&] { return access((out + ".end").c_str(), F_OK) == 0; }));
  FILE* f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[64] = {};
  std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buffer, n), "first\r\nsecond \xC2\xB5");
}
}  // namespace
