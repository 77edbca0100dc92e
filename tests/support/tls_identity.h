#pragma once

#include <openssl/ssl.h>

#include <filesystem>
#include <memory>

#include "support/temp_folder.h"

namespace rvx::test {

/// A server's TLS context with a new self-signed certificate for "localhost".
class TlsIdentity {
 public:
  TlsIdentity();

  SSL_CTX* context() const { return context_.get(); }
  std::filesystem::path certificate() const { return folder_ / "certificate.pem"; }

 private:
  TempFolder folder_;
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context_;
};

}  // namespace rvx::test
