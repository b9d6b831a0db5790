// A save killed at random moments: each time the file holds the old or the
// new bytes, never anything else.
#include <signal.h>
#include <sys/wait.h>

#include <random>

#include "design/safesave.h"
#include "tests/design/dsnsvc_fixture.h"

namespace {

using namespace dsnsvctest;
using SAFESAVE_KILL_TEST = DSNSVC_TEST;

// Version n of a design-sized file: every byte depends on n.
std::string version(int n)
{
  std::string bytes(300000 + n % 7 * 1000, 0);
  std::uint32_t x = 0x9E3779B9u * static_cast<std::uint32_t>(n + 1);
  for (char& c : bytes) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  return bytes;
}

TEST_F(SAFESAVE_KILL_TEST, AKilledSaveLeavesTheOldOrTheNewBytes)
{
  const int kills = 200;
  std::string path = file("K.DSN"), backup = file("Backup of K.DSN");
  put_file(path, version(0));
  std::mt19937 random(12345);
  int old_kept = 0, new_found = 0;
  for (int round = 0; round < kills; ++round) {
    std::string before = file_text(path);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      std::string next = version(round + 1);
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(2);
      for (;;) safe_save(path.c_str(), backup.c_str(), next.data(), next.size());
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
    else if (after == version(round + 1))
      ++new_found;
    else
      ADD_FAILURE() << "round " << round << ": " << after.size() << " bytes of neither";
  }
  std::printf("%d kills: old bytes %d, new bytes %d\n", kills, old_kept, new_found);
  EXPECT_EQ(old_kept + new_found, kills);
}

}  // namespace
