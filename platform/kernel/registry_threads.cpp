#include "platform/kernel/registry_threads.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The threads wait for a job; the caller waits for those that took it. The pool lives as
// long as the process: its threads are never joined, so it is never destroyed.
class POOL {
 public:
  explicit POOL(unsigned size) : owner_(getpid())
  {
    // Signals stay with the program's own threads.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    for (unsigned i = 0; i < size; i++) {
      try {
        std::thread(&POOL::serve, this).detach();
        size_++;
      } catch (const std::system_error&) {
        break;
      }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }

  // The threads of a forked child's pool are not there: the child does its work alone.
  unsigned size() const { return owner_ == getpid() ? size_ : 0; }

  void run(unsigned helpers, const std::function<void()>& work, const std::function<void()>& first)
  {
    std::lock_guard one_at_a_time(running_);
    {
      std::lock_guard lock(mutex_);
      job_ = &work;
      wanted_ = helpers;
      generation_++;
    }
    wake_.notify_all();
    std::exception_ptr failed;
    try {
      if (first) first();
      work();
    } catch (...) {
      failed = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    // Once the job is withdrawn no thread takes it, so only those that took it are waited for.
    job_ = nullptr;
    done_.wait(lock, [this] { return working_ == 0; });
    // What failed on another thread (out of memory) fails the caller, as on its own thread.
    if (!failed) failed = std::exchange(failed_, nullptr);
    failed_ = nullptr;
    if (failed) std::rethrow_exception(failed);
  }

 private:
  void serve()
  {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation_ != seen; });
      seen = generation_;
      if (!job_ || wanted_ == 0) continue;
      wanted_--;
      working_++;
      const std::function<void()>* job = job_;
      lock.unlock();
      std::exception_ptr failed;
      try {
        (*job)();
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      if (failed && !failed_) failed_ = failed;
      if (--working_ == 0) done_.notify_one();
    }
  }

  pid_t owner_;
  std::mutex running_, mutex_;
  std::condition_variable wake_, done_;
  const std::function<void()>* job_ = nullptr;
  std::exception_ptr failed_;
  std::uint64_t generation_ = 0;
  unsigned wanted_ = 0, working_ = 0, size_ = 0;
};

constexpr unsigned POOL_SIZE = 7;

}  // namespace

void run_on_threads(unsigned helpers, const std::function<void()>& work, const std::function<void()>& first)
{
  auto alone = [&] {
    if (first) first();
    work();
  };
  if (helpers == 0) return alone();
  static POOL* pool = new POOL(POOL_SIZE);
  if (pool->size() == 0) return alone();
  pool->run(std::min(helpers, pool->size()), work, first);
}
