#include "ui/main_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace rvx {
namespace {

constexpr int kMostLines = 100;
constexpr int kLongestTip = 127;

/// Two arrows that pass each other.
QIcon ApplicationIcon() {
  QPixmap picture(64, 64);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1F, 0x5F, 0xA8));
  painter.drawRoundedRect(picture.rect(), 12, 12);
  painter.setBrush(Qt::white);
  painter.translate(32, 32);
  const QPolygon arrow({{-20, -16}, {6, -16}, {6, -24}, {22, -12}, {6, 0}, {6, -8}, {-20, -8}});
  painter.drawPolygon(arrow);
  painter.rotate(180);
  painter.drawPolygon(arrow);
  painter.end();
  return picture;
}

}  // namespace

MainWindow::MainWindow(std::function<void()> on_close)
    : QWidget(nullptr, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      on_close_(std::move(on_close)) {
  setWindowIcon(ApplicationIcon());
  setFixedSize(388, 429);
  move(screen()->availableGeometry().center() - rect().center());
  SetCaption("RVX");

  msgs->setReadOnly(true);
  msgs->setUndoRedoEnabled(false);
  btnStart->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(msgs);

  tray_icon_->setIcon(windowIcon());
  connect(tray_icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) Restore();
  });
}

void MainWindow::Show(bool in_tray) {
  tray_app_ = in_tray;
  if (!in_tray) return Restore();
  tray_icon_->show();
  // Without a tray, a hidden window could never be brought back.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) showMinimized();
}

void MainWindow::AddLine(const QString& text) {
  if (msgs->blockCount() >= kMostLines) msgs->clear();
  msgs->appendPlainText(text);
  msgs->viewport()->repaint();
}

void MainWindow::SetCaption(const QString& title) {
  setWindowTitle(title);
  tray_icon_->setToolTip(title.left(kLongestTip));
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !tray_app_ || !isMinimized()) return;
  // A window cannot be hidden while its change of state is being handled.
  QTimer::singleShot(0, this, &MainWindow::MinimiseToTray);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  on_close_();
}

void MainWindow::MinimiseToTray() {
  if (!isMinimized() || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray_icon_->show();
  hide();
}

void MainWindow::Restore() {
  // The icon is still handling the click that brought us here.
  QTimer::singleShot(0, tray_icon_, &QSystemTrayIcon::hide);
  showNormal();
  raise();
  activateWindow();
}

}  // namespace rvx
