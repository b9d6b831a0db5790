/*
 * Checks how a frame answers its children's name requests and private messages through a
 * replaceable FRAME_ANSWERS object. ANSWERING_FRAME offers each message to answer_frame_message
 * before the base window procedure sees it, and EDITOR_ANSWERS supplies names and records the
 * calls it gets. The fixture creates the frame first, because the children that ask for names are
 * made under it.
 */
#include <string>

#include "tests/winframe/winframe_fixture.h"
#include "winframe/frame_answers.h"
#include "winframe/messages.h"

namespace {

// A frame that names itself APPLNWIN and passes its private messages on.
class ANSWERING_FRAME : public TESTWIN {
 public:
  LRESULT window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
  {
    LRESULT result = 0;
    if (answer_frame_message(window, message, wParam, lParam, result)) return result;
    return TESTWIN::window_proc(window, message, wParam, lParam);
  }
  void make_name() override
  {
    if (!macro_name) set_name("APPLNWIN");
  }
};

class EDITOR_ANSWERS : public FRAME_ANSWERS {
 public:
  const char* child_name(int id) override
  {
    if (id == 0x501) return "EDITWIN";
    // The pointer stays valid because the string is a member and is not changed after
    // construction.
    if (id == 0x502) return long_name.c_str();
    return nullptr;
  }
  const char* prompt_text(WORD command, WORD sub) override
  {
    asked_command = command;
    asked_sub = sub;
    return "Generated item";
  }
  void status_click(int which) override { click = which; }
  void macro_state_changed(int state) override { macro = state; }
  std::string long_name = std::string(150, 'L');
  int click = -1;
  int macro = -1;
  WORD asked_command = 0, asked_sub = 0;
};

class FRAME_ANSWERS_TEST : public WINFRAME_TEST {
 protected:
  void SetUp() override
  {
    WINFRAME_TEST::SetUp();
    ASSERT_NE(frame_win.create(class_name_dclk(), "TALO for Windows", WS_POPUP, {0, 0, 400, 300}), nullptr);
  }
  void TearDown() override
  {
    // The answers object is a local of the test body and is already gone here, so the pointer is
    // cleared before the frame is destroyed.
    set_frame_answers(nullptr);
    frame_win.destroy();
    WINFRAME_TEST::TearDown();
  }
  std::string child_name(int id)
  {
    TESTWIN child;
    child.create(class_name_owndc(), "", WS_CHILD, {0, 0, 10, 10}, frame_win.hwnd, id);
    child.make_name();
    // The name is copied into the returned string before the local child is destroyed.
    return child.macro_name ? child.macro_name : "";
  }
  ANSWERING_FRAME frame_win;
};

TEST_F(FRAME_ANSWERS_TEST, WithoutTheEditorsAnswersChildrenAreNamedByTheirIds)
{
  EXPECT_EQ(child_name(0x501), "APPLNWIN_0501");
  // Starting from 5 shows that the zero below was written by the call.
  LRESULT r = 5;
  EXPECT_TRUE(answer_frame_message(frame_win.hwnd, MSG_PROMPT_TEXT, 0x92, 1, r));
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(answer_frame_message(frame_win.hwnd, WM_PAINT, 0, 0, r));
}

TEST_F(FRAME_ANSWERS_TEST, TheEditorsAnswersNameChildrenAndHearTheFramesMessages)
{
  EDITOR_ANSWERS answers;
  set_frame_answers(&answers);
  EXPECT_EQ(child_name(0x501), "APPLNWIN_EDITWIN");
  EXPECT_EQ(child_name(0x502), "APPLNWIN_" + std::string(sizeof(CHILDNAMEREQ::text) - 1, 'L'));
  // child_name returns null for id 7, so the name falls back to four hex digits.
  EXPECT_EQ(child_name(0x7), "APPLNWIN_0007");

  EXPECT_STREQ(reinterpret_cast<const char*>(SendMessage(frame_win.hwnd, MSG_PROMPT_TEXT, 0x92, 3)), "Generated item");
  EXPECT_EQ(answers.asked_command, 0x92);
  EXPECT_EQ(answers.asked_sub, 3);
  // The clicked part travels in the message number itself: an offset of 3 arrives as
  // status_click(3).
  SendMessage(frame_win.hwnd, MSG_STATUS_CLICK + 3, 0, 0);
  EXPECT_EQ(answers.click, 3);
  PostMessage(frame_win.hwnd, MSG_MACRO_STATE, 0, MACRO_ABORTED);
  drain_all();
  EXPECT_EQ(answers.macro, MACRO_ABORTED);
}

}  // namespace
