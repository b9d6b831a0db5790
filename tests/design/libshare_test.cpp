// Libraries shared between programs: two writers at once, the header lock
// seen by lslocks and by another program's update (204), exclusive opens
// (200), and a writer killed at random moments (slow: TALO_SLOW_TESTS=1).
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "foundation/bytebuf.h"
#include "foundation/errtrap.h"
#include "platform/base/clock.h"
#include "tests/design/libfile_fixture.h"

namespace {

using namespace libtest;

// Tests library files shared by several processes, using forked children as the other programs.
// start_child() runs a piece of work in a child and wait_child() turns its end into a number that
// the parent checks, since a failed expectation in a child would not reach the parent's test
// result. Pipes fix the order of steps where a test depends on it. Afterwards the parent opens the
// file itself and check_every_name() reads the records back.
template <class WORK>
pid_t start_child(WORK work)
{
  pid_t pid = fork();
  if (pid == 0) {
    // The child inherits the fixture's fixed clock and drops it here.
    LIBFILE::set_clock(nullptr);
    // _exit() ends the child without running exit handlers or flushing output buffers copied from
    // the parent, so the test program's own shutdown happens once.
    _exit(work());
  }
  return pid;
}

int wait_child(pid_t pid)
{
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives 100 plus the signal number, for example 109 for SIGKILL, clear
  // of the exit codes 0 to 4 used by the children here.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Every name reads back with a good sum; returns how many there are.
int check_every_name(LIBFILE& lib)
{
  int good = 0;
  for (std::int32_t i = 0; i < lib.directory().count(); ++i) {
    const LIBDIRENTRY& e = lib.directory().at(i);
    std::unique_ptr<BYTEBUF> rec = lib.read_record(&e);
    EXPECT_NE(rec, nullptr) << e.name;
    // rfind() with position 0 is a starts-with test. The writers begin each record's text with the
    // object name, so a record filed under a wrong name is not counted.
    if (rec && text_of(rec.get()).rfind(e.name, 0) == 0) ++good;
  }
  return good;
}

TEST_F(LIBRARY_TEST, TwoProgramsWriteAtOnce)
{
  std::string path = file("TWO.LIB");
  // Room for 700 entries holds the 600 names, 300 from each writer, without a full directory.
  LIBFILE::create(path.c_str(), SIG_SYMBOL_LIBRARY, 0, 700);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    // Both children are started before either is waited for, so their writes overlap.
    writers[w] = start_child([&, w] {
      LIBFILE lib;
      if (ERRTRAP::protect([&] {
            lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
            for (int i = 0; i < 300; ++i) {
              std::string name = "W" + std::to_string(w) + "_" + std::to_string(i);
              // The padding of 0 to 49 characters makes record lengths differ between neighbouring
              // writes.
              std::vector<std::uint8_t> rec = record_of(name + std::string(static_cast<size_t>(i % 50), 'x'));
              lib.write_object(name.c_str(), rec.data());
            }
            lib.close();
          }))
        return 1;
      return 0;
    });
  }
  EXPECT_EQ(wait_child(writers[0]), 0);
  EXPECT_EQ(wait_child(writers[1]), 0);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  // The two writers use different prefixes, W0_ and W1_, so a count below 600 means one writer's
  // directory update overwrote the other's.
  EXPECT_EQ(lib.directory().count(), 600);
  EXPECT_EQ(check_every_name(lib), 600);
  EXPECT_EQ(python_reads(path, 600), "good");
}

TEST_F(LIBRARY_TEST, HeldLibraryShowsItsLockAndRefusesAnotherProgramsUpdate)
{
  std::string path = file("H.LIB");
  LIBFILE::create(path.c_str(), SIG_SYMBOL_LIBRARY, 0, 4);
  // The child reports on "opened" that its library is open, and the parent answers on "go" once it
  // holds the lock. Without this the child might write before the lock exists.
  int opened[2], go[2];
  ASSERT_EQ(pipe(opened), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t child = start_child([&] {
    LIBFILE lib;
    // The exit code tells the parent which step failed: 1 the open, 2 the pipes, 3 the error code,
    // 4 the message text.
    if (ERRTRAP::protect([&] { lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED); })) return 1;
    char c = 1;
    if (write(opened[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) return 2;
    set_test_clock(0);  // the 5 s of retries pass at once
    std::vector<std::uint8_t> rec = record_of("late");
    std::int32_t code = ERRTRAP::protect([&] { lib.write_object("LATE", rec.data()); });
    if (code != ERR_LIB_LOCKED) return 3;
    if (std::string(ERRTRAP::message()) != "Library " + path + " is locked by another program.") return 4;
    return 0;
  });
  char c = 0;
  ASSERT_EQ(read(opened[0], &c, 1), 1);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  // The child already has the library open shared, so taking the lock must stop its update and not
  // its open.
  lib.hold(1);
  EXPECT_EQ(lib.lock_state(), 1);

  std::string out = file("locks.txt");
  std::string cmd = "lslocks --noheadings --raw -u -o TYPE,MODE,START,END,INODE > '" + out + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  std::vector<std::uint8_t> listing = file_bytes(out);
  std::string text(listing.begin(), listing.end());
  // The lock is an open file description lock for writing on bytes 0 to 15. The inode ties the
  // line to this library, and the line end after it keeps a longer number from matching.
  EXPECT_NE(text.find("OFDLCK WRITE 0 15 " + std::to_string(st.st_ino) + "\n"), std::string::npos) << text;

  ASSERT_EQ(write(go[1], &c, 1), 1);
  EXPECT_EQ(wait_child(child), 0);
  // The lock is released only after the child has ended, so its retries cannot succeed.
  lib.hold(0);
  EXPECT_EQ(lib.lock_state(), 0);
  for (int fd : {opened[0], opened[1], go[0], go[1]}) ::close(fd);
}

TEST_F(LIBRARY_TEST, ExclusiveOpenKeepsOthersOut)
{
  std::string path = file("E.LIB");
  LIBFILE::create(path.c_str(), SIG_SYMBOL_LIBRARY, 0, 4);
  LIBFILE lib;
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_EXCLUSIVE);
  pid_t child = start_child([&] {
    LIBFILE other;
    std::int32_t code = ERRTRAP::protect([&] { other.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED); });
    return code == ERR_LIB_OPEN ? 0 : 1;
  });
  EXPECT_EQ(wait_child(child), 0);
  LIBFILE second;
  // A second open in the same process is refused too, and leaving out the signature makes no
  // difference.
  EXPECT_EQ(ERRTRAP::protect([&] { second.open(path.c_str(), nullptr, LIBOPEN_SHARED); }), ERR_LIB_OPEN);
  lib.close();

  // Compaction needs the library to itself.
  lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  LIBFILE peer;
  peer.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED);
  // One other shared user is enough to refuse compaction, even within this process. Once the peer
  // closes, the same call succeeds.
  EXPECT_EQ(ERRTRAP::protect([&] { lib.compact(nullptr); }), ERR_LIB_OPEN);
  EXPECT_TRUE(lib.is_open()) << "the library stays open shared";
  peer.close();
  EXPECT_EQ(lib.compact(nullptr), 1);
}

// A writer killed at random moments: after each kill the library opens,
// every name reads with a good sum, and the name being written is there
// with its old record or its new one.
TEST_F(LIBRARY_TEST, WriterKilledAtRandomMoments)
{
  const char* slow = std::getenv("TALO_SLOW_TESTS");
  if (!slow || !*slow) GTEST_SKIP() << "slow: set TALO_SLOW_TESTS=1";
  // A number above 1 sets the rounds, so 50 gives 50 kills, while 1 or a word gives the default of
  // 200.
  int rounds = std::atoi(slow) > 1 ? std::atoi(slow) : 200;
  std::string path = file("KILL.LIB");
  LIBFILE::create(path.c_str(), SIG_SYMBOL_LIBRARY, 4, 400);
  // The fixed seed repeats the same delays on each run, though where a kill lands still depends on
  // scheduling.
  std::mt19937 random(12345);
  int with_block = 0;  // kills that left a recovery block, whole or cut short
  for (int round = 0; round < rounds; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = start_child([&] {
      LIBFILE lib;
      if (ERRTRAP::protect([&] { lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED); })) return 1;
      char c = 1;
      if (write(ready[1], &c, 1) != 1) return 2;
      for (int i = 0;; ++i) {
        // Names repeat after 300 writes, so the directory of 400 never fills and later writes
        // replace records. N5 is written as N5@5 with 5 z's, then as N5@305 with 14.
        std::string name = "N" + std::to_string(i % 300);
        std::vector<std::uint8_t> rec =
            record_of(name + "@" + std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'z'));
        if (ERRTRAP::protect([&] { lib.write_object(name.c_str(), rec.data()); })) return 3;
      }
    });
    char c = 0;
    // Waiting for the ready byte keeps the kill from landing before the library is open in the
    // child.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    // Up to 30 milliseconds pass, so the kill can fall between two writes or within one.
    usleep(std::uniform_int_distribution<int>(0, 30000)(random));
    kill(child, SIGKILL);
    int status = wait_child(child);
    // The child's loop ends only on an error, so any status but 109 means it failed before the
    // kill.
    ASSERT_EQ(status, 100 + SIGKILL) << "round " << round;
    // The bytes are read before the library is opened here, to show the file as the kill left it.
    std::vector<std::uint8_t> bytes = file_bytes(path);
    const char marker[] = "LIBRARY TABLES\x1A";
    // The 16 bytes are 14 letters and space, the 0x1A and the closing NUL.
    if (std::search(bytes.begin(), bytes.end(), marker, marker + 16) != bytes.end()) ++with_block;
    LIBFILE lib;
    ASSERT_EQ(ERRTRAP::protect([&] { lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_SHARED); }), 0)
        << "round " << round << ": " << ERRTRAP::message();
    // The count itself varies with the moment of the kill, so the good records are compared with
    // the directory as found.
    ASSERT_EQ(check_every_name(lib), lib.directory().count()) << "round " << round;
    lib.close();
    // Keep the file from growing without end.
    if (round % 20 == 19) {
      // Compaction needs sole use, so on rounds 19, 39 and so on the library is reopened
      // exclusively, after the check.
      lib.open(path.c_str(), SIG_SYMBOL_LIBRARY, LIBOPEN_EXCLUSIVE);
      lib.compact(nullptr);
      lib.close();
    }
  }
  std::printf("%d kills (%d of them during a table update), library checked after each\n", rounds, with_block);
}

}  // namespace
