#include "platform/kernel/registry_threads.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// Work shared out as the registry reader shares it: each call takes pieces from a counter.
struct PIECES {
  explicit PIECES(std::size_t count) : done(count, 0), by(count, 0) {}

  void work()
  {
    for (std::size_t i; (i = next.fetch_add(1)) < done.size();) {
      done[i]++;
      by[i] = gettid();
    }
  }

  std::atomic<std::size_t> next{0};
  std::vector<int> done;
  std::vector<pid_t> by;
};

TEST(RegistryThreadsTest, EveryPieceIsDoneOnceBeforeTheCallReturns)
{
  for (int round = 0; round < 50; round++) {
    PIECES pieces(200);
    int first = 0;
    run_on_threads(
        7, [&] { pieces.work(); }, [&] { first++; });
    EXPECT_EQ(first, 1);
    for (int n : pieces.done) ASSERT_EQ(n, 1) << "round " << round;
  }
}

TEST(RegistryThreadsTest, AFailureOnAnyThreadReachesTheCallerAndTheThreadsStayUsable)
{
  std::atomic<std::size_t> next{0};
  // Whichever thread takes piece 500 fails; the others go on to the end.
  EXPECT_THROW(run_on_threads(7,
                              [&] {
                                for (std::size_t i; (i = next.fetch_add(1)) < 1000;)
                                  if (i == 500) throw std::runtime_error("no room");
                              }),
               std::runtime_error);
  PIECES pieces(100);
  run_on_threads(7, [&] { pieces.work(); });
  for (int n : pieces.done) EXPECT_EQ(n, 1);
}

// The threads are the parent's: a forked child does all the work itself.
TEST(RegistryThreadsTest, AForkedChildDoesTheWorkOnItsOwnThread)
{
  run_on_threads(7, [] {});
  int code = in_child([] {
    PIECES pieces(100);
    run_on_threads(7, [&] { pieces.work(); });
    for (std::size_t i = 0; i < pieces.done.size(); i++)
      if (pieces.done[i] != 1 || pieces.by[i] != gettid()) return 1;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
