#include "agent/program/watchdog.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/error.h"
#include "platform/files.h"

namespace rvx {
namespace {

using namespace std::chrono_literals;

constexpr auto kFirstProbe = 1000ms;
constexpr auto kProbeInterval = 2000ms;
constexpr int kRestartTimeoutMs = 5000;

bool watchdog_exists = false;

/// False when the thread was asked to stop instead.
bool Pause(const std::stop_token& stop, std::chrono::milliseconds duration) {
  std::mutex mutex;
  std::unique_lock lock(mutex);
  return !std::condition_variable_any().wait_for(lock, stop, duration, [&] { return stop.stop_requested(); });
}

void WriteTerminationLog() {
  try {
    ForceDirectories("Log");
    WriteFile("Log/RVXAutoTerminateLog.txt", "Terminating the RVX...\r\n");
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
}

}  // namespace

void ForceHang(int timeout_ms) { std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms) + 5s); }

TAskThread::TAskThread(MainLoop& loop, std::atomic<int>& timeout_ms, std::chrono::milliseconds max_runtime,
                       std::function<bool()> is_first_time)
    : loop_(loop),
      timeout_ms_(timeout_ms),
      planned_end_(Clock::now() + max_runtime),
      is_first_time_(std::move(is_first_time)),
      ThrdTimer(loop, [this] { ThrdTimerTimer(); }) {
  if (watchdog_exists) throw Exception("Create Failed - There can only be one instance of TAskThread");
  if (max_runtime > 0ms) ThrdTimer.Enable(max_runtime);
  thread_ = std::jthread([this](const std::stop_token& stop) { Execute(stop); });
  watchdog_exists = true;
}

TAskThread::~TAskThread() { watchdog_exists = false; }

void TAskThread::Execute(const std::stop_token& stop) const {
  for (auto pause = kFirstProbe; Pause(stop, pause); pause = kProbeInterval) {
    const Clock::time_point asked = Clock::now();
    if (!IsHung(stop, asked)) continue;
    if (asked < planned_end_) WriteTerminationLog();
    // The window and the tray icon go with the process.
    std::_Exit(0);
  }
}

bool TAskThread::IsHung(const std::stop_token& stop, Clock::time_point asked) const {
  loop_.PostProbe();
  while (Pause(stop, 50ms) && !loop_.ProbeAnswered()) {
    // Read each time, because a forced ending may lower it while a probe is under way.
    const std::chrono::milliseconds timeout(timeout_ms_);
    if (timeout > 0ms && Clock::now() - asked >= timeout) return true;
  }
  return false;
}

void TAskThread::ThrdTimerTimer() {
  if (is_first_time_()) return;
  timeout_ms_ = kRestartTimeoutMs;
  ForceHang(kRestartTimeoutMs);
}

}  // namespace rvx
