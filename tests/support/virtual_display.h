#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace rvx::test {

/// An X server of 800 by 600 with a window manager, and a user's hands.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();

  /// "DISPLAY=:n", for a program's environment.
  const std::string& variable() const { return variable_; }

  /// Starts a tray. An icon in it is a window whose title is its program's file name.
  void StartTray();

  /// Runs xdotool and answers its trimmed output.
  std::string Do(std::vector<std::string> arguments) const;
  /// The ids of the windows on the screen that have this title.
  std::vector<std::string> VisibleWindows(const std::string& title) const;
  /// Runs a program on this display and answers its trimmed output.
  std::string Run(const std::vector<std::string>& arguments) const;

 private:
  Command CommandFor(const std::vector<std::string>& arguments) const;

  TempFolder home_;
  ChildProcess server_;
  std::string variable_;
  std::optional<ChildProcess> window_manager_;
  std::optional<ChildProcess> tray_;
};

}  // namespace rvx::test
