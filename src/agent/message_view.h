#pragma once

#include <functional>
#include <string>

namespace rvx {

/// Where the agent shows its progress: the window, or standard output.
class MessageView {
 public:
  virtual ~MessageView() = default;
  /// Shows the line at once.
  virtual void AddLine(const std::string& text) = 0;
  /// The title of the application, its window and its tray icon.
  virtual void SetCaption(const std::string& title) = 0;
};

/// Receives one line for the message view and the trace.
using MessageSink = std::function<void(const std::string&)>;

}  // namespace rvx
