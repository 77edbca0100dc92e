#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rvx::test {

/// Long enough for a heavily loaded machine.
inline constexpr std::chrono::seconds kPatience{60};

/// Polls until `condition` holds. False when it did not in time.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kPatience);

/// A loopback port that is free now. Someone else may still take it first, so a server that fails to bind tries anew.
int FreePort();
bool IsListening(int port);

struct Command {
  /// The program, found through PATH and the system's sbin folders, and its arguments.
  std::vector<std::string> arguments;
  /// Empty for the current one.
  std::filesystem::path folder;
  /// "NAME=value" sets a variable, "NAME" removes it.
  std::vector<std::string> environment;
  /// Files that are appended to. Without `output` it is discarded; without `errors` they join the output.
  std::filesystem::path output;
  std::filesystem::path errors;
};

/// A program in a process group of its own. The group is killed with its owner, and the program also when the thread
/// that started it dies.
class ChildProcess {
 public:
  explicit ChildProcess(const Command& command);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  bool IsRunning();
  /// True when the program itself listens on the loopback port, and not merely someone else.
  bool ListensOn(int port);
  void Signal(int signal);
  /// The exit code, or 128 plus the signal that ended it. Nothing when it still runs after `timeout`.
  std::optional<int> Wait(std::chrono::milliseconds timeout = kPatience);
  /// Kills the group and waits for the program.
  void Kill();

 private:
  bool Reap(int options);

  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

}  // namespace rvx::test
