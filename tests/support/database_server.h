#pragma once

#include <sys/types.h>

#include <memory>

#include "support/database.h"
#include "support/temp_folder.h"

namespace rvx::test {

class ChildProcess;

/// A private PostgreSQL or MariaDB server on a free loopback port, running from its construction on. It trades
/// safety against power failures for speed.
class DatabaseServer {
 public:
  explicit DatabaseServer(Engine engine);
  ~DatabaseServer();

  /// Ends its sessions and shuts it down.
  void Stop();
  /// Starts it on the same port and data, after stopping it if it runs, and returns when it accepts logins.
  void Restart();

  Engine engine() const { return engine_; }
  int port() const { return port_; }

 private:
  void Initialise();
  bool TryStart();

  Engine engine_;
  TempFolder folder_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

SqlLogin ServerLoginOf(Engine engine, int port, std::string_view database, std::string_view user,
                       std::string_view password);
/// The login of the administrator of such a server.
SqlLogin AdministratorLogin(Engine engine, int port);

/// Where the fixture tells the tests of one CTest process about its servers, in "name=value" lines.
std::filesystem::path FixtureFile(pid_t runner);

/// The port of the server that the CTest fixture runs. Without the fixture, one is started that ends with this process.
int SharedServerPort(Engine engine);

}  // namespace rvx::test
