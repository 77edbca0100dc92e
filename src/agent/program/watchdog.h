#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "agent/program/main_loop.h"

namespace rvx {

/// Keeps the calling thread from its events for `timeout_ms` and five seconds more, so that a watchdog ends the
/// process.
void ForceHang(int timeout_ms);

/// The watchdog. It ends the process, with exit code 0 and no clean-up, when the main loop does not answer a probe in
/// time, and it provokes just that once the program has run for its longest time. Whatever started the program is
/// expected to start it again. There can be only one.
class TAskThread {
 public:
  /// `timeout_ms` is how long an answer may take, without limit when it is zero or less; it must outlive the watchdog,
  /// like `loop`. The restart is put off by another `max_runtime` while `is_first_time` says that no cycle has begun.
  TAskThread(MainLoop& loop, std::atomic<int>& timeout_ms, std::chrono::milliseconds max_runtime,
             std::function<bool()> is_first_time);
  ~TAskThread();

 private:
  using Clock = std::chrono::steady_clock;

  void Execute(const std::stop_token& stop) const;
  bool IsHung(const std::stop_token& stop, Clock::time_point asked) const;
  void ThrdTimerTimer();

  MainLoop& loop_;
  std::atomic<int>& timeout_ms_;
  /// An ending from this time on is the planned restart, which is not worth a log.
  Clock::time_point planned_end_;
  std::function<bool()> is_first_time_;
  TTimer ThrdTimer;
  std::jthread thread_;
};

}  // namespace rvx
