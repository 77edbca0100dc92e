#include "support/virtual_display.h"

#include <csignal>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace rvx::test {
namespace {

void Await(const std::string& program, const std::function<bool()>& is_ready) {
  if (!WaitUntil(is_ready)) throw Exception(program + " does not start");
}

}  // namespace

VirtualDisplay::VirtualDisplay()
    : server_({.arguments = {"Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-noreset", "-nolisten", "tcp"},
               .output = home_ / "display",
               .errors = "/dev/null"}) {
  Await("Xvfb", [&] { return FileExists(home_ / "display") && ReadFile(home_ / "display").ends_with('\n'); });
  variable_ = "DISPLAY=:" + Trim(ReadFile(home_ / "display"));
  const fs::path ready = home_ / "ready";
  window_manager_.emplace(CommandFor({"openbox", "--sm-disable", "--startup", "touch " + ready.string()}));
  Await("openbox", [&] { return FileExists(ready); });
}

VirtualDisplay::~VirtualDisplay() {
  tray_.reset();
  window_manager_.reset();
  // Asked politely, it removes its socket.
  server_.Signal(SIGTERM);
  server_.Wait();
}

void VirtualDisplay::StartTray() {
  tray_.emplace(CommandFor({"trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "100"}));
  Await("trayer", [&] { return !VisibleWindows("panel").empty(); });
}

std::string VirtualDisplay::Do(StringList arguments) const {
  arguments.insert(arguments.begin(), "xdotool");
  return Run(arguments);
}

StringList VirtualDisplay::VisibleWindows(const std::string& title) const {
  // A search by name ignores case, and misses the title of a tray icon.
  StringList windows = SplitLines(Do({"search", "--onlyvisible", "--class", "."}));
  std::erase_if(windows, [&](const std::string& id) { return Do({"getwindowname", id}) != title; });
  return windows;
}

std::string VirtualDisplay::Run(const StringList& arguments) const {
  Command command = CommandFor(arguments);
  command.output = home_ / "output";
  WriteFile(command.output, "");
  ChildProcess(command).Wait();
  return Trim(ReadFile(command.output));
}

Command VirtualDisplay::CommandFor(const StringList& arguments) const {
  return {.arguments = arguments,
          .environment = {variable_, "HOME=" + home_.path().string(), "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                          "WAYLAND_DISPLAY", "NO_AT_BRIDGE=1"},
          .errors = "/dev/null"};
}

}  // namespace rvx::test
