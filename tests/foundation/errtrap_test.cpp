/*
 * Checks that an error raised deep in a call comes back as a return code from the enclosing
 * protect, with its code and message stored for later reading. Protect links a frame, runs the
 * work and unlinks the frame, so most tests finish by expecting newest_frame to be null. Raised
 * errors, hardware faults and failed allocations are expected to travel the same path. Without a
 * frame the outcome is a fatal exit, which the death tests observe in a child process. The stored
 * code and message outlive the protect call and carry over between tests.
 */
#include "foundation/errtrap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// The sanitizer build checks these itself; the trap must see the real faults.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) int divide(int a, int b) { return a / b; }

__attribute__((noinline, no_sanitize("null"))) int read_at(volatile int* p) { return *p; }

// Volatile makes the divisor a run-time read; with a constant zero the compiler could fold or drop
// the division and no fault would occur.
volatile int zero = 0;
volatile int sink = 0;

TEST(ErrTrap, ErrorReachesFrameWithCodeAndMessage)
{
  int code = ERRTRAP::protect([] { ERRTRAP::throw_error(ERR_LIB_OPEN, MSG_LIB_OPEN, "PARTS.LIB"); });
  EXPECT_EQ(code, ERR_LIB_OPEN);
  EXPECT_EQ(ERRTRAP::code(), ERR_LIB_OPEN);
  EXPECT_STREQ(ERRTRAP::message(), "Cannot open library PARTS.LIB");
  EXPECT_EQ(ERRTRAP::newest_frame(), nullptr);
}

TEST(ErrTrap, WorkThatCompletesGivesZeroAndRemovesFrame)
{
  bool ran = false;
  // Zero is the answer for work that completes, so an error code of 0 could not be told apart from
  // success.
  EXPECT_EQ(ERRTRAP::protect([&] { ran = true; }), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(ERRTRAP::newest_frame(), nullptr);
}

TEST(ErrTrap, NestedFramesUnwindOneLevelPerRaise)
{
  // Starts at a value that matches no expectation, so a nested call that never assigned it would
  // show up below.
  int inner = -1;
  bool outer_linked_in_handler = false;
  int outer = ERRTRAP::protect([&] {
    // Taken while only the outer frame is linked, to compare with the newest frame once the nested
    // protect has returned.
    TRAPFRAME* outer_frame = ERRTRAP::newest_frame();
    inner = ERRTRAP::protect([] { ERRTRAP::throw_error(ERR_LIB_FULL, MSG_LIB_FULL); });
    // The inner frame is gone: the handler's own raise goes one level out.
    outer_linked_in_handler = ERRTRAP::newest_frame() == outer_frame;
    ERRTRAP::throw_error(ERR_LIB_READ_ONLY, "%s", MSG_LIB_READ_ONLY);
  });
  EXPECT_EQ(inner, ERR_LIB_FULL);
  EXPECT_TRUE(outer_linked_in_handler);
  EXPECT_EQ(outer, ERR_LIB_READ_ONLY);
  EXPECT_STREQ(ERRTRAP::message(), "Library is read only.");
  EXPECT_EQ(ERRTRAP::newest_frame(), nullptr);
}

TEST(ErrTrap, DestructorsRunOnTheWayOut)
{
  struct FLAG {
    bool* set;
    ~FLAG() { *set = true; }
  };
  bool destroyed = false;
  // The flag lives inside the lambda and reports to a variable outside it, which can still be read
  // after the unwind. A jump that skipped destructors would leave it false.
  ERRTRAP::protect([&] {
    FLAG f{&destroyed};
    ERRTRAP::throw_error(ERR_MACRO, "stop");
  });
  EXPECT_TRUE(destroyed);
}

TEST(ErrTrap, MessageFormatting)
{
  struct CASE {
    const char* name;
    const char* format;
    const char* arg;
    std::string expected;
  };
  // Skipping 145 of the 400 characters leaves exactly 255, the longest text kept whole. The string
  // must outlive the table, which holds pointers into it.
  const std::string long_arg(400, 'x');
  const CASE cases[] = {
      {"null format empties message", nullptr, nullptr, ""},
      {"plain text", "Library is full", nullptr, "Library is full"},
      {"long message cut to 255", "%s", long_arg.c_str(), std::string(255, 'x')},
      {"exactly 255 kept", "%s", long_arg.c_str() + 145, std::string(255, 'x')},
  };
  for (const CASE& c : cases) {
    // Leaves a known text behind, so the null format case proves that the old message is cleared
    // and not merely that none was set.
    ERRTRAP::protect([] { ERRTRAP::throw_error(ERR_MACRO, "previous message"); });
    ERRTRAP::protect([&] { ERRTRAP::throw_error(ERR_MACRO, c.format, c.arg); });
    EXPECT_EQ(std::string(ERRTRAP::message()), c.expected) << c.name;
  }
}

TEST(ErrTrap, MessageMayBeFormattedFromTheStoredOne)
{
  ERRTRAP::protect([] { ERRTRAP::throw_error(ERR_LIB_OPEN, MSG_LIB_OPEN, "A.LIB"); });
  // The argument is the stored message itself, so formatting straight over that text would destroy
  // the input while it is being read.
  ERRTRAP::protect([] { ERRTRAP::throw_error(ERR_MACRO, "%s (line %d)", ERRTRAP::message(), 7); });
  EXPECT_STREQ(ERRTRAP::message(), "Cannot open library A.LIB (line 7)");
}

TEST(ErrTrap, SehFilterMapsExceptionCodes)
{
  struct CASE {
    std::uint32_t exception;
    int code;
    const char* message;
  };
  // Both divide exceptions share one code, while overflow and the unknown value 0 fall through to
  // the general trap code.
  const CASE cases[] = {
      {ERRTRAP::EXC_ACCESS_VIOLATION, ERR_ACCESS_VIOLATION, "Internal Exception: access violation!"},
      {ERRTRAP::EXC_INT_DIVIDE_BY_ZERO, ERR_DIVIDE_BY_ZERO, "Internal Exception: divide by zero!"},
      {ERRTRAP::EXC_FLT_DIVIDE_BY_ZERO, ERR_DIVIDE_BY_ZERO, "Internal Exception: divide by zero!"},
      {ERRTRAP::EXC_INT_OVERFLOW, ERR_SEH_TRAP, "Internal Exception: SEH trap!"},
      {0, ERR_SEH_TRAP, "Internal Exception: SEH trap!"},
  };
  for (const CASE& c : cases) {
    // The filter is called with no frame linked, so it may only record the error and not raise it.
    // The result 1 is what tells Windows exception handling to run the handler.
    EXPECT_EQ(ERRTRAP::seh_filter(c.exception), 1);
    EXPECT_EQ(ERRTRAP::code(), c.code) << std::hex << c.exception;
    EXPECT_STREQ(ERRTRAP::message(), c.message);
  }
}

TEST(ErrTrap, RethrowKeepsOrReplacesTheStoredCode)
{
  // An argument of -1 raises again with the code the filter has just stored, and the message stays
  // with it.
  int code = ERRTRAP::protect([] {
    ERRTRAP::seh_filter(ERRTRAP::EXC_ACCESS_VIOLATION);
    ERRTRAP::rethrow(-1);
  });
  EXPECT_EQ(code, ERR_ACCESS_VIOLATION);
  EXPECT_STREQ(ERRTRAP::message(), "Internal Exception: access violation!");

  // Any other code tried here replaces the stored one but leaves the text alone, so the message
  // from the previous protect is still there.
  code = ERRTRAP::protect([] { ERRTRAP::rethrow(ERR_MACRO); });
  EXPECT_EQ(code, ERR_MACRO);
  EXPECT_EQ(ERRTRAP::code(), ERR_MACRO);
  EXPECT_STREQ(ERRTRAP::message(), "Internal Exception: access violation!");
}

TEST(ErrTrap, DivisionByZeroArrivesAsCode102)
{
  for (int round = 0; round < 2; ++round) {  // the second fault proves the signal is unblocked
    int code = ERRTRAP::protect([] { sink = divide(7, zero); });
    EXPECT_EQ(code, ERR_DIVIDE_BY_ZERO);
    EXPECT_STREQ(ERRTRAP::message(), "Internal Exception: divide by zero!");
    EXPECT_EQ(ERRTRAP::newest_frame(), nullptr);
  }
}

TEST(ErrTrap, AccessViolationArrivesAsCode103)
{
  int code = ERRTRAP::protect([] { sink = read_at(nullptr); });
  EXPECT_EQ(code, ERR_ACCESS_VIOLATION);
  EXPECT_STREQ(ERRTRAP::message(), "Internal Exception: access violation!");
}

TEST(ErrTrap, OutOfMemoryHandlerRaises100)
{
  // Must stop the test on failure: get_new_handler returns null when none is installed, and the
  // next line calls through the result.
  ASSERT_EQ(std::get_new_handler(), &out_of_memory_handler);
  int code = ERRTRAP::protect([] { std::get_new_handler()(); });
  EXPECT_EQ(code, ERR_OUT_OF_MEMORY);
  EXPECT_STREQ(ERRTRAP::message(), "Internal exception: out of memory!");
}

TEST(ErrTrap, OutOfMemoryIsAlsoBadAlloc)
{
  // Standard code catching bad_alloc (nothrow allocation) keeps working.
  bool caught = false;
  try {
    // Linked by hand because the raise needs a frame and protect would absorb the exception before
    // this catch could see its type. Unwinding destroys the frame before the catch body runs.
    TRAPFRAME frame;
    out_of_memory_handler();
  } catch (const std::bad_alloc&) {
    caught = true;
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(ERRTRAP::newest_frame(), nullptr);
}

TEST(ErrTrapDeath, RaiseWithoutFrameIsFatalWithTheCode)
{
  // EXPECT_EXIT runs the statement in a child process and matches its exit status and its stderr
  // output, so the test program itself survives.
  EXPECT_EXIT(ERRTRAP::throw_error(ERR_LIB_CORRUPT, MSG_LIB_CORRUPT, "X.LIB"), testing::ExitedWithCode(ERR_LIB_CORRUPT),
              "Fatal Error: File X.LIB is corrupted or not a library");
}

TEST(ErrTrapDeath, CodeThatWouldReadAsSuccessStillFails)
{
  // An exit status keeps only the low 8 bits, so 256 and 512 would both arrive as 0. Such codes
  // are expected to become 1.
  for (int code : {0, 256, 512}) {
    EXPECT_EXIT(ERRTRAP::throw_error(code, "lost"), testing::ExitedWithCode(1), "Fatal Error: lost") << code;
  }
}

TEST(ErrTrapDeath, FaultWithoutFrameIsFatal)
{
  EXPECT_EXIT(sink = divide(1, zero), testing::ExitedWithCode(ERR_DIVIDE_BY_ZERO),
              "Fatal Error: Internal Exception: divide by zero!");
}

// Writes to stderr because that is the stream the death test matches.
void show_box(const char* caption, const char* message) { std::fprintf(stderr, "[box %s] %s\n", caption, message); }

TEST(ErrTrapDeath, FatalUsesTheInstalledDisplay)
{
  // The hook is installed inside the statement, so it changes only the child process and later
  // tests keep the default display.
  EXPECT_EXIT(
      {
        ERRTRAP::set_fatal_hook(show_box);
        ERRTRAP::throw_error(ERR_LIB_FULL, MSG_LIB_FULL);
      },
      testing::ExitedWithCode(ERR_LIB_FULL), "\\[box Fatal Error\\] Library is full");
}

}  // namespace
