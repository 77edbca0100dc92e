#pragma once

#include <string>

namespace rvx::test {

/// A veth pair between this network namespace and one of its own, made for a test and removed with it. The near end
/// stays here and the far end lies in the other namespace, each with an address of a /30 of its own for this process.
/// Needs root, as the tests run.
class NetworkLink {
 public:
  NetworkLink();
  NetworkLink(const NetworkLink&) = delete;
  NetworkLink& operator=(const NetworkLink&) = delete;
  ~NetworkLink();

  /// Where a server here listens, for a client over there.
  const std::string& near_address() const { return near_address_; }

  /// Takes the near end down. What goes either way is dropped without a word, as on a link that died: no reset, no
  /// error that reaches the far end.
  void Cut();

  /// While it lives, the sockets that the calling thread makes are made in the far namespace.
  class Far {
   public:
    explicit Far(const NetworkLink& link);
    Far(const Far&) = delete;
    Far& operator=(const Far&) = delete;
    ~Far();

   private:
    int home_;
  };

 private:
  std::string namespace_;
  std::string near_;
  std::string near_address_;
};

}  // namespace rvx::test
