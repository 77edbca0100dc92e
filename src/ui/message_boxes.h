#pragma once

#include <QMessageBox>

#include "platform/desktop.h"

namespace rvx {

/// Dialogs as modal boxes. While one is open the agent's timers and the watchdog's probe wait. Once the program is
/// ending none is shown, and the answer is No or Abort.
class MessageBoxes : public Dialogs {
 public:
  /// Both must outlive the boxes.
  MessageBoxes(QWidget& window, const EventPump& pump) : window_(window), pump_(pump) {}

  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& question) override;
  bool AskRetry(const std::string& text) override;
  void Beep() override;
  void SetBusy(bool busy) override;

  /// Closes the open box, if any, without an answer.
  void Dismiss();

 private:
  int Ask(QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons);

  QWidget& window_;
  const EventPump& pump_;
  QMessageBox* open_box_ = nullptr;
};

}  // namespace rvx
