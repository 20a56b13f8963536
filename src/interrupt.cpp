#include "interrupt.h"

#include <Rcpp.h>

#include <chrono>

#include "progress.h"

namespace {

constexpr std::int64_t poll_interval_ns = 100000000;

// R_CheckUserInterrupt() does not return when an interrupt is pending: it
// jumps to the innermost R context. Run inside R_ToplevelExec(), that jump
// ends at R_ToplevelExec(), which then returns FALSE, and never passes
// through the library's own frames.
void check_user_interrupt(void*) { R_CheckUserInterrupt(); }

}  // namespace

InterruptWatch::InterruptWatch() : last_poll_ns_(steady_clock_ns()) {}

bool InterruptWatch::poll() {
  if (stop_requested()) return true;
  const std::int64_t now = steady_clock_ns();
  if (now - last_poll_ns_ < poll_interval_ns) return false;
  last_poll_ns_ = now;
  if (!R_ToplevelExec(check_user_interrupt, nullptr)) {
    stop_.store(true, std::memory_order_relaxed);
  }
  return stop_requested();
}

void TeamFinish::finished() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++finished_;
  }
  all_finished_.notify_one();
}

void TeamFinish::wait_for_others(int others, InterruptWatch& watch) {
  const auto interval = std::chrono::nanoseconds(poll_interval_ns);
  std::unique_lock<std::mutex> lock(mutex_);
  while (finished_ < others) {
    lock.unlock();
    if (watch.poll()) return;
    lock.lock();
    all_finished_.wait_for(lock, interval, [&] { return finished_ >= others; });
  }
}
