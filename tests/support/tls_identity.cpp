#include "support/tls_identity.h"

#include <openssl/pem.h>

#include "platform/error.h"

namespace rvx::test {

TlsIdentity::TlsIdentity() : context_(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free) {
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  const std::unique_ptr<X509, decltype(&X509_free)> x509(X509_new(), &X509_free);
  X509_NAME* name = X509_get_subject_name(x509.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(x509.get(), name);
  X509_gmtime_adj(X509_getm_notBefore(x509.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x509.get()), 24 * 3600);
  X509_set_pubkey(x509.get(), key.get());

  const std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(certificate().c_str(), "w"), &BIO_free);
  if (X509_sign(x509.get(), key.get(), EVP_sha256()) == 0 || PEM_write_bio_X509(file.get(), x509.get()) != 1 ||
      SSL_CTX_use_certificate(context(), x509.get()) != 1 || SSL_CTX_use_PrivateKey(context(), key.get()) != 1) {
    throw Exception("Cannot make a certificate");
  }
}

}  // namespace rvx::test
