#include "support/ftp_server.h"

#include <fmt/core.h>
#include <signal.h>

#include <fstream>
#include <functional>
#include <utility>

#include "support/child_process.h"

namespace rvx::test {
namespace {

constexpr std::string_view kConfiguration = R"(listen=YES
listen_address=127.0.0.1
run_as_launching_user=YES
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
one_process_model=YES
anonymous_enable=YES
write_enable=YES
anon_upload_enable=YES
anon_other_write_enable=YES
anon_world_readable_only=NO
delay_failed_login=0
max_per_ip=0
)";

}  // namespace

FtpServer::FtpServer(const std::vector<std::string>& options) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    port_ = FreePort();
    if (TryStart(options)) return;
  }
  throw Exception("vsftpd does not start: " + ReadFile(work_ / "output"));
}

FtpServer::~FtpServer() { Stop(); }

void FtpServer::Stop() {
  for (const pid_t process : std::exchange(frozen_, {})) kill(process, SIGKILL);
  process_.reset();
}

void FtpServer::Freeze() {
  // The sessions lead groups of their own, so each is stopped by itself, its children first.
  const std::function<void(pid_t)> stop = [&](pid_t process) {
    std::ifstream children(fmt::format("/proc/{}/task/{}/children", process, process));
    for (pid_t child = 0; children >> child;) stop(child);
    kill(process, SIGSTOP);
    frozen_.push_back(process);
  };
  stop(process_->pid());
}

void FtpServer::Restart(const std::vector<std::string>& options) {
  Stop();
  if (!WaitUntil([&] { return TryStart(options); })) throw Exception("vsftpd does not start again");
}

bool FtpServer::TryStart(const std::vector<std::string>& options) {
  std::ofstream(work_ / "vsftpd.conf") << fmt::format("{}listen_port={}\nanon_root={}\n{}\n", kConfiguration, port_,
                                                      files_.home().string(), Join(options, "\n"));
  process_ = std::make_unique<ChildProcess>(
      Command{.arguments = {"vsftpd", work_ / "vsftpd.conf"}, .folder = files_.home(), .output = work_ / "output"});
  // Another program may have taken the port first, so an answer on it proves nothing.
  return WaitUntil([&] { return !process_->IsRunning() || process_->ListensOn(port_); }) && process_->IsRunning();
}

FtpServerDetails FtpServer::details() const {
  return {.host = "127.0.0.1", .user = "anonymous", .password = "secret", .port = port_};
}

std::string FtpServer::setting() const {
  const FtpServerDetails login = details();
  return fmt::format("{},{},{},{}", login.host, login.user, login.password, login.port);
}

}  // namespace rvx::test
