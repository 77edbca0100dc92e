#include "ui/message_boxes.h"

#include <QApplication>

namespace rvx {

void MessageBoxes::ShowMessage(const std::string& text) { Ask(QMessageBox::Information, text, QMessageBox::Ok); }

bool MessageBoxes::Confirm(const std::string& question) {
  return Ask(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool MessageBoxes::AskRetry(const std::string& text) {
  return Ask(QMessageBox::Warning, text, QMessageBox::Retry | QMessageBox::Abort) == QMessageBox::Retry;
}

void MessageBoxes::Beep() { QApplication::beep(); }

void MessageBoxes::SetBusy(bool busy) {
  QApplication::restoreOverrideCursor();
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void MessageBoxes::Dismiss() {
  if (open_box_ != nullptr) open_box_->done(QMessageBox::NoButton);
}

int MessageBoxes::Ask(QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons) {
  if (pump_.Terminated()) return QMessageBox::NoButton;
  // The box of a hidden or minimised window would not be seen.
  QWidget* parent = window_.isVisible() && !window_.isMinimized() ? &window_ : nullptr;
  QMessageBox box(icon, window_.windowTitle(), QString::fromStdString(text), buttons, parent);
  box.setTextFormat(Qt::PlainText);
  open_box_ = &box;
  const int answer = box.exec();
  open_box_ = nullptr;
  return answer;
}

}  // namespace rvx
