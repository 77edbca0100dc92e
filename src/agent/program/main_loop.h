#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

#include "platform/desktop.h"

namespace rvx {

class MainLoop;

/// Calls its event in the main thread at every interval, also from within work that pumps events. It starts disabled,
/// and its loop must outlive it.
class TTimer {
 public:
  using Clock = std::chrono::steady_clock;

  TTimer(MainLoop& loop, std::function<void()> on_timer);
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  ~TTimer();

  bool Enabled() const { return due_ != kNever; }
  /// The first tick comes one interval from now.
  void Enable(std::chrono::milliseconds interval);
  void Disable() { due_ = kNever; }

 private:
  friend class MainLoop;
  static constexpr Clock::time_point kNever = Clock::time_point::max();

  MainLoop& loop_;
  std::function<void()> on_timer_;
  std::chrono::milliseconds interval_{};
  Clock::time_point due_ = kNever;
};

/// The main thread's loop: timers, the watchdog's probe, and SIGTERM and SIGINT, which end it. One at a time.
class MainLoop : public EventPump {
 public:
  MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;
  ~MainLoop() override;

  /// Handles events until it is terminated.
  void Run();

  void ProcessMessages() override;
  /// Safe in any thread and in a signal handler. No timer ticks afterwards.
  void Terminate() override;
  bool Terminated() const override { return terminated_; }

  /// For another thread: asks for a sign of life, which the loop gives when it next handles its events.
  void PostProbe();
  bool ProbeAnswered() const { return !probe_waiting_; }

 protected:
  /// Waits up to `timeout` for `wake_descriptor` to become readable, and clears it. A loop with a window also handles
  /// the window's events here.
  virtual void WaitForEvents(std::chrono::milliseconds timeout);
  int wake_descriptor() const { return wake_descriptor_; }
  void ClearWake() const;

 private:
  friend class TTimer;

  void Wake() const;
  void Dispatch();
  std::chrono::milliseconds TimeToNextEvent() const;

  int wake_descriptor_;
  std::atomic<bool> terminated_ = false;
  std::atomic<bool> probe_waiting_ = false;
  std::vector<TTimer*> timers_;
};

}  // namespace rvx
