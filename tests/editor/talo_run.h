// One run of the talo program as its own process, with private settings,
// data and temporary folders, its readiness on a pipe and its standard error
// in a file: shared by the tests that start the program.
#pragma once

#include <fcntl.h>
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

namespace taloruntest {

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
  // The waits are generous: a macro's paced playback under sanitizers on a loaded
  // machine takes many times what it takes alone, and a wait ends once it holds.
  static constexpr int WAIT_MS = 180000;
  // The first pass said it waits for input.
  bool wait_ready(int timeout_ms = WAIT_MS)
  {
    pollfd p{ready_fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) != 1) return false;
    char buf[16] = {};
    return read(ready_fd, buf, sizeof buf - 1) == 6 && std::string(buf) == "ready\n";
  }
  // The exit status, or -1 when it did not end in time.
  int wait_exit(int timeout_ms = WAIT_MS)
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

}  // namespace taloruntest
