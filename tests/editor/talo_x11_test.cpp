// The talo program itself, started as its own process: on a private X server
// (the frame's class and title, closing from the window manager, the save
// question for a modified design) and without any display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config.h"
#include "platform/kernel/registry.h"
#include "tests/support/xvfb.h"

// After gtest: Xlib's macros would clash with its names.
#include <X11/Xlib.h>

namespace {

using CLOCK = std::chrono::steady_clock;

std::string talo_path() { return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "talo"; }

// One run of the program with private folders, its readiness on a pipe and
// its standard error in a file.
class RUN {
 public:
  RUN()
  {
    char dir[] = "/tmp/talo-run-XXXXXX";
    if (mkdtemp(dir)) folder = dir;
  }
  ~RUN()
  {
    stop();
    if (ready_fd >= 0) close(ready_fd);
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  // The program's stored TitleDelay, written into its private settings.
  void set_title_delay(int ms)
  {
    std::filesystem::create_directory(folder + "/config");
    const char* had = getenv("XDG_CONFIG_HOME");
    const std::string before = had ? had : "";
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    config_open_registry(HKEY_CURRENT_USER, "Software\\Zandrel Electronics\\TALO\\4.xx");
    config_put_int("", "TitleDelay", ms);
    config_save();
    config_set_backend(nullptr);
    if (had)
      setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(folder + "/" + name) << text; }
  // display: ":N", "headless", or "" for none at all.
  bool start(const std::string& display, const std::vector<std::string>& args = {})
  {
    set_title_delay(0);
    for (const char* sub : {"/config", "/data", "/tmp", "/run"}) std::filesystem::create_directory(folder + sub);
    std::filesystem::permissions(folder + "/run", std::filesystem::perms::owner_all);
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      unsetenv("DISPLAY");
      unsetenv("TALO_DISPLAY");
      if (display == "headless") setenv("TALO_DISPLAY", "headless", 1);
      if (!display.empty() && display != "headless") setenv("DISPLAY", display.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
      setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
      setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
      setenv("TALO_READY_FD", std::to_string(fds[1]).c_str(), 1);
      int err = open((folder + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) dup2(err, 2);
      std::string program = talo_path();
      std::vector<char*> argv{program.data()};
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    ready_fd = fds[0];
    return pid > 0;
  }
  // The first pass said it waits for input.
  bool wait_ready(int timeout_ms = 30000)
  {
    pollfd p{ready_fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) != 1) return false;
    char buf[16] = {};
    return read(ready_fd, buf, sizeof buf - 1) == 6 && std::string(buf) == "ready\n";
  }
  // The exit status, or -1 when it did not end in time.
  int wait_exit(int timeout_ms = 30000)
  {
    const auto until = CLOCK::now() + std::chrono::milliseconds(timeout_ms);
    while (CLOCK::now() < until) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  bool running()
  {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
  }
  void stop()
  {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  std::string error_text() const
  {
    std::ifstream in(folder + "/stderr");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string folder;
  pid_t pid = -1;
  int ready_fd = -1;
};

// Asks a window to close the way a window manager does.
bool send_delete_window(const std::string& display, unsigned long window)
{
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, window, False, NoEventMask, &e);
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return true;
}

std::vector<unsigned long> visible_windows(const std::string& display, const std::string& how, const std::string& what)
{
  TOOL_RESULT r = run_x_tool({"xdotool", "search", "--onlyvisible", how, what}, display);
  std::vector<unsigned long> ids;
  std::istringstream in(r.out);
  for (unsigned long id; in >> id;) ids.push_back(id);
  return ids;
}

unsigned long frame_window(const std::string& display)
{
  const auto until = CLOCK::now() + std::chrono::seconds(20);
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
  ASSERT_TRUE(run.start(""));
  EXPECT_EQ(run.wait_exit(), 2);
  EXPECT_EQ(run.error_text(), "No display: set DISPLAY, or TALO_DISPLAY=headless.\n");
}

TEST(Talo, HelpListsTheOptions)
{
  TOOL_RESULT r = run_x_tool({talo_path(), "--help"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--macro=F"), std::string::npos);
}

TEST(Talo, HeadlessItSaysWhenReadyAndEachTerminationSignalEndsTheRunAsAbort)
{
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    RUN run;
    ASSERT_TRUE(run.start("headless"));
    ASSERT_TRUE(run.wait_ready()) << run.error_text();
    kill(run.pid, sig);
    EXPECT_EQ(run.wait_exit(), 1) << run.error_text();
  }
}

TEST(Talo, HeadlessMacroExitsCleanly)
{
  RUN run;
  run.write("exit.mac", "APPLNWIN 00 MENUCMD 0 0000 0000000F 00000000 00000000 00000000\n");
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

class TaloX11 : public ::testing::Test {
 protected:
  void SetUp() override { TALO_START_XVFB(server); }
  XVFB server;
};

TEST_F(TaloX11, FrameHasItsClassAndTitleAndClosesFromTheWindowManager)
{
  RUN run;
  ASSERT_TRUE(run.start(server.display()));
  ASSERT_TRUE(run.wait_ready()) << run.error_text();
  const unsigned long frame = frame_window(server.display());
  ASSERT_NE(frame, 0u);
  TOOL_RESULT props = run_x_tool({"xprop", "-id", std::to_string(frame), "WM_CLASS", "WM_NAME"}, server.display());
  EXPECT_NE(props.out.find("\"QX_TALO_DClkNoDC\""), std::string::npos) << props.out;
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
  const size_t before = visible_windows(server.display(), "--name", ".").size();
  // U runs Undo, a command that marks the design modified.
  run_x_tool({"xdotool", "windowfocus", "--sync", std::to_string(frame)}, server.display());
  run_x_tool({"xdotool", "key", "u"}, server.display());
  ASSERT_TRUE(send_delete_window(server.display(), frame));
  std::vector<unsigned long> now;
  const auto until = CLOCK::now() + std::chrono::seconds(20);
  while (CLOCK::now() < until && (now = visible_windows(server.display(), "--name", ".")).size() <= before)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GT(now.size(), before) << "no question came up";
  EXPECT_TRUE(run.running());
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
  const size_t before = visible_windows(server.display(), "--name", ".").size();
  run_x_tool({"xdotool", "windowfocus", "--sync", std::to_string(frame)}, server.display());
  run_x_tool({"xdotool", "key", "u"}, server.display());
  ASSERT_TRUE(send_delete_window(server.display(), frame));
  const auto until = CLOCK::now() + std::chrono::seconds(20);
  while (CLOCK::now() < until && visible_windows(server.display(), "--name", ".").size() <= before)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GT(visible_windows(server.display(), "--name", ".").size(), before) << "no question came up";
  kill(run.pid, SIGTERM);
  EXPECT_EQ(run.wait_exit(), 1) << run.error_text();
}

TEST_F(TaloX11, LosingTheDisplayEndsTheRunAsAbort)
{
  RUN run;
  ASSERT_TRUE(run.start(server.display()));
  ASSERT_TRUE(run.wait_ready()) << run.error_text();
  server.stop();
  EXPECT_EQ(run.wait_exit(), 1) << run.error_text();
}

}  // namespace
