#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace rvx::test {

/// The real program `rvx`, started in a site's folder. Unless `environment` says otherwise it has no display, and only
/// another copy in the same folder counts as a second instance. Its first cycle comes after five seconds.
class AgentProcess {
 public:
  explicit AgentProcess(const std::filesystem::path& site, const std::vector<std::string>& environment = {});

  ChildProcess& process() { return process_; }
  /// What it has written so far.
  std::string Output() const;
  std::string Errors() const;
  /// Waits until the output holds `text` that many times. False when the program ends or time runs out first.
  bool WaitForOutput(std::string_view text, std::size_t times = 1);

 private:
  TempFolder streams_;
  ChildProcess process_;
};

}  // namespace rvx::test
