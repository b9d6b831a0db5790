// The file dialog: patterns, the listing of a fixture folder, the headless
// answers and the real dialog driven by keys.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "tests/platform/wm_fixture.h"

namespace {
namespace fs = std::filesystem;

// Drives the open and save file dialogs over a small fixture folder in two ways. Either answers
// are queued beforehand and the call returns without a window, or the modal dialog is switched on
// and lives on keys and timers. The call blocks until the dialog ends, so that input has to be
// queued before it. SetUp fills `ofn`, and each test changes the fields it is about. The callbacks
// capture nothing, so what they see comes back through static variables that are reset before use.
class FILEDLG_TEST : public WM_TEST {
 protected:
  void SetUp() override
  {
    WM_TEST::SetUp();
    folder = runtime + "/designs";
    fs::create_directories(folder + "/sub");
    fs::create_directories(folder + "/.git");
    for (const char* n : {"A.MAC", "b.mac", "c.Txt", "noext", ".hidden", "sub/inner.txt"})
      std::ofstream(folder + "/" + n) << "x";
    clear_commdlg_answers();
    owner = top("PLAIN", 100, 100, 400, 300);
    pump();
    std::memset(file, 0, sizeof file);
    ofn.hwndOwner = owner;
    // Pairs of label and pattern list, each ended by a NUL; the literal's own terminator is the
    // second NUL that ends the whole. The index counts pairs from 1, so 2 means "*.TXT;*.doc".
    ofn.lpstrFilter = "Macro files\0*.mac\0Text\0*.TXT;*.doc\0All Files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  }
  void TearDown() override
  {
    // These settings live outside the fixture object and would carry over into the next test.
    set_commdlg_modal_when_headless(false);
    set_message_box_answer(nullptr);
    clear_commdlg_answers();
    WM_TEST::TearDown();
  }
  // Each character as the keyboard makes it, the first `delay` ms from now.
  static void type(const std::string& s, DWORD delay = 5) { queue_typing(s, delay, 1); }
  static void key(UINT vk, DWORD delay = 5)
  {
    headless_key(vk, true, delay);
    headless_key(vk, false, 0);
  }
  // The file list of the running dialog.
  static std::vector<std::string> shown_list()
  {
    // Works only while the dialog runs, so the tests call it from a timer. LB_GETTEXT is told no
    // buffer size: an entry must fit 255 characters and its NUL.
    std::vector<std::string> out;
    HWND list = GetDlgItem(FindWindow("#32770", nullptr), FILEDLG_LIST);
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char text[256];
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  }

  std::string folder;
  HWND owner = nullptr;
  char file[128];
  OPENFILENAME ofn;
};

TEST(FILE_PATTERNS, CaseSpansAndLists)
{
  // A pattern ignores case and covers the whole name, so "*.mac" fails on "a.mac.bak". A final
  // ".*" also takes a name without a dot: "des.*" matches "des" but not "design". Blanks around a
  // semicolon do not count, and an empty list matches nothing.
  struct CASE {
    const char* patterns;
    const char* name;
    bool match;
  } cases[] = {
      {"*.mac", "A.MAC", true},
      {"*.MAC", "b.mac", true},
      {"*.mac", "a.mac.bak", false},
      {"*.*", "noext", true},
      {"*.*", "c.Txt", true},
      {"*", "noext", true},
      {"*.txt;*.mac", "b.mac", true},
      {" *.txt ; *.doc", "x.DOC", true},
      {"*.txt;*.doc", "x.mac", false},
      {"?.mac", "b.mac", true},
      {"?.mac", "bb.mac", false},
      {"a*b*c", "aXbYbZc", true},
      {"des.*", "des", true},
      {"des.*", "design", false},
      {"", "x", false},
      {"*.dsn", "x.dsn.", false},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(file_pattern_match(c.patterns, c.name), c.match) << c.patterns << " on " << c.name;
}

TEST_F(FILEDLG_TEST, EachFilterListsFoldersFirstThenItsFilesAndHidesDotNames)
{
  // Without this the call would take a queued answer, and with none queued it would cancel.
  set_commdlg_modal_when_headless(true);
  struct CASE {
    DWORD index;
    std::vector<std::string> shown;
  } cases[] = {
      {1, {"sub/", "A.MAC", "b.mac"}},
      {2, {"sub/", "c.Txt"}},
      {3, {"sub/", "A.MAC", "b.mac", "c.Txt", "noext"}},
  };
  for (const CASE& c : cases) {
    ofn.nFilterIndex = c.index;
    static std::vector<std::string> seen;
    seen.clear();
    // The timer fires inside the dialog's own message loop. It kills itself first, since a timer
    // repeats until it is killed.
    SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      seen = shown_list();
    });
    // Escape comes at 20 ms, after the timer at 5 ms has read the list; the other way round there
    // would be no list left to read.
    key(VK_ESCAPE, 20);
    EXPECT_FALSE(GetOpenFileName(&ofn)) << c.index;
    EXPECT_EQ(seen, c.shown) << c.index;
    // Zero after a FALSE result tells a plain cancel from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
  }
}

TEST_F(FILEDLG_TEST, TypedFolderOpensTypedWildcardFiltersAndANameEndsTheDialog)
{
  set_commdlg_modal_when_headless(true);
  static std::vector<std::vector<std::string>> lists;
  lists.clear();
  // Input times count from now. The name field has the focus: "sub" Enter
  // (at 10 ms) opens the folder, looked at 30 ms on; "*.t?t" Enter (at 40 ms)
  // filters it, looked at 80 ms on; "new" Enter (at 100 ms) chooses sub/new
  // with the default extension.
  static TIMERPROC look = [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    lists.push_back(shown_list());
    // The first look, at 30 ms, arms the second for 50 ms later, which gives the 80 ms above.
    // `look` is static, so the lambda can name itself without a capture.
    if (lists.size() == 1) SetTimer(nullptr, 0, 50, look);
  };
  SetTimer(nullptr, 0, 30, look);
  type("sub", 10);
  key(VK_RETURN, 1);
  type("*.t", 40);
  type("?t");
  key(VK_RETURN, 1);
  type("new", 100);
  key(VK_RETURN, 1);
  ofn.lpstrDefExt = "mac";
  ASSERT_TRUE(GetSaveFileName(&ofn)) << file;
  ASSERT_EQ(lists.size(), 2u) << file;
  // "sub" holds only inner.txt, which "*.mac" leaves out, and the list has no entry for the parent
  // folder.
  EXPECT_EQ(lists[0], std::vector<std::string>{});
  EXPECT_EQ(lists[1], std::vector<std::string>{"inner.txt"});
  EXPECT_EQ(std::string(file), folder + "/sub/new.mac");
  // A typed wildcard filters the list without changing the chosen filter.
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  // Both offsets count from the start of the path: one to just after the last slash, the other to
  // just after the last dot.
  EXPECT_EQ(std::string(file + ofn.nFileOffset), "new.mac");
  EXPECT_EQ(std::string(file + ofn.nFileExtension), "mac");
}

TEST_F(FILEDLG_TEST, HeadlessAnswersAreTakenInTurnAndNoneCancelsWithALine)
{
  // Two answers for three calls: the third finds the queue empty.
  queue_commdlg_answer(commdlg_file("b.mac", 3));
  queue_commdlg_answer(commdlg_cancel());
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(std::string(file), folder + "/b.mac");
  // The answer carries its own filter index, which replaces the 1 from SetUp.
  EXPECT_EQ(ofn.nFilterIndex, 3u);
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(std::string(file), folder + "/b.mac");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("GetSaveFileName"), std::string::npos);
  EXPECT_EQ(FindWindow("#32770", nullptr), nullptr);
}

TEST_F(FILEDLG_TEST, ChosenNamesAreCheckedAsTheFlagsAsk)
{
  static int asked;
  static int reply;
  set_message_box_answer([](HWND, LPCSTR, LPCSTR, UINT type) {
    ++asked;
    // The second button has to be the default, so that Enter alone does not give the first answer.
    EXPECT_EQ(type & MB_DEFMASK, MB_DEFBUTTON2);
    return reply;
  });
  struct CASE {
    const char* name;
    bool save;
    DWORD flags;
    const char* def_ext;
    // Also says whether a question is expected: 0 means that none may be asked.
    int reply;
    bool ok;
    const char* chosen;  // below the folder
    DWORD error;
  };
  // With the folder in front, 200 letters cannot fit the 128 bytes of `file`. The string must
  // outlive the table, which keeps a pointer into it.
  const std::string long_name(200, 'n');
  const CASE cases[] = {
      {"noext", false, 0, "mac", 0, true, "noext.mac", 0},
      {"noext", false, OFN_FILEMUSTEXIST, nullptr, 0, true, "noext", 0},
      {"missing.mac", false, OFN_FILEMUSTEXIST, nullptr, 0, false, nullptr, 0},
      {"nofolder/x.mac", true, OFN_PATHMUSTEXIST, nullptr, 0, false, nullptr, 0},
      {"nofolder/x.mac", true, 0, nullptr, 0, true, "nofolder/x.mac", 0},
      {"b.mac", true, OFN_OVERWRITEPROMPT, nullptr, IDNO, false, nullptr, 0},
      {"b.mac", true, OFN_OVERWRITEPROMPT, nullptr, IDYES, true, "b.mac", 0},
      {"../designs/./sub/../A.MAC", false, OFN_FILEMUSTEXIST, nullptr, 0, true, "A.MAC", 0},
      {long_name.c_str(), true, 0, nullptr, 0, false, nullptr, FNERR_BUFFERTOOSMALL},
  };
  for (const CASE& c : cases) {
    // A refused name must leave the buffer as it was, and this text shows whether it did.
    std::strcpy(file, "keep");
    asked = 0;
    reply = c.reply;
    // Built anew for each row, so OFN_PATHMUSTEXIST from SetUp applies only where the row asks for
    // it.
    ofn.Flags = OFN_NOCHANGEDIR | c.flags;
    ofn.lpstrDefExt = c.def_ext;
    queue_commdlg_answer(commdlg_file(c.name));
    testing::internal::CaptureStderr();
    BOOL ok = c.save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok != 0, c.ok) << c.name << ": " << said;
    EXPECT_EQ(CommDlgExtendedError(), c.error) << c.name;
    EXPECT_EQ(asked, c.reply ? 1 : 0) << c.name;
    EXPECT_EQ(std::string(file), c.ok ? folder + "/" + c.chosen : "keep") << c.name;
  }
}

TEST_F(FILEDLG_TEST, WithoutNoChangeDirTheChosenFolderBecomesCurrent)
{
  // The current folder belongs to the whole process, so it is put back at the end.
  fs::path was = fs::current_path();
  ofn.Flags = OFN_PATHMUSTEXIST;
  queue_commdlg_answer(commdlg_file("sub/inner.txt"));
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(fs::current_path().string(), folder + "/sub");
  fs::current_path(was);
}

TEST_F(FILEDLG_TEST, TheHookGetsTheStructureFirstAndCanKeepTheDialogOpen)
{
  set_commdlg_modal_when_headless(true);
  static OPENFILENAME* given;
  static int cancels;
  static int before_init;
  given = nullptr;
  cancels = 0;
  before_init = 0;
  ofn.Flags |= OFN_ENABLEHOOK;
  ofn.lCustData = 77;
  // Non-zero from the hook keeps a message from the dialog, zero lets it through.
  ofn.lpfnHook = [](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
    if (m == WM_INITDIALOG) {
      given = reinterpret_cast<OPENFILENAME*>(l);
      // The controls exist by the time the hook is first called.
      EXPECT_NE(GetDlgItem(h, FILEDLG_LIST), nullptr);
      return 0;
    }
    if (!given) ++before_init;
    // The first Cancel is the hook's: the dialog does not see it.
    if (m == WM_COMMAND && LOWORD(w) == IDCANCEL) return ++cancels == 1;
    return 0;
  };
  // Two are needed: the hook swallows the first Cancel and the second ends the dialog.
  key(VK_ESCAPE, 20);
  key(VK_ESCAPE, 20);
  EXPECT_FALSE(GetOpenFileName(&ofn));
  // The hook gets the caller's own structure, not a copy, so 77 can be read back through it.
  EXPECT_EQ(given, &ofn);
  EXPECT_EQ(given ? given->lCustData : 0, 77);
  EXPECT_EQ(cancels, 2);
  EXPECT_EQ(before_init, 0);
  // The children the layout names, each id once.
  std::vector<int> ids = {IDOK,         IDCANCEL,        FILEDLG_LIST,       FILEDLG_TYPES,
                          FILEDLG_NAME, FILEDLG_FOLDERS, FILEDLG_TYPE_LABEL, FILEDLG_NAME_LABEL};
  static std::vector<int> seen_ids;
  seen_ids.clear();
  SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (HWND c = GetWindow(FindWindow("#32770", nullptr), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      seen_ids.push_back(GetDlgCtrlID(c));
  });
  key(VK_ESCAPE, 30);
  key(VK_ESCAPE, 10);
  // Counting starts again, so the hook swallows the first Escape of this run as well.
  cancels = 0;
  GetOpenFileName(&ofn);
  for (int id : ids) EXPECT_EQ(std::count(seen_ids.begin(), seen_ids.end(), id), 1) << id;
}
}  // namespace
