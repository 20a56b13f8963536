// Stopping the engine's loops when the user interrupts. Only the thread that
// called into the library may ask R whether an interrupt is pending, so that
// thread polls R now and then and raises a flag that every thread of a
// parallel region reads between small amounts of work. The caller then leaves
// the region and hands the interrupt to R.
#ifndef TESSARY_INTERRUPT_H
#define TESSARY_INTERRUPT_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class InterruptWatch {
 public:
  InterruptWatch();

  // R's thread only. Asks R whether the user has interrupted, at most once per
  // poll interval (10 per second), and returns whether the loops must stop.
  bool poll();

  // Any thread: whether the loops must stop.
  bool stop_requested() const { return stop_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> stop_{false};
  std::int64_t last_poll_ns_;
};

// What a thread of a region asks between small amounts of work: R's thread
// polls R, every other thread only reads the flag.
class StopCheck {
 public:
  StopCheck(InterruptWatch& watch, bool on_r_thread)
      : watch_(watch), on_r_thread_(on_r_thread) {}
  bool operator()() const { return on_r_thread_ ? watch_.poll() : watch_.stop_requested(); }

 private:
  InterruptWatch& watch_;
  bool on_r_thread_;
};

// Lets R's thread, once its own share of a region is done, keep polling for
// an interrupt until the other threads of the region have finished theirs.
class TeamFinish {
 public:
  // Called once by every thread of the region except R's.
  void finished();

  // R's thread: returns once `others` threads have called finished(), or
  // sooner when the watch asks the loops to stop.
  void wait_for_others(int others, InterruptWatch& watch);

 private:
  std::mutex mutex_;
  std::condition_variable all_finished_;
  int finished_ = 0;
};

#endif
