#include "support/agent_process.h"

#include "platform/files.h"
#include "platform/strings.h"

namespace rvx::test {
namespace {

Command AgentCommand(const fs::path& site, const StringList& environment, const fs::path& streams) {
  Command command{.arguments = {RVX_PROGRAM},
                  .folder = site,
                  .environment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR=" + site.string()},
                  .output = streams / "output",
                  .errors = streams / "errors"};
  // A session bus would lead the tray icon to the developer's own desktop.
  command.environment.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
  command.environment.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" RVX_SOURCE_DIR
                                "/tests/support/leaks.txt");
  command.environment.insert(command.environment.end(), environment.begin(), environment.end());
  return command;
}

std::string ReadIfThere(const fs::path& file) { return FileExists(file) ? ReadFile(file) : ""; }

}  // namespace

AgentProcess::AgentProcess(const fs::path& site, const StringList& environment)
    : process_(AgentCommand(site, environment, streams_.path())) {}

std::string AgentProcess::Output() const { return ReadIfThere(streams_ / "output"); }

std::string AgentProcess::Errors() const { return ReadIfThere(streams_ / "errors"); }

bool AgentProcess::WaitForOutput(std::string_view text, std::size_t times) {
  const auto is_there = [&] { return Split(Output(), text).size() > times; };
  WaitUntil([&] { return is_there() || !process_.IsRunning(); });
  return is_there();
}

}  // namespace rvx::test
