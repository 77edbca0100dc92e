#include "platform/desktop.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>

namespace rvx {
namespace {

class IdlePump : public EventPump {
 public:
  void ProcessMessages() override {}
  void Terminate() override { terminated_ = true; }
  bool Terminated() const override { return terminated_; }

 private:
  bool terminated_ = false;
};

Dialogs* installed_dialogs = nullptr;
EventPump* installed_pump = nullptr;

}  // namespace

UnattendedDialogs::UnattendedDialogs(std::function<void(const std::string&)> log, std::chrono::milliseconds retry_pause)
    : log_(std::move(log)), retry_pause_(retry_pause) {}

void UnattendedDialogs::ShowMessage(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  if (log_) log_(text);
}

bool UnattendedDialogs::Confirm(const std::string& question) {
  ShowMessage(question);
  return false;
}

bool UnattendedDialogs::AskRetry(const std::string& text) {
  ShowMessage(text);
  return WaitResponsively(retry_pause_);
}

Dialogs& CurrentDialogs() {
  static UnattendedDialogs unattended;
  return installed_dialogs != nullptr ? *installed_dialogs : unattended;
}

EventPump& CurrentEventPump() {
  static IdlePump idle;
  return installed_pump != nullptr ? *installed_pump : idle;
}

ScopedDesktop::ScopedDesktop(Dialogs& dialogs, EventPump& pump)
    : previous_dialogs_(std::exchange(installed_dialogs, &dialogs)),
      previous_pump_(std::exchange(installed_pump, &pump)) {}

ScopedDesktop::~ScopedDesktop() {
  installed_dialogs = previous_dialogs_;
  installed_pump = previous_pump_;
}

bool WaitResponsively(std::chrono::milliseconds duration) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kSlice = std::chrono::milliseconds(20);
  const Clock::time_point end = Clock::now() + duration;
  EventPump& pump = CurrentEventPump();
  for (pump.ProcessMessages(); !pump.Terminated(); pump.ProcessMessages()) {
    if (Clock::now() >= end) return true;
    std::this_thread::sleep_until(std::min(end, Clock::now() + kSlice));
  }
  return false;
}

}  // namespace rvx
