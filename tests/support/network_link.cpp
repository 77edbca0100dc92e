#include "support/network_link.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sched.h>
#include <unistd.h>

#include <vector>

#include "platform/error.h"
#include "platform/strings.h"
#include "support/child_process.h"

namespace rvx::test {
namespace {

void Ip(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"ip"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (ChildProcess({.arguments = command}).Wait() != 0) throw Exception("ip " + Join(arguments, " ") + " failed");
}

/// The n-th address of this process's /30 in 10.0.0.0/8. Tests run in processes of their own, so the pid keeps
/// parallel ones apart.
std::string Address(int n) {
  const unsigned value = (10u << 24) | ((static_cast<unsigned>(getpid()) % (1u << 22)) << 2) | n;
  return fmt::format("{}.{}.{}.{}", value >> 24, (value >> 16) & 255, (value >> 8) & 255, value & 255);
}

int OpenNamespace(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw Exception("Cannot open the network namespace " + path);
  return descriptor;
}

void Enter(int descriptor) {
  if (setns(descriptor, CLONE_NEWNET) != 0) throw Exception("Cannot enter a network namespace");
}

}  // namespace

NetworkLink::NetworkLink()
    : namespace_(fmt::format("rvx{}", getpid())), near_(fmt::format("rvx{}n", getpid())), near_address_(Address(1)) {
  const std::string far = fmt::format("rvx{}f", getpid());
  Ip({"netns", "add", namespace_});
  Ip({"link", "add", near_, "type", "veth", "peer", "name", far, "netns", namespace_});
  Ip({"address", "add", near_address_ + "/30", "dev", near_});
  Ip({"link", "set", near_, "up"});
  Ip({"-n", namespace_, "address", "add", Address(2) + "/30", "dev", far});
  Ip({"-n", namespace_, "link", "set", far, "up"});
}

NetworkLink::~NetworkLink() {
  // The pair goes with the namespace.
  ChildProcess({.arguments = {"ip", "netns", "delete", namespace_}}).Wait();
}

void NetworkLink::Cut() { Ip({"link", "set", near_, "down"}); }

NetworkLink::Far::Far(const NetworkLink& link) : home_(OpenNamespace("/proc/thread-self/ns/net")) {
  const int far = OpenNamespace("/run/netns/" + link.namespace_);
  Enter(far);
  close(far);
}

NetworkLink::Far::~Far() {
  setns(home_, CLONE_NEWNET);
  close(home_);
}

}  // namespace rvx::test
