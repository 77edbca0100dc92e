#include "agent/program/main_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/error.h"

namespace rvx {
namespace {

using std::chrono::milliseconds;

std::atomic<MainLoop*> signalled_loop = nullptr;

void OnCloseSignal(int) {
  const int saved = errno;
  if (MainLoop* loop = signalled_loop) loop->Terminate();
  errno = saved;
}

void HandleCloseSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

}  // namespace

TTimer::TTimer(MainLoop& loop, std::function<void()> on_timer) : loop_(loop), on_timer_(std::move(on_timer)) {
  loop_.timers_.push_back(this);
}

TTimer::~TTimer() { std::erase(loop_.timers_, this); }

void TTimer::Enable(milliseconds interval) {
  interval_ = interval;
  due_ = Clock::now() + interval;
}

MainLoop::MainLoop() : wake_descriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wake_descriptor_ < 0) throw EOSError("Cannot start the main loop", errno);
  signalled_loop = this;
  HandleCloseSignals(OnCloseSignal);
}

MainLoop::~MainLoop() {
  HandleCloseSignals(SIG_DFL);
  signalled_loop = nullptr;
  close(wake_descriptor_);
}

void MainLoop::Run() {
  while (!terminated_) {
    WaitForEvents(TimeToNextEvent());
    Dispatch();
  }
}

void MainLoop::ProcessMessages() {
  WaitForEvents(milliseconds(0));
  Dispatch();
}

void MainLoop::Terminate() {
  terminated_ = true;
  Wake();
}

void MainLoop::PostProbe() {
  probe_waiting_ = true;
  Wake();
}

void MainLoop::WaitForEvents(milliseconds timeout) {
  pollfd wake{.fd = wake_descriptor_, .events = POLLIN};
  if (poll(&wake, 1, static_cast<int>(timeout.count())) > 0) ClearWake();
}

void MainLoop::Wake() const { eventfd_write(wake_descriptor_, 1); }

void MainLoop::ClearWake() const {
  eventfd_t count = 0;
  eventfd_read(wake_descriptor_, &count);
}

void MainLoop::Dispatch() {
  probe_waiting_ = false;
  // By index, because an event may make a timer or pump events itself.
  for (std::size_t i = 0; i < timers_.size() && !terminated_; ++i) {
    TTimer& timer = *timers_[i];
    if (TTimer::Clock::now() < timer.due_) continue;
    timer.Enable(timer.interval_);
    timer.on_timer_();
  }
}

milliseconds MainLoop::TimeToNextEvent() const {
  const auto now = TTimer::Clock::now();
  auto next = probe_waiting_ ? now : now + std::chrono::minutes(1);
  for (const TTimer* timer : timers_) next = std::min(next, timer->due_);
  return std::chrono::ceil<milliseconds>(std::max(next, now) - now);
}

}  // namespace rvx
