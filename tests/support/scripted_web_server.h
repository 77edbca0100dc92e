#pragma once

#include <string>

#include "support/misbehaviour.h"
#include "support/web_server.h"

namespace rvx::test {

/// The web service of a WebServer behind a front that misbehaves on cue. Each request has a connection of its own.
class ScriptedWebServer {
 public:
  ScriptedWebServer();

  /// From the next request on.
  void Misbehave(const Misbehaviour& how) { port_.Misbehave(how); }
  void Behave() { Misbehave({}); }

  /// The service behind, which sees only the calls that the front passes on.
  WebServer& service() { return service_; }
  const StoreFolder& files() const { return service_.files(); }
  /// The value of the setting `httpurl`.
  std::string url() const;
  /// How often a call has come to the front, such as "DelFile".
  int Count(const std::string& call) const { return port_.Count(call); }

 private:
  class Session;

  WebServer service_;
  /// Last, so that its sessions end before the service.
  ScriptedPort port_;
};

}  // namespace rvx::test
