/*
 * Exercises the base window layer: class registration, the link between a window and its object,
 * taking over foreign windows, names and the window list, box geometry, the pointer cross, and the
 * tool-tip popup. A TESTWIN records the messages it gets in `seen`, so a test sends a message and
 * then checks which object received it and which procedure answered. Cross drawing is observed
 * through a tracker ring that logs calls and draws nothing. Names, list, cursor and tool tip are
 * shared by the whole process, so the order of calls within a test matters.
 */
#include <cstring>
#include <memory>

#include "platform/gdi/gdi.h"
#include "tests/winframe/winframe_fixture.h"
#include "winframe/messages.h"
#include "winframe/tooltip.h"

namespace {

// ---- classes and the property atom

struct CLASS_CASE {
  const char* name;
  UINT style;
  WNDPROC proc;
  // Extra bytes per window: 4 for the three classes run by wincallback, whose slot at offset 0
  // links to the object, and 0 for the tool tip, which has no object.
  int extra;
};

TEST_F(WINFRAME_TEST, RegistersTheFourClassesByApplicationName)
{
  const CLASS_CASE cases[] = {
      {"QX_TALO_NoDC", CS_HREDRAW | CS_VREDRAW, wincallback, 4},
      {"QX_TALO_DClkNoDC", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, wincallback, 4},
      {"QX_TALO_OwnDC", CS_HREDRAW | CS_VREDRAW | CS_OWNDC, wincallback, 4},
      {"QX_TALO_TOOLTIP", CS_SAVEBITS, ttcallback, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(nullptr, c.name, &wc));
    EXPECT_EQ(wc.style, c.style);
    EXPECT_EQ(wc.lpfnWndProc, c.proc);
    EXPECT_EQ(wc.cbWndExtra, c.extra);
    EXPECT_EQ(wc.cbClsExtra, 0);
    // With no class brush, the default handling does not erase the background, so the window has
    // to paint all of its area.
    EXPECT_EQ(wc.hbrBackground, nullptr);
    EXPECT_EQ(wc.lpszMenuName, nullptr);
  }
  EXPECT_STREQ(class_name_dclk(), "QX_TALO_DClkNoDC");
  EXPECT_STREQ(class_name_tooltip(), "QX_TALO_TOOLTIP");
  EXPECT_NE(thisptr_atom(), 0);
  EXPECT_EQ(GlobalFindAtom("QX_THISPTR"), thisptr_atom());
  EXPECT_EQ(window_list_capacity(), WINDOW_LIST_CAPACITY);
  EXPECT_EQ(subclass_proc, hookcallback);
}

TEST_F(WINFRAME_TEST, UnregisteringRemovesClassesAtomAndList)
{
  unregister_window_classes();
  WNDCLASS wc{};
  EXPECT_FALSE(GetClassInfo(nullptr, "QX_TALO_NoDC", &wc));
  EXPECT_FALSE(GetClassInfo(nullptr, "QX_TALO_TOOLTIP", &wc));
  EXPECT_EQ(GlobalFindAtom("QX_THISPTR"), 0);
  EXPECT_EQ(window_list_capacity(), 0);
  // Constructing a window object normally enters it in the list. Here the list has no room at all,
  // and the constructor must cope with that.
  TESTWIN unlisted;
  EXPECT_EQ(window_list_count(), 0);
  // Registered again because the object's destructor and the fixture's teardown still run after
  // this.
  ASSERT_NE(register_window_classes("TALO"), 0);
}

TEST_F(WINFRAME_TEST, ApplicationNameTooLongForTheNameBuffersRegistersNothing)
{
  unregister_window_classes();
  // 80 characters plus the class suffix do not fit. Registration is refused as a whole, so the
  // class name stays empty instead of being cut, which might clash with another one.
  std::string name(80, 'A');
  EXPECT_EQ(register_window_classes(name.c_str()), 0);
  EXPECT_STREQ(class_name_nodc(), "");
  // Unregistering after a refused registration must be harmless and leave room for a proper one.
  unregister_window_classes();
  ASSERT_NE(register_window_classes("TALO"), 0);
}

// ---- binding and routing

TEST_F(WINFRAME_TEST, WindowLongZeroRoutesMessagesToTheObject)
{
  TESTWIN w;
  ASSERT_NE(w.create(class_name_nodc(), "w", WS_POPUP, {0, 0, 50, 50}), nullptr);
  // Messages of the creation came before the object was bound.
  EXPECT_EQ(w.count(WM_CREATE), 0);
  SendMessage(w.hwnd, WM_USER + 7, 3, 4);
  ASSERT_EQ(w.count(WM_USER + 7), 1);
  EXPECT_EQ(w.seen.back().wParam, 3u);
  EXPECT_EQ(w.seen.back().lParam, 4);
  EXPECT_EQ(window_object(w.hwnd), &w);

  // Clearing the slot cuts the link while the window lives on. The next message goes past the
  // object, so its count stays at 1.
  SetWindowLongPtr(w.hwnd, 0, 0);
  SendMessage(w.hwnd, WM_USER + 7, 0, 0);
  EXPECT_EQ(w.count(WM_USER + 7), 1);
  EXPECT_EQ(window_object(w.hwnd), nullptr);
}

// A stock-like window of a foreign class whose own procedure counts messages.
int plain_seen = 0;
// Counts WM_USER + 1 and answers 77, a value the default procedure does not give, so a 77 proves
// that the message came through to here.
LRESULT plain_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_USER + 1) {
    plain_seen++;
    return 77;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Gives each test a window that no object owns. The tests put its handle into a TESTWIN by hand
// and take it out again at the end, so the object does not keep a window it did not create.
class SUBCLASS_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    plain_seen = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = "PLAIN";
    ASSERT_NE(RegisterClass(&wc), 0);
    plain = CreateWindowEx(0, "PLAIN", "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
  }
  HWND plain = nullptr;
};

TEST_F(SUBCLASS_TEST, SubclassRoutesThroughTheObjectAndOnToTheSavedProcedure)
{
  TESTWIN control;
  control.hwnd = plain;
  ASSERT_NE(control.subclass(), 0);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(plain, GWLP_WNDPROC)), hookcallback);
  EXPECT_EQ(control.saved_proc, plain_proc);
  EXPECT_EQ(GetProp(plain, "QX_THISPTR"), &control);

  // The whole chain in one call: hookcallback finds the object through the window property, the
  // object records the message and hands it to the saved procedure, and that answer of 77 comes
  // back to the sender.
  EXPECT_EQ(SendMessage(plain, WM_USER + 1, 0, 0), 77);
  EXPECT_EQ(control.count(WM_USER + 1), 1);
  EXPECT_EQ(plain_seen, 1);

  // A second take-over of the same window does nothing.
  TESTWIN other;
  other.hwnd = plain;
  // A second take-over would save hookcallback as the procedure to call next, and messages would
  // then go round in a circle.
  EXPECT_EQ(other.subclass(), 0);
  other.hwnd = nullptr;

  EXPECT_EQ(control.unsubclass(), 1);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(plain, GWLP_WNDPROC)), plain_proc);
  EXPECT_EQ(GetProp(plain, "QX_THISPTR"), nullptr);
  // Nothing is left to undo, so the call reports 0 and must leave the restored procedure alone.
  EXPECT_EQ(control.unsubclass(), 0);
  SendMessage(plain, WM_USER + 1, 0, 0);
  EXPECT_EQ(control.count(WM_USER + 1), 1);
  // The second message went straight to the window's own procedure: its count rises to 2 while the
  // object's stays at 1.
  EXPECT_EQ(plain_seen, 2);
  control.hwnd = nullptr;
}

TEST_F(SUBCLASS_TEST, MissingPropertyFallsBackToTheSavedProcedure)
{
  TESTWIN control;
  control.hwnd = plain;
  ASSERT_NE(control.subclass(), 0);
  // The hook is still installed but can no longer find its object. The message must still reach
  // the window's own procedure, or the control would go dead.
  RemoveProp(plain, thisptr_name());
  EXPECT_EQ(SendMessage(plain, WM_USER + 1, 0, 0), 77);
  EXPECT_EQ(plain_seen, 1);
  EXPECT_EQ(control.count(WM_USER + 1), 0);
  control.hwnd = nullptr;
}

TEST_F(SUBCLASS_TEST, OwnerGetsTheControlsMessagesAndPassesThemToTheControlsProcedure)
{
  TESTWIN owner;
  TESTWIN control;
  control.hwnd = plain;
  // With an owner given, the property points to the owner and not to the control, so the owner
  // sees the messages. The saved procedure stays with the control.
  ASSERT_NE(control.subclass(&owner), 0);
  EXPECT_EQ(window_object(plain), &owner);
  EXPECT_EQ(SendMessage(plain, WM_USER + 1, 0, 0), 77);
  ASSERT_EQ(owner.count(WM_USER + 1), 1);
  // One owner can serve several controls, so the window argument is how it tells them apart.
  EXPECT_EQ(owner.seen.back().window, plain);
  EXPECT_EQ(control.count(WM_USER + 1), 0);
  EXPECT_EQ(plain_seen, 1);
  control.unsubclass();
  control.hwnd = nullptr;
}

// Answers 55 where plain_proc answers 77, so the result shows which of the two procedures was
// called.
LRESULT other_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_USER + 1) return 55;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(SUBCLASS_TEST, ASubclassedOwnerPassesTheControlsMessagesToTheControlsProcedure)
{
  WNDCLASS wc{};
  wc.lpfnWndProc = other_proc;
  wc.lpszClassName = "OTHER";
  ASSERT_NE(RegisterClass(&wc), 0);
  TESTWIN owner;
  // The owner is itself a taken-over window and so has a saved procedure of its own, which makes
  // it possible to pick the wrong one.
  owner.hwnd = CreateWindowEx(0, "OTHER", "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner.subclass(), 0);
  TESTWIN control;
  control.hwnd = plain;
  ASSERT_NE(control.subclass(&owner), 0);
  // Not the owner's own saved procedure: that belongs to another window.
  EXPECT_EQ(SendMessage(plain, WM_USER + 1, 0, 0), 77);
  EXPECT_EQ(plain_seen, 1);
  // The owner's own messages still go to its own procedure, so the choice depends on the window a
  // message is for.
  EXPECT_EQ(SendMessage(owner.hwnd, WM_USER + 1, 0, 0), 55);
  control.unsubclass();
  control.hwnd = nullptr;
  owner.unsubclass();
}

// Without a handle there is nothing to hook, and both calls report 0 instead of touching a null
// window.
TEST_F(SUBCLASS_TEST, SubclassWithoutAWindowDoesNothing)
{
  TESTWIN none;
  EXPECT_EQ(none.subclass(), 0);
  EXPECT_EQ(none.unsubclass(), 0);
}

// ---- naming

// A parent that answers MSG_CHILD_NAME with a text written into the record.
class NAMINGWIN : public TESTWIN {
 public:
  std::string answer;
  std::string own_name;
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == MSG_CHILD_NAME && !answer.empty()) {
      auto* request = reinterpret_cast<CHILDNAMEREQ*>(lParam);
      // Keeps the asker so that a test can check that the request names the child and not the
      // parent.
      asked_by = request->asker;
      // Copies no terminator, and an answer that fills the record leaves no room for one, so the
      // reader must bound the text itself.
      std::memcpy(request->text, answer.data(), std::min(answer.size(), sizeof request->text));
      return reinterpret_cast<LRESULT>(request->text);
    }
    return TESTWIN::window_proc(window, message, wParam, lParam);
  }
  void make_name() override
  {
    // A name that is already set is kept, and an empty `own_name` leaves the window unnamed, which
    // the tests use for a parent that adds no prefix.
    if (!macro_name && !own_name.empty()) set_name(own_name.c_str());
  }
  BASEWIN* asked_by = nullptr;
};

TEST_F(WINFRAME_TEST, SetNameCases)
{
  NAMINGWIN parent;
  parent.own_name = "Frame";
  ASSERT_NE(parent.create(class_name_nodc(), "p", WS_POPUP, {0, 0, 100, 100}), nullptr);
  // Has one of the registered classes but no object, so it can be a parent without having a name
  // to pass on.
  HWND unowned = CreateWindowEx(0, "QX_TALO_NoDC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

  struct CASE {
    const char* what;
    HWND parent;
    int id;
    const char* text;
    const char* expected;
  };
  // Names come out in capitals with spaces turned into hyphens, behind the parent's name and an
  // underscore if it has one. Without a text the id stands in as four hex digits: 0x12 under FRAME
  // becomes FRAME_0012.
  const CASE cases[] = {
      {"two words, parent without object", unowned, 1, "two words", "TWO-WORDS"},
      {"no text: the id in four hex digits after the parent's name", parent.hwnd, 0x12, nullptr, "FRAME_0012"},
      {"text after the parent's name", parent.hwnd, 3, "Ok button", "FRAME_OK-BUTTON"},
      {"no parent at all", nullptr, 0, nullptr, "0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TESTWIN child;
    // A child window must have a parent, so the case without one is created as a popup.
    ASSERT_NE(child.create(class_name_nodc(), "", c.parent ? WS_CHILD : WS_POPUP, {0, 0, 10, 10}, c.parent, c.id),
              nullptr);
    child.set_name(c.text);
    ASSERT_NE(child.macro_name, nullptr);
    EXPECT_STREQ(child.macro_name, c.expected);
  }
  // No object owns this window, so it has to be destroyed by hand.
  DestroyWindow(unowned);
}

TEST_F(WINFRAME_TEST, MakeNameAsksTheParentAndNamesTheParentFirst)
{
  NAMINGWIN parent;
  parent.own_name = "applnwin";
  parent.answer = "EditWin";
  ASSERT_NE(parent.create(class_name_dclk(), "p", WS_POPUP, {0, 0, 100, 100}), nullptr);
  TESTWIN child;
  ASSERT_NE(child.create(class_name_owndc(), "", WS_CHILD, {0, 0, 10, 10}, parent.hwnd, 0x501), nullptr);
  // The parent has no name yet. It has to get its own first, as the child's name starts with it:
  // APPLNWIN, then APPLNWIN_EDITWIN.
  child.make_name();
  EXPECT_EQ(parent.asked_by, &child);
  ASSERT_NE(parent.macro_name, nullptr);
  EXPECT_STREQ(parent.macro_name, "APPLNWIN");
  EXPECT_STREQ(child.macro_name, "APPLNWIN_EDITWIN");
  // A named window keeps its name.
  parent.answer = "OTHER";
  child.make_name();
  EXPECT_STREQ(child.macro_name, "APPLNWIN_EDITWIN");
}

TEST_F(WINFRAME_TEST, AnAnswerFillingTheWholeRecordStaysInsideIt)
{
  NAMINGWIN parent;
  // 200 characters are more than the record holds, so the copy fills it to its last byte and
  // leaves it without a terminator.
  parent.answer = std::string(200, 'q');
  ASSERT_NE(parent.create(class_name_nodc(), "p", WS_POPUP, {0, 0, 100, 100}), nullptr);
  TESTWIN child;
  ASSERT_NE(child.create(class_name_nodc(), "", WS_CHILD, {0, 0, 10, 10}, parent.hwnd, 1), nullptr);
  child.make_name();
  ASSERT_NE(child.macro_name, nullptr);
  // The parent gives itself no name: just the 95 characters the record holds.
  EXPECT_EQ(std::string(child.macro_name), std::string(sizeof(CHILDNAMEREQ::text) - 1, 'Q'));
}

TEST_F(WINFRAME_TEST, LongNamesAreCutAtTheNameBuffer)
{
  TESTWIN w;
  ASSERT_NE(w.create(class_name_nodc(), "", WS_POPUP, {0, 0, 10, 10}), nullptr);
  std::string text(3000, 'a');
  w.set_name(text.c_str());
  // 3000 characters are cut to 1023, which leaves the last byte of a 1024-byte buffer for the
  // terminator.
  EXPECT_EQ(std::strlen(w.macro_name), 1023u);
}

TEST_F(WINFRAME_TEST, SetTextIsCutAt63Characters)
{
  TESTWIN w;
  ASSERT_NE(w.create(class_name_nodc(), "", WS_POPUP, {0, 0, 10, 10}), nullptr);
  w.set_text("%s-%d", std::string(100, 'x').c_str(), 5);
  char text[256];
  // The formatted text would be 102 characters: a hundred x, a hyphen and the 5. GetWindowText
  // does not count the terminator, so 63 is the length of the text itself.
  EXPECT_EQ(GetWindowText(w.hwnd, text, sizeof text), 63);
  w.set_text("Sheet %d of %d", 2, 3);
  GetWindowText(w.hwnd, text, sizeof text);
  EXPECT_STREQ(text, "Sheet 2 of 3");
}

// ---- the named-window list

TEST_F(WINFRAME_TEST, NamingPassSortsTheListAndFindsByName)
{
  std::vector<std::unique_ptr<TESTWIN>> windows;
  for (const char* name : {"ZETA", "ALPHA", "MIDDLE"}) {
    auto w = std::make_unique<TESTWIN>();
    ASSERT_NE(w->create(class_name_nodc(), "", WS_POPUP, {0, 0, 10, 10}), nullptr);
    w->set_name(name);
    windows.push_back(std::move(w));
  }
  auto unnamed = std::make_unique<TESTWIN>();  // names itself "0000" in the pass
  // `unnamed` counts although no window was created for it: entry in the list comes with the
  // object, not with the handle.
  EXPECT_EQ(window_list_count(), 4);
  // The result is how many windows got a name in this pass. The three named by hand are not
  // counted.
  EXPECT_EQ(name_all_windows(), 1);
  ASSERT_EQ(window_list_count(), 4);
  const char* order[] = {"0000", "ALPHA", "MIDDLE", "ZETA"};
  // Digits sort before letters, so "0000" comes first.
  for (int i = 0; i < 4; i++) EXPECT_STREQ(window_list_at(i)->macro_name, order[i]);
  EXPECT_EQ(find_window_by_name("MIDDLE"), windows[2].get());
  EXPECT_EQ(find_window_by_name("alpha"), nullptr);  // names compare by bytes
  EXPECT_EQ(find_window_by_name("NONE"), nullptr);
  EXPECT_EQ(name_all_windows(), 0);  // nothing left to name

  // Made after the pass: at the end, unnamed, and not found by name.
  auto late = std::make_unique<TESTWIN>();
  // New objects go behind the sorted part, at index 4 after four sorted entries. Naming one does
  // not move it, so the search by name misses it until the next pass.
  EXPECT_EQ(window_list_at(4), late.get());
  late->set_name("BETA");
  EXPECT_EQ(find_window_by_name("BETA"), nullptr);

  // Taking an entry out of the middle must keep the rest in order, or the search for ZETA would
  // fail.
  windows[1].reset();  // ALPHA, from the sorted part
  EXPECT_EQ(window_list_count(), 4);
  EXPECT_EQ(find_window_by_name("ALPHA"), nullptr);
  EXPECT_EQ(find_window_by_name("ZETA"), windows[0].get());
  // This entry has a name, but a search by name does not reach it. Its removal has to find it
  // anyway, or the list would keep a pointer to a deleted object.
  late.reset();  // named since the pass, from the unsorted tail
  EXPECT_EQ(window_list_count(), 3);
  EXPECT_EQ(find_window_by_name("MIDDLE"), windows[2].get());
}

// Names itself in the naming pass.
class NAMEDWIN : public BASEWIN {
 public:
  explicit NAMEDWIN(const char* name) : text(name) {}
  void make_name() override
  {
    if (!macro_name) set_name(text);
  }
  // Only the pointer is kept, so the text must outlive the object; the tests pass string literals.
  const char* text;
};

TEST_F(WINFRAME_TEST, DestroyingOneOfTwoEquallyNamedWindowsKeepsTheOther)
{
  NAMEDWIN first("SAME");
  auto second = std::make_unique<NAMEDWIN>("SAME");
  NAMEDWIN third("OTHER");
  EXPECT_EQ(name_all_windows(), 3);
  EXPECT_EQ(window_list_count(), 3);
  // A removal that went by name alone could take out `first`, which has the same name, and leave
  // the deleted object in the list.
  second.reset();
  EXPECT_EQ(window_list_count(), 2);
  EXPECT_EQ(find_window_by_name("SAME"), &first);
  EXPECT_EQ(find_window_by_name("OTHER"), &third);
}

TEST_F(WINFRAME_TEST, FullListLeavesNewWindowsOut)
{
  free_window_list();
  // Room for two: `a` and `b` take it, and `c` is left out when it is constructed. Neither naming
  // it nor the naming pass brings it in later.
  allocate_window_list(2);
  TESTWIN a, b;
  auto c = std::make_unique<TESTWIN>();
  EXPECT_EQ(window_list_count(), 2);
  c->set_name("C");
  name_all_windows();
  EXPECT_EQ(find_window_by_name("C"), nullptr);
  c.reset();  // not in the list: leaves it unchanged
  EXPECT_EQ(window_list_count(), 2);
  // Both windows get the same default name in the pass, so their order after sorting is not fixed
  // and either place is accepted.
  EXPECT_EQ(window_list_at(0) == &a || window_list_at(1) == &a, true);
}

// ---- geometry helpers

TEST_F(WINFRAME_TEST, BoxesAreInclusiveAndFillBoxPaintsItsLastRowAndColumn)
{
  // A RECT leaves out its right and bottom edge while an IBOX includes them, so 30 and 40 become
  // 29 and 39, and the way back adds the one again.
  EXPECT_EQ(rect_to_ibox(RECT{10, 20, 30, 40}), IBOX::raw(10, 20, 29, 39));
  RECT r = ibox_to_rect(IBOX::raw(10, 20, 29, 39));
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 40);
  // The same step turns an empty rectangle at 5 into a box from 5 to 4, and an end before its
  // start is what marks a box as empty.
  EXPECT_TRUE(rect_to_ibox(RECT{5, 5, 5, 5}).is_empty());

  open_frame({200, 100, 400, 250});
  IBOX client;
  frame.client_box(client);
  EXPECT_EQ(client, IBOX::raw(0, 0, 199, 149));
  int w = 0, h = 0;
  frame.window_size(w, h);
  RECT wr{};
  GetWindowRect(frame.hwnd, &wr);
  EXPECT_EQ(w, wr.right - wr.left);
  EXPECT_EQ(h, wr.bottom - wr.top);
  IBOX outer;
  frame.window_box(outer);
  EXPECT_EQ(outer, IBOX::raw(wr.left, wr.top, wr.right - 1, wr.bottom - 1));

  HDC dc = GetDC(frame.hwnd);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  RECT all{0, 0, 200, 150};
  FillRect(dc, &all, white);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // FillRect leaves out the last row and column, so fill_box has to convert the box first. Here it
  // covers four by four pixels, x from 2 to 5 and y from 3 to 6.
  BASEWIN::fill_box(dc, IBOX::raw(2, 3, 5, 6), red);
  ReleaseDC(frame.hwnd, dc);
  DeleteObject(red);
  DeleteObject(white);
  SURFACE* s = window_surface(frame.hwnd);
  ASSERT_NE(s, nullptr);
  POINT o = window_surface_origin(frame.hwnd);
  // Reads the window's pixels directly from its surface. The surface has its own origin, which is
  // added to turn client coordinates into surface ones.
  auto px = [&](int x, int y) { return s->row(o.y + y)[o.x + x]; };
  EXPECT_EQ(px(2, 3), RGB(255, 0, 0));
  EXPECT_EQ(px(5, 6), RGB(255, 0, 0));
  EXPECT_EQ(px(6, 6), RGB(255, 255, 255));
  EXPECT_EQ(px(5, 7), RGB(255, 255, 255));
  EXPECT_EQ(px(1, 3), RGB(255, 255, 255));
}

TEST_F(WINFRAME_TEST, MoveKeepsZOrderAndSetPositionKeepsTheSize)
{
  open_frame({200, 100, 400, 250});
  TESTWIN child;
  ASSERT_NE(child.create(class_name_nodc(), "", WS_CHILD | WS_VISIBLE, {10, 10, 60, 40}, frame.hwnd, 5), nullptr);
  // Moves the child to 20, 30 in its parent's client area and leaves its size of 50 by 30 alone.
  child.set_position(20, 30, 0);
  RECT r{};
  GetWindowRect(child.hwnd, &r);
  // GetWindowRect answers in screen coordinates, so the frame's client origin is subtracted to get
  // back to the parent's.
  POINT origin{0, 0};
  ClientToScreen(frame.hwnd, &origin);
  EXPECT_EQ(r.left - origin.x, 20);
  EXPECT_EQ(r.top - origin.y, 30);
  EXPECT_EQ(r.right - r.left, 50);
  EXPECT_EQ(r.bottom - r.top, 30);
  child.resize(70, 15, 0);
  GetWindowRect(child.hwnd, &r);
  EXPECT_EQ(r.left - origin.x, 20);
  EXPECT_EQ(r.right - r.left, 70);
  EXPECT_EQ(r.bottom - r.top, 15);
  EXPECT_EQ(child.get_id(), 5);
}

// ---- cursors and the pointer cross

// A ring with one tracker whose crosses are counted.
class CROSS_RING : public TRACKER_RING {
 public:
  bool empty() override { return false; }
  void update_all(HWND window, POINT p) override
  {
    updates++;
    last_window = window;
    last_point = p;
  }
  TRACKER* active() override { return active_tracker; }
  void draw_cursor(TRACKER* t, POINT p) override { draws.push_back({t, p}); }
  HWND device_window(TRACKER*) override { return device; }

  // Made-up addresses serve as trackers. This ring compares and logs them but does not follow
  // them, so nothing has to stand behind them.
  TRACKER* active_tracker = reinterpret_cast<TRACKER*>(0x1000);
  HWND device = nullptr;
  int updates = 0;
  HWND last_window = nullptr;
  POINT last_point{};
  // The cross is drawn with XOR, so drawing and erasing are the same call. An entry can be either,
  // and the tests tell them apart by order, tracker and point.
  std::vector<std::pair<TRACKER*, POINT>> draws;
};

class CURSOR_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    set_tracker_ring(&ring);
    cross_count = 0;
    cross_pos = {40, 50};
    // An earlier test may have left the wait cursor on, and that would block the cross. Switching
    // it off can draw, so the log is cleared after it.
    if (current_cursor() == wait_cursor()) toggle_wait_cursor();
    ring.draws.clear();
  }
  CROSS_RING ring;
};

TEST_F(CURSOR_TEST, CrossShowsOnFirstShowAndGoesOnLastHide)
{
  show_cross_cursor();
  // Shows are counted. The second one raises the count without drawing, since a second XOR would
  // wipe the cross out.
  show_cross_cursor();
  ASSERT_EQ(ring.draws.size(), 1u);
  hide_cross_cursor();
  EXPECT_EQ(ring.draws.size(), 1u);  // still on the screen
  hide_cross_cursor();
  ASSERT_EQ(ring.draws.size(), 2u);  // drawn again at the same place: XOR removes it
  EXPECT_EQ(ring.draws[1].second.x, 40);
  EXPECT_EQ(ring.draws[1].second.y, 50);
  EXPECT_EQ(cross_count, 0);
}

TEST_F(CURSOR_TEST, MoveCrossErasesThroughTheTrackerThatDrewIt)
{
  // The first flag asks for an erase at the old place, the second for a draw at the new one. So
  // this call logs one entry, and the next one two, which makes three.
  move_cross_cursor({1, 2}, false, true);
  ring.active_tracker = reinterpret_cast<TRACKER*>(0x2000);
  move_cross_cursor({3, 4}, true, true);
  ASSERT_EQ(ring.draws.size(), 3u);
  // The erase at 1, 2 must go through the first tracker although another is active by now, because
  // XOR restores the pixels only where the cross was drawn.
  EXPECT_EQ(ring.draws[1].first, reinterpret_cast<TRACKER*>(0x1000));
  EXPECT_EQ(ring.draws[1].second.x, 1);
  EXPECT_EQ(ring.draws[2].first, reinterpret_cast<TRACKER*>(0x2000));
  EXPECT_EQ(cross_pos.x, 3);
  // Without an active tracker nothing is drawn, but the position still moves.
  ring.active_tracker = nullptr;
  move_cross_cursor({9, 9}, false, true);
  EXPECT_EQ(ring.draws.size(), 3u);
  EXPECT_EQ(cross_pos.x, 9);
}

TEST_F(CURSOR_TEST, ACrossWhoseTrackerWentAwayIsNotErasedThroughIt)
{
  move_cross_cursor({1, 2}, false, true);
  ASSERT_EQ(ring.draws.size(), 1u);
  forget_cross_tracker(reinterpret_cast<TRACKER*>(0x2000));  // not the one on the screen
  forget_cross_tracker(reinterpret_cast<TRACKER*>(0x1000));
  ring.active_tracker = nullptr;
  // An erase is asked for, but the tracker that drew the cross has been forgotten, so nothing is
  // drawn and just the position moves.
  move_cross_cursor({3, 4}, true, false);
  EXPECT_EQ(ring.draws.size(), 1u);
  EXPECT_EQ(cross_pos.x, 3);
}

TEST_F(CURSOR_TEST, WaitCursorBlocksShapesAndCrosses)
{
  HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
  set_cursor_shape(cross);
  show_cross_cursor();
  ASSERT_EQ(ring.draws.size(), 1u);
  toggle_wait_cursor();  // erases the cross, then shows the wait cursor
  EXPECT_EQ(current_cursor(), wait_cursor());
  EXPECT_EQ(GetCursor(), wait_cursor());
  EXPECT_EQ(ring.draws.size(), 2u);
  // The call reports the cursor in force, and while that is the wait cursor the new shape is not
  // taken.
  EXPECT_EQ(set_cursor_shape(cross), wait_cursor());
  EXPECT_EQ(current_cursor(), wait_cursor());
  move_cross_cursor({5, 5}, true, true);
  EXPECT_EQ(ring.draws.size(), 2u);
  // Puts the position back without drawing, so that the cross returns at the place where it was
  // erased.
  move_cross_cursor({40, 50}, false, false);
  toggle_wait_cursor();  // back to the arrow, and the cross comes back
  EXPECT_EQ(current_cursor(), arrow_cursor());
  EXPECT_EQ(ring.draws.size(), 3u);
  EXPECT_EQ(set_cursor_shape(nullptr), arrow_cursor());
  EXPECT_EQ(GetCursor(), arrow_cursor());
  // Matches the show at the top and brings the shared count back to zero.
  hide_cross_cursor();
}

TEST_F(CURSOR_TEST, RedrawCrossOnlyForTheActiveTrackersWindowWhileShown)
{
  open_frame();
  TESTWIN edit;
  ASSERT_NE(edit.create(class_name_owndc(), "", WS_CHILD | WS_VISIBLE, {0, 0, 100, 100}, frame.hwnd, 0x501), nullptr);
  ring.device = edit.hwnd;
  redraw_cross_cursor(edit.hwnd);
  EXPECT_TRUE(ring.draws.empty());  // not shown
  show_cross_cursor();
  // The frame is not the window of the active tracker, so its repainting did not damage the cross.
  // An XOR draw here would erase it.
  redraw_cross_cursor(frame.hwnd);
  EXPECT_EQ(ring.draws.size(), 1u);
  redraw_cross_cursor(edit.hwnd);
  EXPECT_EQ(ring.draws.size(), 2u);
  // Set directly and not through hide_cross_cursor, which would draw once more.
  cross_count = 0;
}

TEST_F(CURSOR_TEST, SetPointerPositionMovesThePointerAndTheCross)
{
  open_frame({100, 80, 740, 560});
  load_null_cursor();
  ASSERT_NE(mouse_present(), 0);
  // Starts the pointer somewhere else, so that the call below is a real move.
  pointer_pos = {0, 0};
  set_pointer_position({30, 20});
  POINT p{};
  GetCursorPos(&p);
  // The position is given in the frame's coordinates, while GetCursorPos answers in screen
  // coordinates.
  POINT expected = frame_to_screen({30, 20});
  EXPECT_EQ(p.x, expected.x);
  EXPECT_EQ(p.y, expected.y);
  EXPECT_TRUE(ring.draws.empty());  // the cross is not shown
  EXPECT_EQ(cross_pos.x, 30);
  show_cross_cursor();
  set_pointer_position({31, 21});
  EXPECT_EQ(ring.draws.size(), 3u);  // shown, erased, drawn at the new point
  EXPECT_EQ(ring.draws.back().second.x, 31);
  cross_count = 0;
}

// ---- the tool-tip popup

TEST_F(WINFRAME_TEST, TooltipTimesFollowTheDelay)
{
  TOOLTIP_TIMES t = tooltip_times(1000);
  EXPECT_EQ(t.delay, 1000);
  // The quick delay is a sixth, rounded down: 1000 gives 166. For 300 that would be 50, but 55 is
  // expected, so short delays do not follow the sixth.
  EXPECT_EQ(t.quick_delay, 166);
  EXPECT_EQ(t.show_time, 5000);
  EXPECT_EQ(tooltip_times(300).quick_delay, 55);
}

TEST_F(WINFRAME_TEST, TooltipShowsAboveThePointerAndHides)
{
  open_frame();
  HWND tip = show_tooltip_popup("Zoom in", SIZE{40, 13}, POINT{300, 200}, 5000);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(appln_data.tooltip, tip);
  char name[64];
  GetClassName(tip, name, sizeof name);
  EXPECT_STREQ(name, "QX_TALO_TOOLTIP");
  EXPECT_TRUE(IsWindowVisible(tip));
  // The popup must not become the active window, or it would take the keyboard away from the
  // user's work.
  EXPECT_NE(GetActiveWindow(), tip);
  RECT r{};
  GetWindowRect(tip, &r);
  // The text, 40 wide, is centred on the pointer at 300, so the left edge is 280. The top lies the
  // text's height of 13 and a gap of 12 above 200, at 175. The window is 4 wider and 8 higher than
  // the text.
  EXPECT_EQ(r.left, 300 - 20);
  EXPECT_EQ(r.top, 200 - 12 - 13);
  EXPECT_EQ(r.right - r.left, 44);
  EXPECT_EQ(r.bottom - r.top, 21);

  EXPECT_EQ(SendMessage(tip, WM_ERASEBKGND, 0, 0), 1);  // no erase of its own

  // A second one replaces the first.
  HWND second = show_tooltip_popup("Pan", SIZE{20, 13}, POINT{100, 100}, 5000);
  EXPECT_FALSE(IsWindow(tip));
  EXPECT_EQ(appln_data.tooltip, second);

  // Timer 5 on the frame ends it after the show time.
  drain_all();
  frame.seen.clear();
  // Waits up to 6000, longer than the show time of 5000, so the timer has to arrive within the
  // wait. The queue and the log were emptied first, which leaves the timer as the one message to
  // see.
  EXPECT_NE(pump_message(PUMP_WAIT | PUMP_DISPATCH, 6000), 0u);
  ASSERT_EQ(frame.count(WM_TIMER), 1);
  EXPECT_EQ(frame.seen.back().wParam, TOOLTIP_SHOW_TIMER);
  // The timer goes to the frame as a message, and the test does the hiding itself. This call must
  // also stop the timer, which the last wait checks.
  hide_tooltip_popup();
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(appln_data.tooltip, nullptr);
  drain_all();
  frame.seen.clear();
  EXPECT_EQ(pump_message(PUMP_WAIT | PUMP_DISPATCH, 6000), 0u);  // the timer is gone too
}

TEST_F(WINFRAME_TEST, TooltipTextIsCentredOnTheTooltipColour)
{
  open_frame();
  const char* text = "Zoom to fit";
  HDC dc = GetDC(frame.hwnd);
  // The caller passes the text size to the popup, so it is measured here in the same application
  // font.
  HFONT font = CreateFontIndirect(&appln_data.font);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32(dc, text, 11, &size);
  // The old font goes back into the device context first, because a font must not be deleted while
  // it is selected.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(frame.hwnd, dc);
  ASSERT_GT(size.cx, 20);

  HWND tip = show_tooltip_popup(text, size, POINT{400, 300}, 5000);
  ASSERT_NE(tip, nullptr);
  UpdateWindow(tip);
  SURFACE* s = window_surface(tip);
  ASSERT_NE(s, nullptr);
  POINT o = window_surface_origin(tip);
  RECT client{};
  GetClientRect(tip, &client);
  COLORREF back = GetSysColor(COLOR_INFOBK);
  EXPECT_EQ(s->row(o.y + 1)[o.x + 1], back);
  // The bounds start inside out, so the first text pixel sets all four. If none is found, x2 stays
  // at -1 and the check after the loop fails with its message.
  int x1 = client.right, y1 = client.bottom, x2 = -1, y2 = -1;
  for (int y = 0; y < client.bottom; y++)
    for (int x = 0; x < client.right; x++)
      if (s->row(o.y + y)[o.x + x] != back) {
        x1 = std::min(x1, x), x2 = std::max(x2, x);
        y1 = std::min(y1, y), y2 = std::max(y2, y);
      }
  ASSERT_GE(x2, x1) << "no text drawn";
  // The middle of the found pixels is compared with the middle of the client area. The margin is
  // needed because letters do not fill their measured size evenly, more so in height than in
  // width.
  EXPECT_NEAR((x1 + x2) / 2.0, (client.right - 1) / 2.0, 2.5);
  EXPECT_NEAR((y1 + y2) / 2.0, (client.bottom - 1) / 2.0, 3.5);
  hide_tooltip_popup();
}

}  // namespace

namespace {

TEST_F(WINFRAME_TEST, CentreOverKeepsTheSizeAndStaysOnTheScreen)
{
  TESTWIN dialog;
  ASSERT_NE(dialog.create(class_name_nodc(), "", WS_POPUP, {0, 0, 200, 100}), nullptr);
  dialog.centre_over(nullptr);
  RECT r{};
  GetWindowRect(dialog.hwnd, &r);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The sums count both edges, so a width of 200 enters as 201 and the screen as one more than its
  // width. On a screen 1024 wide that gives 412, the same as half of 1024 less 200.
  EXPECT_EQ(r.left, (sw + 1 - 201) / 2);
  EXPECT_EQ(r.top, (sh + 1 - 101) / 2);
  EXPECT_EQ(r.right - r.left, 200);

  // Over a window at the screen's right edge it is pulled back onto the screen.
  TESTWIN edge;
  ASSERT_NE(edge.create(class_name_nodc(), "", WS_POPUP, {sw - 40, 10, sw, 50}), nullptr);
  // The middle of the 40 pixel window is 20 from the right edge, so a centred dialog would reach
  // about 80 pixels past the screen. It is moved left and not made narrower, which the size checks
  // confirm.
  dialog.centre_over(&edge);
  GetWindowRect(dialog.hwnd, &r);
  EXPECT_EQ(r.left, sw - 201 - 1);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 100);
}

}  // namespace
