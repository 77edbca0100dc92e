#include "ui/desktop_shell.h"

#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ui/main_window.h"
#include "ui/message_boxes.h"

namespace rvx {
namespace {

constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY"};

/// Qt aborts the process when it cannot open the display, and this is the last that we hear before it does.
void StartOverWithoutDisplay(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) return;
  std::fputs("The display cannot be opened. Running without a window.\n", stderr);
  for (const char* variable : kDisplayVariables) unsetenv(variable);
  std::error_code unreadable;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unreadable);
  execl(program.c_str(), program.c_str(), nullptr);
  std::perror("Cannot start over");
  std::_Exit(1);
}

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
  // The window needs no OpenGL, whose drivers would take more memory than all the rest.
  setenv("QT_XCB_GL_INTEGRATION", "none", 0);
  const QtMessageHandler previous = qInstallMessageHandler(StartOverWithoutDisplay);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  // Qt has switched the C library to the user's locale. The agent must read numbers as it does without a window.
  std::setlocale(LC_ALL, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  return application;
}

class DesktopShell : public Shell {
 public:
  DesktopShell(int& argc, char** argv) : application_(StartApplication(argc, argv)) {
    end_of_wait_.setSingleShot(true);
    end_of_wait_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake_, &QSocketNotifier::activated, [this] {
      ClearWake();
      if (Terminated()) boxes_.Dismiss();
    });
    QObject::connect(window_.btnStart, &QPushButton::clicked, [this] {
      if (on_start_click) window_.btnStart->setText(QString::fromStdString(on_start_click()));
    });
  }

  void AddLine(const std::string& text) override { window_.AddLine(QString::fromStdString(text)); }
  void SetCaption(const std::string& title) override { window_.SetCaption(QString::fromStdString(title)); }
  void Show(bool in_tray) override { window_.Show(in_tray); }
  Dialogs* message_boxes() override { return &boxes_; }

 private:
  void WaitForEvents(std::chrono::milliseconds timeout) override {
    const bool waits = timeout.count() > 0;
    if (waits) end_of_wait_.start(timeout);
    QApplication::processEvents(waits ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    // Only Qt's own loop does this by itself.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::unique_ptr<QApplication> application_;
  MainWindow window_{[this] { Terminate(); }};
  MessageBoxes boxes_{window_, *this};
  QSocketNotifier wake_{wake_descriptor(), QSocketNotifier::Read};
  QTimer end_of_wait_;
};

}  // namespace

bool HasDisplay() {
  return std::ranges::any_of(kDisplayVariables, [](const char* name) { return !qEnvironmentVariableIsEmpty(name); });
}

std::unique_ptr<Shell> OpenDesktopShell(int& argc, char** argv) { return std::make_unique<DesktopShell>(argc, argv); }

}  // namespace rvx
