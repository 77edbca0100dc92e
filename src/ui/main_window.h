#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>

namespace rvx {

/// The agent's window with its message view. In tray mode either the window or the tray icon is visible.
class MainWindow : public QWidget {
 public:
  /// `on_close` is called when the user closes the window.
  explicit MainWindow(std::function<void()> on_close);

  void Show(bool in_tray);
  /// Paints the line at once. A view that holds 100 lines is cleared first.
  void AddLine(const QString& text);
  /// Also the tip of the tray icon.
  void SetCaption(const QString& title);

  QPlainTextEdit* const msgs = new QPlainTextEdit(this);
  /// Hidden.
  QPushButton* const btnStart = new QPushButton("Stop", this);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void MinimiseToTray();
  void Restore();

  std::function<void()> on_close_;
  bool tray_app_ = false;
  QSystemTrayIcon* const tray_icon_ = new QSystemTrayIcon(this);
};

}  // namespace rvx
