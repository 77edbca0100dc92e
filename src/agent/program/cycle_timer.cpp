#include "agent/program/cycle_timer.h"

#include <utility>

namespace rvx {
namespace {

constexpr std::chrono::milliseconds kFirstInterval{5000};

}  // namespace

CycleTimer::CycleTimer(MainLoop& loop, std::chrono::milliseconds timeinterval, std::function<void()> run_cycle)
    : timeinterval_(timeinterval), run_cycle_(std::move(run_cycle)), Timer1(loop, [this] { Timer1Timer(); }) {
  Timer1.Enable(kFirstInterval);
}

void CycleTimer::Timer1Timer() {
  if (std::exchange(is_first_time_, false)) Timer1.Disable();
  run_cycle_();
  if (!Timer1.Enabled() && !stopped_) Timer1.Enable(timeinterval_);
}

std::string CycleTimer::btnStartClick(const bool& app_terminate) {
  stopped_ = !stopped_;
  if (stopped_) {
    Timer1.Disable();
  } else {
    run_cycle_();
    if (!app_terminate) Timer1.Enable(is_first_time_ ? kFirstInterval : timeinterval_);
  }
  return stopped_ ? "Start" : "Stop";
}

}  // namespace rvx
