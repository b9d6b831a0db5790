// The talo program itself, started as its own process: on a private X server
// (the frame's class and title, closing from the window manager, the save
// question for a modified design) and without any display.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/editor/talo_run.h"
#include "tests/support/xvfb.h"

// After gtest: Xlib's macros would clash with its names.
#include <X11/Xlib.h>

namespace {

using namespace taloruntest;

// Asks a window to close the way a window manager does.
bool send_delete_window(const std::string& display, unsigned long window)
{
  // A connection of the test's own, opened and closed for this one message, so the window must be
  // named by its id on the same display.
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  // Format 32 means the data is read as longs: l[0] holds the protocol's atom and l[1] a
  // timestamp.
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server hands the event to the client that created the window,
  // whatever events that client selected.
  XSendEvent(dpy, window, False, NoEventMask, &e);
  // Returns once the server has handled the request. True therefore means the message was sent,
  // not that the program has acted on it; callers wait for the effect themselves.
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return true;
}

// `how` is the xdotool search option and `what` its regular expression. The ids come back as
// decimal numbers separated by white space; a search without a match leaves the list empty, and
// the tool's status is not looked at.
std::vector<unsigned long> visible_windows(const std::string& display, const std::string& how, const std::string& what)
{
  TOOL_RESULT r = run_x_tool({"xdotool", "search", "--onlyvisible", how, what}, display);
  std::vector<unsigned long> ids;
  std::istringstream in(r.out);
  for (unsigned long id; in >> id;) ids.push_back(id);
  return ids;
}

// Polls every 20 ms for up to a minute, since the window may be mapped later than the caller asks.
// 0 stands for "not found", as no X window has that id; callers assert on it before using it.
unsigned long frame_window(const std::string& display)
{
  const auto until = CLOCK::now() + std::chrono::seconds(60);
  while (CLOCK::now() < until) {
    auto ids = visible_windows(display, "--class", "QX_TALO_DClkNoDC");
    if (!ids.empty()) return ids.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

TEST(Talo, WithoutAnyDisplayItRefusesToStart)
{
  RUN run;
  // An empty display leaves both DISPLAY and TALO_DISPLAY unset in the child.
  ASSERT_TRUE(run.start(""));
  EXPECT_EQ(run.wait_exit(), 2);
  EXPECT_EQ(run.error_text(), "No display: set DISPLAY, or TALO_DISPLAY=headless.\n");
}

TEST(Talo, HelpListsTheOptions)
{
  // Run through the tool helper because RUN captures standard error only, and the help is looked
  // for on standard output.
  TOOL_RESULT r = run_x_tool({talo_path(), "--help"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--macro=F"), std::string::npos);
}

TEST(Talo, HeadlessItSaysWhenReadyAndEachTerminationSignalEndsTheRunAsAbort)
{
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    // A new run for each signal, as the previous process has ended.
    RUN run;
    ASSERT_TRUE(run.start("headless"));
    ASSERT_TRUE(run.wait_ready()) << run.error_text();
    kill(run.pid, sig);
    // 1 is the program's own exit status. Had SIGTERM killed it outright, wait_exit would give 128
    // + 15 = 143.
    EXPECT_EQ(run.wait_exit(), 1) << run.error_text();
  }
}

TEST(Talo, HeadlessMacroExitsCleanly)
{
  RUN run;
  // As recorded: the walk down the File menu to Exit, then Exit through the menu binder.
  run.write("exit.mac", "@SPEED=0\nAPPLNWIN 00 MENUCMD 0 0000 0000000F 00000000 TRUE TRUE\n");
  ASSERT_TRUE(run.start("headless", {"-M=" + run.folder + "/exit.mac"}));
  EXPECT_EQ(run.wait_exit(), 0) << run.error_text();
  EXPECT_EQ(run.error_text(), "");
}

TEST(Talo, HeadlessBadMacroLineShowsThePlaybackAlertAndEndsWithStatus3)
{
  RUN run;
  run.write("bad.mac", "APPLNWIN 00 NOSUCHCOMMAND 0 0000\n");
  ASSERT_TRUE(run.start("headless", {"-M=" + run.folder + "/bad.mac"}));
  EXPECT_EQ(run.wait_exit(), 3) << run.error_text();
  EXPECT_NE(run.error_text().find("Macro playback error:"), std::string::npos) << run.error_text();
}

// Gives each test its own X server. A RUN local to a test body is destroyed, and its process
// killed, before the fixture's server goes away.
class TaloX11 : public ::testing::Test {
 protected:
  void SetUp() override { TALO_START_XVFB(server); }

  // Marks the running program's design modified (U runs Undo) and asks its
  // frame to close; the windows shown once the question is up, or none.
  std::vector<unsigned long> close_modified(unsigned long frame)
  {
    // The pattern "." matches any window with a name, so the question is recognised by the count
    // growing, say from 1 to 2, and not by its title.
    const size_t before = visible_windows(server.display(), "--name", ".").size();
    run_x_tool({"xdotool", "windowfocus", "--sync", std::to_string(frame)}, server.display());
    // The key must come before the close request: an unmodified design closes without a question.
    run_x_tool({"xdotool", "key", "u"}, server.display());
    if (!send_delete_window(server.display(), frame)) return {};
    const auto until = CLOCK::now() + std::chrono::seconds(60);
    std::vector<unsigned long> now;
    while (CLOCK::now() < until && (now = visible_windows(server.display(), "--name", ".")).size() <= before)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // At the deadline the last listing may hold just the old windows, so it is dropped for an
    // empty list.
    return now.size() > before ? now : std::vector<unsigned long>{};
  }

  XVFB server;
};

TEST_F(TaloX11, AMacroWalksTheFramesMenusOnTheScreenToo)
{
  RUN run;
  run.write("exit.mac", "@SPEED=0\nAPPLNWIN 00 MENUCMD 0 0000 0000000F 00000000 TRUE TRUE\n");
  ASSERT_TRUE(run.start(server.display(), {"-M=" + run.folder + "/exit.mac"}));
  EXPECT_EQ(run.wait_exit(), 0) << run.error_text();
}

TEST_F(TaloX11, FrameHasItsClassAndTitleAndClosesFromTheWindowManager)
{
  RUN run;
  ASSERT_TRUE(run.start(server.display()));
  ASSERT_TRUE(run.wait_ready()) << run.error_text();
  const unsigned long frame = frame_window(server.display());
  ASSERT_NE(frame, 0u);
  TOOL_RESULT props = run_x_tool({"xprop", "-id", std::to_string(frame), "WM_CLASS", "WM_NAME"}, server.display());
  EXPECT_NE(props.out.find("\"QX_TALO_DClkNoDC\""), std::string::npos) << props.out;
  // The property's type is part of the match, so the title must be stored as STRING.
  EXPECT_NE(props.out.find("WM_NAME(STRING) = \"TALO for Windows - UNTITLED\""), std::string::npos) << props.out;
  ASSERT_TRUE(send_delete_window(server.display(), frame));
  EXPECT_EQ(run.wait_exit(), 0) << run.error_text();
}

TEST_F(TaloX11, ClosingAModifiedDesignAsksFirst)
{
  RUN run;
  ASSERT_TRUE(run.start(server.display()));
  ASSERT_TRUE(run.wait_ready()) << run.error_text();
  const unsigned long frame = frame_window(server.display());
  ASSERT_NE(frame, 0u);
  const std::vector<unsigned long> now = close_modified(frame);
  ASSERT_FALSE(now.empty()) << "no question came up";
  EXPECT_TRUE(run.running());
  // The listing includes the frame, so the question is the last id that differs from it.
  unsigned long question = 0;
  for (unsigned long id : now)
    if (id != frame) question = id;
  run_x_tool({"xdotool", "windowfocus", "--sync", std::to_string(question)}, server.display());
  run_x_tool({"xdotool", "key", "n"}, server.display());
  EXPECT_EQ(run.wait_exit(), 0) << run.error_text();
}

TEST_F(TaloX11, ATerminationSignalEndsTheRunEvenWhileAQuestionIsOpen)
{
  RUN run;
  ASSERT_TRUE(run.start(server.display()));
  ASSERT_TRUE(run.wait_ready()) << run.error_text();
  const unsigned long frame = frame_window(server.display());
  ASSERT_NE(frame, 0u);
  ASSERT_FALSE(close_modified(frame).empty()) << "no question came up";
  // The question is left unanswered, so the signal alone has to end the run.
  kill(run.pid, SIGTERM);
  EXPECT_EQ(run.wait_exit(), 1) << run.error_text();
}

TEST_F(TaloX11, LosingTheDisplayEndsTheRunAsAbort)
{
  RUN run;
  ASSERT_TRUE(run.start(server.display()));
  ASSERT_TRUE(run.wait_ready()) << run.error_text();
  // Stopped only after readiness, so the loss hits a running program and not its start.
  server.stop();
  EXPECT_EQ(run.wait_exit(), 1) << run.error_text();
}

}  // namespace
