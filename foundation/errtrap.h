// The error trap: failures deep inside readers, writers and long operations
// unwind to the newest trap frame a caller set up, carrying an error code and
// a message. Raising throws a TRAPERROR; a TRAPFRAME catches it, so
// destructors run on the way out.
//
//   int code = ERRTRAP::protect([&] { read_library(name); });
//   if (code) report(ERRTRAP::message());
//
// With no frame set, a raise ends the program through ERRTRAP::fatal.
#pragma once

#include <cstdint>
#include <new>

// Error codes and their messages (library messages are formats for the name).
enum ERRCODE : std::int32_t {
  ERR_OUT_OF_MEMORY = 100,
  ERR_DIVIDE_BY_ZERO = 102,
  ERR_ACCESS_VIOLATION = 103,
  ERR_SEH_TRAP = 105,
  ERR_MACRO = 106,
  ERR_LIB_OPEN = 200,
  ERR_LIB_CORRUPT = 201,
  ERR_LIB_NEWER = 202,
  ERR_LIB_CREATE = 203,
  ERR_LIB_FULL = 205,
  ERR_LIB_READ_ONLY = 206,
};

inline constexpr const char* MSG_OUT_OF_MEMORY = "Internal exception: out of memory!";
inline constexpr const char* MSG_DIVIDE_BY_ZERO = "Internal Exception: divide by zero!";
inline constexpr const char* MSG_ACCESS_VIOLATION = "Internal Exception: access violation!";
inline constexpr const char* MSG_SEH_TRAP = "Internal Exception: SEH trap!";
inline constexpr const char* MSG_LIB_OPEN = "Cannot open library %s";
inline constexpr const char* MSG_LIB_CORRUPT = "File %s is corrupted or not a library";
inline constexpr const char* MSG_LIB_NEWER = "Library %s newer than library manager";
inline constexpr const char* MSG_LIB_CREATE = "Cannot create library %s";
inline constexpr const char* MSG_LIB_FULL = "Library is full";
inline constexpr const char* MSG_LIB_READ_ONLY = "Library is read only.";

// What a raise throws. Deliberately not a std::exception, so that a generic
// standard-library catch does not swallow it; the message stays in ERRTRAP.
struct TRAPERROR {
  std::int32_t code;
};

// Out of memory is also a std::bad_alloc, so that nothrow allocation still
// returns null instead of terminating.
struct TRAPNOMEMORY : TRAPERROR, std::bad_alloc {
  explicit TRAPNOMEMORY(std::int32_t c) : TRAPERROR{c} {}
  const char* what() const noexcept override { return MSG_OUT_OF_MEMORY; }
};

class TRAPFRAME;

// Shows a fatal error (caption "Fatal Error") before the program ends. The
// window layer installs one that beeps and shows a task-modal message box.
using FATALHOOK = void (*)(const char* caption, const char* message);

class ERRTRAP {
 public:
  // Exception codes handed to seh_filter; the fault signals map onto them.
  static constexpr std::uint32_t EXC_ACCESS_VIOLATION = 0xC0000005u;
  static constexpr std::uint32_t EXC_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
  static constexpr std::uint32_t EXC_INT_DIVIDE_BY_ZERO = 0xC0000094u;
  static constexpr std::uint32_t EXC_INT_OVERFLOW = 0xC0000095u;
  static constexpr std::uint32_t EXC_ILLEGAL_INSTRUCTION = 0xC000001Du;

  // The one program-wide trap; built before main, never destroyed.
  static ERRTRAP& instance();

  // Links a frame as the newest; TRAPFRAME's constructor calls it.
  static void push_frame(TRAPFRAME& frame);
  // Unlinks the newest frame (nothing when there is none).
  static void pop_frame();
  static TRAPFRAME* newest_frame();

  // Stores the code and the message (printf style, cut to 255 characters; a
  // null format empties it) and unwinds to the newest frame, which is removed.
  [[noreturn]] static void throw_error(std::int32_t code, const char* format, ...)
      __attribute__((format(printf, 2, 3)));
  // Raises the stored error again; -1 keeps the stored code.
  [[noreturn]] static void rethrow(std::int32_t code = -1);
  // Shows the message under "Fatal Error" and ends the program with the code.
  [[noreturn]] static void fatal();
  // Stores the code and message for an exception code; always 1.
  static int seh_filter(std::uint32_t exception_code);

  static std::int32_t code();
  static const char* message();

  // Null restores the default, which prints to standard error.
  static void set_fatal_hook(FATALHOOK hook);

  // Runs work under a fresh frame: 0, or the code of the error that reached it.
  template <class WORK>
  static std::int32_t protect(WORK&& work);

  ERRTRAP(const ERRTRAP&) = delete;
  ERRTRAP& operator=(const ERRTRAP&) = delete;

 private:
  ERRTRAP();
  ~ERRTRAP() = default;

  TRAPFRAME* newest_ = nullptr;
  char message_[256] = {};
  std::int32_t code_ = 0;
  FATALHOOK fatal_hook_ = nullptr;
};

// Raises ERR_OUT_OF_MEMORY; installed as the new-handler.
void out_of_memory_handler();

// One trap frame: linked as the newest on construction, removed when an error
// reaches it, when its work completes, or at the latest on destruction.
class TRAPFRAME {
 public:
  TRAPFRAME() { ERRTRAP::push_frame(*this); }
  ~TRAPFRAME() { unlink(); }
  TRAPFRAME(const TRAPFRAME&) = delete;
  TRAPFRAME& operator=(const TRAPFRAME&) = delete;

  // Runs the work: 0 when it completes, else the code of the error raised
  // (a raise of code 0 arrives as 1, so an error is never mistaken for none).
  template <class WORK>
  std::int32_t run(WORK&& work)
  {
    try {
      work();
    } catch (const TRAPERROR& e) {
      unlink();
      return e.code ? e.code : 1;
    }
    unlink();
    return 0;
  }

  TRAPFRAME* previous() const { return previous_; }
  bool linked() const { return linked_; }

 private:
  void unlink();

  TRAPFRAME* previous_ = nullptr;
  bool linked_ = false;
  friend class ERRTRAP;
};

template <class WORK>
std::int32_t ERRTRAP::protect(WORK&& work)
{
  TRAPFRAME frame;
  return frame.run(static_cast<WORK&&>(work));
}
