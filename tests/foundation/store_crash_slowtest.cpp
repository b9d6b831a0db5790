// A child process saving settings in a loop is killed at random moments, for each of the
// registry, the settings file and the global atom table. After every kill a fresh process
// must find the last state the child acknowledged or the one after it, nothing else, and
// once it has opened the store no temporary file of an interrupted save may be left.
// In the slow group: make slow.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "foundation/diskreg.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/runtime_dir.h"
#include "tests/support/config_home.h"

namespace {

constexpr int KILLS = 200;

struct STORE {
  const char* name;
  // Saves state n (n = 1, 2, ...) in the writing child; false when it could not.
  std::function<bool(int)> save;
  // In a fresh process: the state the store holds (0 before the first save), or -1 when the
  // store is damaged or holds something no save made.
  std::function<int()> state;
  // The folder where the store's file is, and its name.
  std::function<std::string()> folder;
  const char* file;
};

// What the fresh process found and whether temporaries or set-aside files were left.
struct FOUND {
  int state = -1;
  bool leftovers = false;
};

// Anything in the store's folder besides the store's file and its lock.
bool has_leftovers(const std::string& folder, const std::string& file)
{
  bool found = false;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != ".." && name != file && name != file + ".lock") found = true;
    }
    closedir(d);
  }
  return found;
}

// Forks work; its int result comes back through a pipe.
template <class WORK>
FOUND in_fresh_process(WORK work, const std::string& folder, const std::string& file)
{
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::freopen("/dev/null", "w", stdout);
    int result[2] = {work(), has_leftovers(folder, file) ? 1 : 0};
    ssize_t ignored = write(fds[1], result, sizeof result);
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  int result[2] = {-1, 1};
  ssize_t n = read(fds[0], result, sizeof result);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  if (n != sizeof result) return {};
  return FOUND{result[0], result[1] != 0};
}

std::string text_of(int n) { return "state " + std::to_string(n); }

// A state is one value of some size, whole only when every byte says the same number.
std::string block_of(int n)
{
  std::string block(8192, 0);
  for (std::size_t i = 0; i < block.size(); i += 4) std::memcpy(&block[i], &n, 4);
  return block;
}

bool registry_save(int n)
{
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "Crash", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  std::string block = block_of(n);
  bool ok = RegSetValueEx(key, "State", 0, REG_BINARY, reinterpret_cast<const BYTE*>(block.data()),
                          static_cast<DWORD>(block.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

int registry_state()
{
  HKEY key = nullptr;
  LONG r = RegOpenKeyEx(HKEY_CURRENT_USER, "Crash", 0, KEY_READ, &key);
  if (r == ERROR_FILE_NOT_FOUND) return 0;
  if (r != ERROR_SUCCESS) return -1;
  std::string block(8192, 0);
  DWORD size = static_cast<DWORD>(block.size()), type = 0;
  r = RegQueryValueEx(key, "State", nullptr, &type, reinterpret_cast<BYTE*>(block.data()), &size);
  RegCloseKey(key);
  if (r == ERROR_FILE_NOT_FOUND) return 0;  // the key was made, the first value not yet
  int n = -1;
  std::memcpy(&n, block.data(), 4);
  return r == ERROR_SUCCESS && size == block.size() && block == block_of(n) ? n : -1;
}

std::string settings_file() { return registry_folder() + "/TALO.DAT"; }

bool settings_save(int n)
{
  static DISKREG reg;
  std::string text = text_of(n);
  std::int32_t value = n;
  reg.write_value("Crash", "N", REGTYPE_DWORD, &value, 4);
  reg.write_value("Crash", "Text", REGTYPE_STRING, text.c_str(), static_cast<int>(text.size() + 1));
  // Some bulk, so that a save takes long enough to be caught in the middle.
  for (int i = 0; i < 200; i++)
    reg.write_value("Bulk", ("v" + std::to_string(i)).c_str(), REGTYPE_STRING, text.c_str(),
                    static_cast<int>(text.size() + 1));
  return reg.save(settings_file().c_str());
}

int settings_state()
{
  DISKREG reg;
  std::freopen("/dev/null", "w", stderr);
  if (!reg.load(settings_file().c_str())) return reg.unreadable().empty() ? 0 : -1;
  std::int32_t n = -1;
  char text[64] = {};
  if (reg.read_value("Crash", "N", REGTYPE_DWORD, &n, 4) != 4) return -1;
  if (reg.read_value("Crash", "Text", REGTYPE_STRING, text, sizeof text) <= 0 || text_of(n) != text) return -1;
  return n;
}

std::string atom_name(int n) { return "CRASH_" + std::to_string(n); }

bool atoms_save(int n) { return GlobalAddAtom(atom_name(n).c_str()) != 0; }

// The atoms 1..k and no others.
int atoms_state()
{
  int k = 0;
  while (GlobalFindAtom(atom_name(k + 1).c_str())) k++;
  for (int n = k + 2; n < k + 5; n++)
    if (GlobalFindAtom(atom_name(n).c_str())) return -1;
  return k;
}

class STORE_CRASH : public testing::TestWithParam<int> {};

const STORE stores[] = {
    {"registry", registry_save, registry_state, [] { return registry_folder(); }, "HKEY_CURRENT_USER.reg"},
    {"settings file", settings_save, settings_state, [] { return registry_folder(); }, "TALO.DAT"},
    {"atom table", atoms_save, atoms_state, [] { return runtime_dir(); }, "atoms"},
};

TEST_P(STORE_CRASH, AKilledSaveLeavesTheLastStateOrTheNext)
{
  const STORE& store = stores[GetParam()];
  std::mt19937 random(12345u + static_cast<unsigned>(GetParam()));
  std::uniform_int_distribution<int> delay_us(0, 40000);
  int last = 0, next = 0, most = 0, wrong = 0, leftovers = 0;
  for (int round = 0; round < KILLS; round++) {
    std::string home = make_config_home("crash");
    ASSERT_FALSE(home.empty());
    set_runtime_dir_for_tests(home + "/run/");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      for (int n = 1;; n++) {
        if (!store.save(n)) _exit(1);
        if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
      }
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << store.name << ": the writer stopped by itself, status " << status;
    int acknowledged = 0;
    for (int n; read(fds[0], &n, sizeof n) == sizeof n;) acknowledged = n;
    close(fds[0]);

    FOUND found = in_fresh_process(store.state, store.folder(), store.file);
    if (found.state == acknowledged)
      last++;
    else if (found.state == acknowledged + 1)
      next++;
    else
      wrong++;
    EXPECT_TRUE(found.state == acknowledged || found.state == acknowledged + 1)
        << store.name << " round " << round << ": acknowledged " << acknowledged << ", found " << found.state;
    if (found.leftovers) leftovers++;
    EXPECT_FALSE(found.leftovers) << store.name << " round " << round;
    if (acknowledged > most) most = acknowledged;
    remove_config_home(home);
  }
  set_runtime_dir_for_tests("");
  std::printf(
      "%s: %d kills; found the last acknowledged state %d times, the next %d times, anything else %d "
      "times; leftovers after reopening %d times; up to %d saves acknowledged before a kill\n",
      store.name, KILLS, last, next, wrong, leftovers, most);
}

std::string store_name(const testing::TestParamInfo<int>& info)
{
  static const char* const names[] = {"Registry", "SettingsFile", "AtomTable"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Stores, STORE_CRASH, testing::Values(0, 1, 2), store_name);

}  // namespace
