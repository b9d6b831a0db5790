#include "foundation/errtrap.h"

#include <signal.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// Set while a processor fault is being turned into an error: ending the
// program from there must not run exit handlers over a broken state.
volatile sig_atomic_t in_fault = 0;
bool in_fatal = false;

void trap_signal(int sig, siginfo_t* info, void*)
{
  std::uint32_t exception_code = 0;
  switch (sig) {
    case SIGFPE:
      if (info->si_code == FPE_INTDIV)
        exception_code = ERRTRAP::EXC_INT_DIVIDE_BY_ZERO;
      else if (info->si_code == FPE_FLTDIV)
        exception_code = ERRTRAP::EXC_FLT_DIVIDE_BY_ZERO;
      else if (info->si_code == FPE_INTOVF)
        exception_code = ERRTRAP::EXC_INT_OVERFLOW;
      break;
    case SIGSEGV:
    case SIGBUS:
      exception_code = ERRTRAP::EXC_ACCESS_VIOLATION;
      break;
  }
  ERRTRAP::seh_filter(exception_code);
  if (!ERRTRAP::newest_frame()) in_fault = 1;
  // Throwing out of the handler needs the faulting code built with
  // -fnon-call-exceptions; SA_NODEFER keeps the signal unblocked afterwards.
  ERRTRAP::rethrow(-1);
}

void install_fault_handlers()
{
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = trap_signal;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGFPE, SIGSEGV, SIGBUS}) sigaction(sig, &sa, nullptr);
}

}  // namespace

ERRTRAP::ERRTRAP()
{
  std::set_new_handler(out_of_memory_handler);
  install_fault_handlers();
}

ERRTRAP& ERRTRAP::instance()
{
  // Placement in static storage: the trap outlives every static destructor.
  alignas(ERRTRAP) static unsigned char storage[sizeof(ERRTRAP)];
  static ERRTRAP* trap = new (storage) ERRTRAP;
  return *trap;
}

namespace {
[[maybe_unused]] ERRTRAP& startup_trap = ERRTRAP::instance();
}

void ERRTRAP::push_frame(TRAPFRAME& frame)
{
  ERRTRAP& t = instance();
  frame.previous_ = t.newest_;
  frame.linked_ = true;
  t.newest_ = &frame;
}

void ERRTRAP::pop_frame()
{
  ERRTRAP& t = instance();
  TRAPFRAME* f = t.newest_;
  if (!f) return;
  t.newest_ = f->previous_;
  f->linked_ = false;
}

TRAPFRAME* ERRTRAP::newest_frame() { return instance().newest_; }

void TRAPFRAME::unlink()
{
  // Frames nest like scopes, so any newer frame still linked is stale too.
  while (linked_ && ERRTRAP::newest_frame()) ERRTRAP::pop_frame();
}

void ERRTRAP::throw_error(std::int32_t code, const char* format, ...)
{
  ERRTRAP& t = instance();
  t.code_ = code;
  // Format into a scratch buffer: the arguments may be the stored message.
  char text[sizeof t.message_] = {};
  if (format) {
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = 0;
    va_end(args);
  }
  std::memcpy(t.message_, text, sizeof text);
  rethrow(-1);
}

void ERRTRAP::rethrow(std::int32_t code)
{
  ERRTRAP& t = instance();
  if (code != -1) t.code_ = code;
  if (!t.newest_) fatal();
  if (t.code_ == ERR_OUT_OF_MEMORY) throw TRAPNOMEMORY(t.code_);
  throw TRAPERROR{t.code_};
}

void ERRTRAP::fatal()
{
  ERRTRAP& t = instance();
  if (t.fatal_hook_ && !in_fatal) {
    in_fatal = true;
    t.fatal_hook_("Fatal Error", t.message_);
  } else {
    std::fprintf(stderr, "Fatal Error: %s\n", t.message_);
  }
  std::fflush(stderr);
  // The exit status keeps only the low byte: a code that would read as
  // success (0, 256, ...) still ends the program as a failure.
  int status = (t.code_ & 0xFF) ? t.code_ : 1;
  if (in_fault) std::_Exit(status);
  std::exit(status);
}

int ERRTRAP::seh_filter(std::uint32_t exception_code)
{
  ERRTRAP& t = instance();
  const char* text = MSG_SEH_TRAP;
  t.code_ = ERR_SEH_TRAP;
  switch (exception_code) {
    case EXC_ACCESS_VIOLATION:
      t.code_ = ERR_ACCESS_VIOLATION;
      text = MSG_ACCESS_VIOLATION;
      break;
    case EXC_INT_DIVIDE_BY_ZERO:
    case EXC_FLT_DIVIDE_BY_ZERO:
      t.code_ = ERR_DIVIDE_BY_ZERO;
      text = MSG_DIVIDE_BY_ZERO;
      break;
  }
  std::snprintf(t.message_, sizeof t.message_, "%s", text);
  return 1;
}

std::int32_t ERRTRAP::code() { return instance().code_; }

const char* ERRTRAP::message() { return instance().message_; }

void ERRTRAP::set_fatal_hook(FATALHOOK hook) { instance().fatal_hook_ = hook; }

void out_of_memory_handler() { ERRTRAP::throw_error(ERR_OUT_OF_MEMORY, "%s", MSG_OUT_OF_MEMORY); }
