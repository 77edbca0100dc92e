#include "support/child_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/core.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/error.h"
#include "platform/strings.h"

namespace rvx::test {
namespace {

sockaddr_in Loopback(int port) {
  return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
}

std::string FindProgram(const std::string& name) {
  if (Contains(name, "/")) return name;
  const char* path = std::getenv("PATH");
  for (const std::string& folder : Split(std::string(path != nullptr ? path : "/usr/bin") + ":/usr/sbin", ":")) {
    if (access((folder + '/' + name).c_str(), X_OK) == 0) return folder + '/' + name;
  }
  throw Exception("The program " + name + " is not installed");
}

StringList EnvironmentWith(const StringList& changes) {
  StringList variables;
  for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
  for (const std::string& change : changes) {
    const std::string prefix = change.substr(0, change.find('=')) + '=';
    std::erase_if(variables, [&](const std::string& variable) { return variable.starts_with(prefix); });
    if (Contains(change, "=")) variables.push_back(change);
  }
  return variables;
}

std::vector<char*> Pointers(StringList& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

/// The inodes of the sockets that listen on the port, as the kernel's tables of TCP sockets give them.
std::set<std::string> ListeningSockets(int port) {
  constexpr std::string_view kListening = "0A";
  const std::string local_port = fmt::format(":{:04X}", port);
  std::set<std::string> inodes;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream rows(table);
    std::string row;
    std::getline(rows, row);
    while (std::getline(rows, row)) {
      std::istringstream fields(row);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      if (state == kListening && local.ends_with(local_port)) inodes.insert(inode);
    }
  }
  return inodes;
}

void Redirect(int descriptor, const char* file, int flags) { dup2(open(file, flags, 0666), descriptor); }

/// Runs between fork and exec, where a program with threads must not allocate.
void PrepareChild(const Command& command) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  constexpr int kAppend = O_WRONLY | O_CREAT | O_APPEND;
  const char* output = command.output.empty() ? "/dev/null" : command.output.c_str();
  Redirect(STDIN_FILENO, "/dev/null", O_RDONLY);
  Redirect(STDOUT_FILENO, output, kAppend);
  Redirect(STDERR_FILENO, command.errors.empty() ? output : command.errors.c_str(), kAppend);
  closefrom(STDERR_FILENO + 1);
  if (!command.folder.empty() && chdir(command.folder.c_str()) != 0) _exit(126);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  const bool found = bind(probe, generic, size) == 0 && getsockname(probe, generic, &size) == 0;
  close(probe);
  if (!found) throw Exception("No port is free");
  return ntohs(address.sin_port);
}

bool IsListening(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(port);
  const bool connected = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return connected;
}

ChildProcess::ChildProcess(const Command& command) {
  const std::string program = FindProgram(command.arguments.at(0));
  StringList arguments = command.arguments;
  StringList environment = EnvironmentWith(command.environment);
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(environment);

  pid_ = fork();
  if (pid_ < 0) throw EOSError("Cannot start " + program, errno);
  if (pid_ == 0) {
    PrepareChild(command);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid_, pid_);
}

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Reap(int options) {
  int status = 0;
  if (!exit_code_ && waitpid(pid_, &status, options) == pid_) {
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    kill(-pid_, SIGKILL);
  }
  return exit_code_.has_value();
}

bool ChildProcess::IsRunning() { return !Reap(WNOHANG); }

bool ChildProcess::ListensOn(int port) {
  if (!IsRunning()) return false;
  const std::set<std::string> sockets = ListeningSockets(port);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fmt::format("/proc/{}/fd", pid_), error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.starts_with("socket:[") && sockets.contains(target.substr(8, target.size() - 9))) return true;
  }
  return false;
}

void ChildProcess::Signal(int signal) {
  if (IsRunning()) kill(pid_, signal);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  WaitUntil([&] { return !IsRunning(); }, timeout);
  return exit_code_;
}

void ChildProcess::Kill() {
  if (IsRunning()) kill(-pid_, SIGKILL);
  Reap(0);
}

}  // namespace rvx::test
