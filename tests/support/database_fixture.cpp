// "database_fixture start" and "database_fixture stop", which CTest runs around the tests that need databases.
// The servers belong to a keeper process, which ends them when it is told to or when CTest is gone.

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "platform/files.h"
#include "platform/numbers.h"
#include "support/child_process.h"
#include "support/database_server.h"

namespace rvx::test {
namespace {

volatile std::sig_atomic_t stop_requested = 0;

/// CTest waits until nobody holds the output of a test open.
void DetachOutput() {
  const int nothing = open("/dev/null", O_RDWR);
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(nothing, descriptor);
  close(nothing);
}

void KeepServers(pid_t runner) {
  setsid();
  closefrom(STDERR_FILENO + 1);
  std::signal(SIGTERM, [](int) { stop_requested = 1; });
  {
    const DatabaseServer postgres(Engine::Postgres);
    const DatabaseServer mariadb(Engine::MariaDb);
    DetachOutput();
    WriteFileAtomically(FixtureFile(runner),
                        fmt::format("keeper={}\npostgres={}\nmariadb={}\n", getpid(), postgres.port(), mariadb.port()));
    while (stop_requested == 0 && kill(runner, 0) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  DeleteFile(FixtureFile(runner));
}

bool Start(pid_t runner) {
  const fs::path file = FixtureFile(runner);
  DeleteFile(file);
  const pid_t keeper = fork();
  if (keeper == 0) {
    KeepServers(runner);
    return true;
  }
  WaitUntil([&] { return FileExists(file) || waitpid(keeper, nullptr, WNOHANG) != 0; }, 5 * kPatience);
  return FileExists(file);
}

bool Stop(pid_t runner) {
  const fs::path file = FixtureFile(runner);
  if (!FileExists(file)) return true;
  kill(StrToInt(ValueOfName(SplitLines(ReadFile(file)), "keeper").value()), SIGTERM);
  return WaitUntil([&] { return !FileExists(file); }, 2 * kPatience);
}

}  // namespace
}  // namespace rvx::test

int main(int argc, char** argv) try {
  const bool start = argc == 2 && std::string_view(argv[1]) == "start";
  return (start ? rvx::test::Start(getppid()) : rvx::test::Stop(getppid())) ? 0 : 1;
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
