#pragma once

#include <functional>
#include <string>

#include "agent/message_view.h"
#include "agent/program/main_loop.h"

namespace rvx {

/// What the program runs in: a window on a desktop, or nothing but its standard streams.
class Shell : public MainLoop, public MessageView {
 public:
  /// Makes the program visible: as its window, or as an icon in the tray.
  virtual void Show(bool in_tray) = 0;
  /// The message boxes; null when there is nobody to show them to.
  virtual Dialogs* message_boxes() = 0;

  /// The click of the hidden start button. Answers the button's new caption.
  std::function<std::string()> on_start_click;
};

/// The shell without a display. Each line of the message view goes to standard output.
class WindowlessShell : public Shell {
 public:
  void AddLine(const std::string& text) override;
  void SetCaption(const std::string&) override {}
  void Show(bool) override {}
  Dialogs* message_boxes() override { return nullptr; }
};

}  // namespace rvx
