#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/desktop.h"

namespace rvx {
namespace {

/// The child inherits neither our blocked nor our ignored signals.
std::optional<pid_t> Spawn(char* const* arguments) {
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int error = posix_spawnp(&child, arguments[0], nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? std::optional(child) : std::nullopt;
}

}  // namespace

bool RunProgram(StringList command) {
  if (command.empty()) return false;
  std::vector<char*> arguments;
  for (std::string& word : command) arguments.push_back(word.data());
  arguments.push_back(nullptr);

  const std::optional<pid_t> child = Spawn(arguments.data());
  if (!child) return false;
  while (waitpid(*child, nullptr, WNOHANG) == 0 && WaitResponsively(std::chrono::milliseconds(20))) continue;
  return true;
}

}  // namespace rvx
