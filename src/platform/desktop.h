#pragma once

// What the core needs of its surroundings. Without a display the defaults below serve; src/ui installs its own.

#include <chrono>
#include <functional>
#include <string>

namespace rvx {

/// Modal messages and questions.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  /// Yes or No.
  virtual bool Confirm(const std::string& question) = 0;
  /// Retry (true) or Abort.
  virtual bool AskRetry(const std::string& text) = 0;
  virtual void Beep() = 0;
  /// Shows or hides the hourglass cursor.
  virtual void SetBusy(bool busy) = 0;
};

/// The main loop, as seen by code that keeps the main thread for long.
class EventPump {
 public:
  virtual ~EventPump() = default;
  /// Handles the events that are waiting, timers included, and returns.
  virtual void ProcessMessages() = 0;
  /// Asks the main loop to end once the current work has returned to it.
  virtual void Terminate() = 0;
  virtual bool Terminated() const = 0;
};

/// Dialogs with nobody there: texts go to standard error and to `log`, a question is answered No, and a retry
/// follows after `retry_pause` unless the program is ending.
class UnattendedDialogs : public Dialogs {
 public:
  explicit UnattendedDialogs(std::function<void(const std::string&)> log = {},
                             std::chrono::milliseconds retry_pause = std::chrono::seconds(5));
  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& question) override;
  bool AskRetry(const std::string& text) override;
  void Beep() override {}
  void SetBusy(bool) override {}

 private:
  std::function<void(const std::string&)> log_;
  std::chrono::milliseconds retry_pause_;
};

/// The installed dialogs, or unattended ones.
Dialogs& CurrentDialogs();
/// The installed pump, or one that has no events.
EventPump& CurrentEventPump();

/// Installs dialogs and a pump for its lifetime. Both must outlive it.
class ScopedDesktop {
 public:
  ScopedDesktop(Dialogs& dialogs, EventPump& pump);
  ScopedDesktop(const ScopedDesktop&) = delete;
  ScopedDesktop& operator=(const ScopedDesktop&) = delete;
  ~ScopedDesktop();

 private:
  Dialogs* previous_dialogs_;
  EventPump* previous_pump_;
};

/// Waits while handling events. Ends early, answering false, when the program is ending.
bool WaitResponsively(std::chrono::milliseconds duration);

}  // namespace rvx
