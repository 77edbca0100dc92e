#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace rvx::test {

/// Stands in for the user and the main loop for its lifetime, and keeps what they were shown.
class RecordingDialogs : public Dialogs, public EventPump {
 public:
  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& question) override;
  bool AskRetry(const std::string& text) override;
  void Beep() override { ++beeps; }
  void SetBusy(bool) override {}

  void ProcessMessages() override {}
  void Terminate() override { terminated = true; }
  bool Terminated() const override { return terminated; }

  /// Every message and question, in order.
  std::vector<std::string> shown;
  bool confirm = false;
  /// Answers Retry or Abort; Abort when empty.
  std::function<bool()> retry;
  int beeps = 0;
  bool terminated = false;

 private:
  ScopedDesktop installed_{*this, *this};
};

}  // namespace rvx::test
