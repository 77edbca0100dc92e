#include "agent/program/shell.h"

#include <cstdio>

namespace rvx {

void WindowlessShell::AddLine(const std::string& text) {
  std::puts(text.c_str());
  std::fflush(stdout);
}

}  // namespace rvx
