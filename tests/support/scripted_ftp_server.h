#pragma once

#include <map>
#include <string>
#include <thread>

#include "platform/net/ftp_client.h"
#include "support/misbehaviour.h"
#include "support/store_folder.h"

namespace rvx::test {

using Answers = std::map<std::string, std::string>;

/// Misbehaves in ways that vsftpd cannot: answers one client from a table by command. An empty answer is silence, and
/// it hangs up on a command that the table lacks.
class ScriptedServer {
 public:
  explicit ScriptedServer(Answers answers);

  FtpServerDetails details;

 private:
  void Serve(const Answers& answers) const;

  int socket_;
  std::jthread thread_;
};

/// An FTP server over a folder of files that misbehaves on cue, for any number of clients at a time, in passive and in
/// active mode. It takes any login. Paths start with "quarne" and use "/"; a listing holds bare names.
class ScriptedFtpServer {
 public:
  ScriptedFtpServer();

  /// From the next command on.
  void Misbehave(const Misbehaviour& how) { port_.Misbehave(how); }
  void Behave() { Misbehave({}); }

  const StoreFolder& files() const { return files_; }
  FtpServerDetails details(bool passive = true) const;
  /// The value of the setting `ftp`.
  std::string setting() const;
  /// How often a command has come, such as "DELE".
  int Count(const std::string& command) const { return port_.Count(command); }

 private:
  class Session;

  StoreFolder files_;
  /// Last, so that its sessions end before the files go.
  ScriptedPort port_;
};

}  // namespace rvx::test
