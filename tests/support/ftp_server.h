#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/ftp_client.h"
#include "support/store_folder.h"
#include "support/temp_folder.h"

namespace rvx::test {

class ChildProcess;

/// A real vsftpd on a free loopback port, running from its construction on. Its path separator is "/".
class FtpServer {
 public:
  /// `options` are further lines of vsftpd.conf, such as "cmds_denied=DELE" or "deny_file=*bad*".
  explicit FtpServer(const std::vector<std::string>& options = {});
  ~FtpServer();

  /// Ends the server and its sessions.
  void Stop();
  /// Starts it anew, on the same port and files.
  void Restart(const std::vector<std::string>& options = {});
  /// Stops the server and its sessions where they stand, as a program that hangs: nothing is closed, and the kernel
  /// still takes what their buffers hold.
  void Freeze();

  const StoreFolder& files() const { return files_; }
  int port() const { return port_; }
  FtpServerDetails details() const;
  /// The value of the setting `ftp`.
  std::string setting() const;

 private:
  bool TryStart(const std::vector<std::string>& options);

  StoreFolder files_;
  TempFolder work_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
  std::vector<pid_t> frozen_;
};

}  // namespace rvx::test
