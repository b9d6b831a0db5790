// Saves killed at random moments, 200 times each: the file holds the old or
// the new bytes every time, never anything else. Once over raw bytes, once
// through save_file with a generated design.
#include <signal.h>
#include <sys/wait.h>

#include <functional>
#include <random>

#include "design/designdoc.h"
#include "design/dotobj.h"
#include "design/dsnfile.h"
#include "design/safesave.h"
#include "foundation/memstream.h"
#include "tests/design/dsnsvc_fixture.h"

namespace {

using namespace dsnsvctest;
using SAFESAVE_KILL_TEST = DSNSVC_TEST;

constexpr int KILLS = 200;

// Version n of a design-sized file: every byte depends on n.
std::string version(int n)
{
  std::string bytes(300000 + n % 7 * 1000, 0);
  std::uint32_t x = 0x9E3779B9u * static_cast<std::uint32_t>(n + 1);
  for (char& c : bytes) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  return bytes;
}

// Each round a child saves version round + 1 over and over until killed.
void kill_loop(const std::string& path, const std::function<std::string(int)>& expected,
               const std::function<void(int)>& save_forever)
{
  std::mt19937 random(12345);
  int old_kept = 0, new_found = 0;
  for (int round = 0; round < KILLS; ++round) {
    std::string before = file_text(path);
    std::string after_save = expected(round + 1);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(2);
      save_forever(round + 1);
      _exit(3);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::string after = file_text(path);
    if (after == before)
      ++old_kept;
    else if (after == after_save)
      ++new_found;
    else
      ADD_FAILURE() << "round " << round << ": " << after.size() << " bytes of neither " << before.size() << " nor "
                    << after_save.size();
  }
  std::printf("%s: %d kills: old bytes %d, new bytes %d\n", path.c_str(), KILLS, old_kept, new_found);
  EXPECT_EQ(old_kept + new_found, KILLS);
}

TEST_F(SAFESAVE_KILL_TEST, AKilledSafeSaveLeavesTheOldOrTheNewBytes)
{
  std::string path = file("K.DSN"), backup = file("Backup of K.DSN");
  put_file(path, version(0));
  kill_loop(path, version, [&](int n) {
    std::string next = version(n);
    for (;;) safe_save(path.c_str(), backup.c_str(), next.data(), next.size());
  });
}

uint32_t fixed_clock() { return 1700000000u; }

// A design of n + 500 dots, named path.
void generate(DESIGNDOC& doc, const std::string& path, int n)
{
  doc.reset(path.c_str());
  doc.add_root_sheet();
  doc.select_by_ordinal(0);
  for (int i = 0; i < 500 + n; ++i) doc.current_data()->objects.insert(new DOTOBJ(IPOINT{i * 2540, n * 2540}), 1);
}

TEST_F(SAFESAVE_KILL_TEST, AKilledDesignSaveLeavesTheOldOrTheNewDesign)
{
  DESIGNDOC::clock = fixed_clock;
  std::string path = file("GEN.DSN");
  DESIGNDOC doc;
  generate(doc, path, 0);
  ASSERT_EQ(save_file(doc, path.c_str(), nullptr, 0, 1), 1);
  kill_loop(
      path,
      [&](int n) {
        generate(doc, path, n);
        MEMSTREAM out;
        write_design(doc, out, nullptr);
        return std::string(reinterpret_cast<const char*>(out.buffer()), size_t(out.size()));
      },
      [&](int) {
        // The design expected() made: generating it again would number its circuit anew.
        for (;;) save_file(doc, path.c_str(), nullptr, 0, 1);
      });
  doc.clear();
}

}  // namespace
