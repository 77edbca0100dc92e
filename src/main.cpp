#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include "agent/program/program.h"
#include "ui/desktop_shell.h"

int main(int, char** argv) try {
  // A peer that hangs up, or a reader of our output that goes away, is an error to handle and no reason to die.
  std::signal(SIGPIPE, SIG_IGN);

  // The program takes no arguments, so Qt is shown none.
  int argc = 1;
  const std::unique_ptr<rvx::Shell> shell =
      rvx::HasDisplay() ? rvx::OpenDesktopShell(argc, argv) : std::make_unique<rvx::WindowlessShell>();
  return rvx::RunProgram(*shell);
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
