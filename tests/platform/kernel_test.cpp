// Processes, the runtime directory, global atoms across processes, the
// window registry and global memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/constants.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/process.h"
#include "platform/kernel/runtime_dir.h"
#include "platform/kernel/window_registry.h"

namespace {
// Each test gets its own runtime folder, named from the pid and the test's name, so atom counts
// and window entries start empty and parallel runs don't meet.
class KERNEL_TEST : public ::testing::Test {
 protected:
  void SetUp() override
  {
    dir = ::testing::TempDir() + "talo-kernel-" + std::to_string(getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    set_runtime_dir_for_tests(dir);
    ASSERT_FALSE(runtime_dir().empty());
  }
  // The folder is removed by its saved path, not through runtime_dir(), because a test may leave
  // the runtime folder switched or refused.
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string dir;
};

TEST_F(KERNEL_TEST, RuntimeDirectoryIsPrivate)
{
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  // st_mode also carries the file type, so only the permission bits are compared.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
}

TEST_F(KERNEL_TEST, OpenXdgDirectoryIsRefused)
{
  std::string open_dir = dir + "-open";
  mkdir(open_dir.c_str(), 0700);
  // mkdir's mode is cut down by the umask (0777 under 022 gives 0755), so chmod sets the open
  // mode.
  chmod(open_dir.c_str(), 0777);
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied because setenv may invalidate the pointer from getenv; the pointer itself
  // is later tested only to tell unset from empty.
  std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", open_dir.c_str(), 1);
  // This makes runtime_dir() choose again from the environment, so it has to follow the setenv.
  set_runtime_dir_for_tests("");
  std::string chosen = runtime_dir();
  // With position 0, rfind can match only at the start, which makes this a prefix test.
  EXPECT_EQ(chosen.rfind(open_dir, 0), std::string::npos) << chosen;
  EXPECT_EQ(chosen, "/tmp/talo-" + std::to_string(getuid()) + "/");
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  set_runtime_dir_for_tests("");
  // Under XDG_RUNTIME_DIR a talo subfolder is used, while the fallback carries the uid in its name
  // and a folder set by a test is taken as it is.
  EXPECT_EQ(runtime_dir(), dir + "/talo/");
  // The environment is shared by the whole process, so later tests would otherwise inherit the
  // change.
  if (old)
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  rmdir(open_dir.c_str());
}

// A shared temp folder given as the runtime folder is refused, and left open to everyone.
TEST_F(KERNEL_TEST, AStickyTempFolderIsRefusedAndLeftOpen)
{
  std::string shared = dir + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  set_runtime_dir_for_tests(shared + "/");
  EXPECT_TRUE(runtime_dir().empty());
  struct stat st {};
  ASSERT_EQ(stat(shared.c_str(), &st), 0);
  // The mask includes the sticky bit. The test's own user owns this folder, so a runtime_dir()
  // that tightened it to 0700 would succeed and show up here.
  EXPECT_EQ(st.st_mode & 07777, 01777u);
  set_runtime_dir_for_tests(dir);
  EXPECT_EQ(runtime_dir(), dir + "/");
}

TEST_F(KERNEL_TEST, AtomsAreCountedAndCaseBlind)
{
  ATOM a = GlobalAddAtom("QX_MACRO_SEQUENCE");
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(GlobalAddAtom("qx_macro_sequence"), a);
  EXPECT_EQ(GlobalFindAtom("Qx_Macro_Sequence"), a);
  char name[64];
  // The length leaves out the terminating null: QX_MACRO_SEQUENCE has 17 characters.
  EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 17u);
  // The spelling of the first add is kept, although the second add used lower case.
  EXPECT_STREQ(name, "QX_MACRO_SEQUENCE");
  // Zero means success. The count goes from 2 to 1 here and to 0 at the next delete; the third
  // delete finds nothing and returns the atom itself.
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("QX_MACRO_SEQUENCE"), a);  // added twice, deleted once
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("QX_MACRO_SEQUENCE"), 0);
  EXPECT_EQ(GlobalDeleteAtom(a), a);
  // "#123" is an integer atom: its value is the number itself, below the 0xC000 where string atoms
  // begin.
  EXPECT_EQ(GlobalAddAtom("#123"), 123);
  EXPECT_EQ(GlobalAddAtom(""), 0);
  // 300 characters exceed the 255 that an atom name may have.
  EXPECT_EQ(GlobalAddAtom(std::string(300, 'x').c_str()), 0);
}

// A name is one line of the table: one with a line break in it must not forge entries.
TEST_F(KERNEL_TEST, AtomNamesWithControlCharactersAreRefused)
{
  // Written as it stands, the first name would add a second line that reads as atom C001 with
  // count 5.
  for (const char* name : {"A\nC001 5 FORGED", "tab\there", "bell\x07", "rubout\x7F"}) {
    EXPECT_EQ(GlobalAddAtom(name), 0) << name;
    EXPECT_EQ(GlobalFindAtom(name), 0) << name;
  }
  EXPECT_EQ(GlobalFindAtom("FORGED"), 0);
  ATOM a = GlobalAddAtom("Plain name, with spaces");
  ASSERT_NE(a, 0);
  std::ifstream in(runtime_dir() + "atoms");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A line holds the atom in hex, its count and its name. C000 also shows that the refused names
  // used up no number.
  EXPECT_EQ(text, "C000 1 Plain name, with spaces\n");
  GlobalDeleteAtom(a);
}

TEST_F(KERNEL_TEST, AFallbackFolderOfAnotherUserIsRefusedWithAMessage)
{
  const char* old_xdg = std::getenv("XDG_RUNTIME_DIR");
  const char* old_tmp = std::getenv("TMPDIR");
  std::string saved_xdg = old_xdg ? old_xdg : "", saved_tmp = old_tmp ? old_tmp : "";
  unsetenv("XDG_RUNTIME_DIR");
  std::string tmp = dir + "/tmp";
  mkdir(tmp.c_str(), 0700);
  setenv("TMPDIR", tmp.c_str(), 1);
  std::string fallback = tmp + "/talo-" + std::to_string(getuid());
  set_runtime_dir_for_tests("");
  EXPECT_EQ(runtime_dir(), fallback + "/");  // TMPDIR is the fallback's parent

  // Made beforehand by someone else (or, run unprivileged, a file in its place).
  rmdir(fallback.c_str());
  // Only root can give a folder to another user; otherwise a plain file blocks the path.
  if (getuid() == 0) {
    mkdir(fallback.c_str(), 0700);
    ASSERT_EQ(chown(fallback.c_str(), 65534, 65534), 0);
  } else {
    std::ofstream(fallback) << "x";
  }
  testing::internal::CaptureStderr();
  set_runtime_dir_for_tests("");
  // Capture ends before runtime_dir() is called, so the message must come from the set call.
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(runtime_dir().empty());
  EXPECT_NE(message.find(fallback), std::string::npos) << message;
  EXPECT_NE(message.find("XDG_RUNTIME_DIR"), std::string::npos) << message;
  std::string error;
  runtime_dir(&error);
  EXPECT_EQ(error + "\n", message);
  // The atom table lives in the runtime folder, so without one the add fails.
  EXPECT_EQ(GlobalAddAtom("QX_MACRO_ABORT"), 0);

  // No else is needed: the variable was already unset above.
  if (old_xdg) setenv("XDG_RUNTIME_DIR", saved_xdg.c_str(), 1);
  if (old_tmp)
    setenv("TMPDIR", saved_tmp.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST_F(KERNEL_TEST, AtomAddedByAnEndedProcessIsStillThere)
{
  pid_t pid = fork();
  if (pid == 0) {
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // program.
    _exit(GlobalAddAtom("QX_MACRO_ABORT") ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ATOM a = GlobalFindAtom("QX_MACRO_ABORT");
  EXPECT_NE(a, 0);
  GlobalDeleteAtom(a);
  EXPECT_EQ(GlobalFindAtom("QX_MACRO_ABORT"), 0);
}

TEST_F(KERNEL_TEST, WindowRegistryListsLiveProcessesOnly)
{
  // One pipe tells the parent that the child has registered its window; the other keeps the child
  // alive until the parent has looked.
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  pid_t pid = fork();
  if (pid == 0) {
    registry_add_window(0x10001, "QX_TALO_DClkNoDC");
    char c = 1;
    if (write(to_parent[1], &c, 1) != 1) _exit(2);
    if (read(to_child[0], &c, 1) != 1) _exit(2);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(to_parent[0], &c, 1), 1);
  auto others = registry_other_windows();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].pid, pid);
  EXPECT_EQ(others[0].class_name, "QX_TALO_DClkNoDC");
  EXPECT_TRUE(registry_window_alive(pid, 0x10001));
  ASSERT_EQ(write(to_child[1], &c, 1), 1);
  int status = 0;
  // Reaping comes first because an ended but unreaped child still holds its pid.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(registry_other_windows().empty());  // the process is gone, its entry with it
  EXPECT_FALSE(registry_window_alive(pid, 0x10001));
}

TEST_F(KERNEL_TEST, EntriesOfAnotherUserOrOpenToOthersAreIgnored)
{
  std::string entry = runtime_dir() + "windows/1-abc";
  mkdir((runtime_dir() + "windows").c_str(), 0700);
  {
    // The entry names pid 1 and its real start time, so the file's mode is what must rule it out.
    // The inner scope closes the stream, flushing it before the registry reads.
    std::ofstream out(entry);
    out << process_start_time(1) << "\nQX_FAKE\n";
  }
  chmod(entry.c_str(), 0666);  // writable by anyone: not to be trusted
  EXPECT_TRUE(registry_other_windows().empty());
}

TEST_F(KERNEL_TEST, SpawnPassesArgumentsUnchanged)
{
  // A shell would split this at the blanks and run the part after the semicolon.
  std::string target = dir + "/a b; echo $HOME > x";
  PROCESS_START start;
  start.argv = {"touch", target};
  long pid = spawn_process(start);
  ASSERT_GT(pid, 0);
  int code = -1;
  ASSERT_TRUE(wait_process(pid, 10000, &code));
  EXPECT_EQ(code, 0);
  struct stat st {};
  EXPECT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_NE(stat((dir + "/x").c_str(), &st), 0);
}

TEST_F(KERNEL_TEST, SpawnReportsMissingProgramsAndExitCodes)
{
  PROCESS_START missing;
  missing.argv = {"no-such-program-talo"};
  EXPECT_EQ(spawn_process(missing), -1);
  // WinExec reports failure by a value below 32; 2 is file not found.
  EXPECT_EQ(WinExec("no-such-program-talo /m", 1), 2u);
  PROCESS_START fails;
  fails.argv = {"false"};
  long pid = spawn_process(fails);
  int code = 0;
  ASSERT_TRUE(wait_process(pid, 10000, &code));
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(process_running(pid));
  PROCESS_START slow;
  slow.argv = {"sleep", "5"};
  pid = spawn_process(slow);
  // A timeout returns false and leaves the process running, so it can be waited for again.
  EXPECT_FALSE(wait_process(pid, 50, &code));
  EXPECT_TRUE(process_running(pid));
  kill(static_cast<pid_t>(pid), SIGKILL);
  ASSERT_TRUE(wait_process(pid, 10000, &code));
  // Death by a signal is reported as 128 plus its number, here 128 + 9 = 137.
  EXPECT_EQ(code, 128 + SIGKILL);
}

TEST(SPLIT_COMMAND_LINE, Cases)
{
  // Inside quotes a doubled quote stands for one; a backslash before a quote makes it literal and
  // opens no quoted part.
  struct CASE {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"talo demo /m", {"talo", "demo", "/m"}},
      {"  spaced\t out  ", {"spaced", "out"}},
      {"\"C:/Program Files/x.exe\" a", {"C:/Program Files/x.exe", "a"}},
      {"say \"a \"\"quoted\"\" word\"", {"say", "a \"quoted\" word"}},
      {"esc \\\"x", {"esc", "\"x"}},
      {"keep $HOME; and `this`", {"keep", "$HOME;", "and", "`this`"}},
      {"", {}},
  };
  for (const CASE& c : cases) EXPECT_EQ(split_command_line(c.line), c.args) << c.line;
}

TEST(GLOBAL_MEMORY, LockSizeAndFree)
{
  // GHND asks for a movable, zeroed block, hence the check of its last byte.
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_TRUE(h);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<char*>(GlobalLock(h));
  ASSERT_TRUE(p);
  EXPECT_EQ(p[15], 0);
  std::strcpy(p, "text");
  GlobalUnlock(h);
  // Reallocation may return a different handle, so h is replaced; the old contents must survive
  // the growth from 16 to 64 bytes.
  h = GlobalReAlloc(h, 64, GMEM_MOVEABLE);
  EXPECT_STREQ(static_cast<char*>(GlobalLock(h)), "text");
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}
}  // namespace
