#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "agent/program/main_loop.h"

namespace rvx {

/// Runs the exchange cycles: the first after five seconds, then one at every interval. The timer also ticks during a
/// cycle, so `run_cycle` must ignore a call from within itself.
class CycleTimer {
 public:
  CycleTimer(MainLoop& loop, std::chrono::milliseconds timeinterval, std::function<void()> run_cycle);

  /// No tick has come yet.
  bool IsFirstTime() const { return is_first_time_; }

  /// Stops the cycles; or, when they are stopped, runs one at once and resumes them unless `app_terminate` has been
  /// set by then. Answers the button's new caption.
  std::string btnStartClick(const bool& app_terminate);

 private:
  void Timer1Timer();

  std::chrono::milliseconds timeinterval_;
  std::function<void()> run_cycle_;
  bool is_first_time_ = true;
  bool stopped_ = false;
  TTimer Timer1;
};

}  // namespace rvx
