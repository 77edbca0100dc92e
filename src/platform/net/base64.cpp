#include "platform/net/base64.h"

#include <openssl/evp.h>

#include <new>

#include "platform/error.h"

namespace rvx {
namespace {

/// OpenSSL counts in ints, so long texts go in slices. A multiple of three bytes encodes without padding.
constexpr std::size_t kSlice = 3 << 20;
/// The most that the decoder holds back from one call to the next.
constexpr std::size_t kHeldBack = 80;

const unsigned char* In(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* Out(std::string& text, std::size_t at) { return reinterpret_cast<unsigned char*>(text.data() + at); }

[[noreturn]] void FailDamaged() { throw EConvertError("The Base64 text is damaged."); }

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string text((bytes.size() + 2) / 3 * 4, '\0');
  for (std::size_t at = 0; at < bytes.size(); at += kSlice) {
    const std::string_view slice = bytes.substr(at, kSlice);
    EVP_EncodeBlock(Out(text, at / 3 * 4), In(slice), static_cast<int>(slice.size()));
  }
  return text;
}

std::string DecodeBase64(std::string_view text) {
  Base64Decoder decoder;
  std::string bytes = decoder.Add(text);
  bytes += decoder.Finish();
  return bytes;
}

Base64Decoder::Base64Decoder() : context_(EVP_ENCODE_CTX_new(), &EVP_ENCODE_CTX_free) {
  if (!context_) throw std::bad_alloc();
  EVP_DecodeInit(context_.get());
}

std::string Base64Decoder::Add(std::string_view text) {
  // OpenSSL takes a hyphen for the end of the data and drops the rest without a word.
  if (text.find('-') != std::string_view::npos) FailDamaged();
  std::string bytes(text.size() / 4 * 3 + kHeldBack, '\0');
  std::size_t size = 0;
  for (std::size_t at = 0; at < text.size(); at += kSlice) {
    const std::string_view slice = text.substr(at, kSlice);
    int count = 0;
    if (EVP_DecodeUpdate(context_.get(), Out(bytes, size), &count, In(slice), static_cast<int>(slice.size())) < 0) {
      FailDamaged();
    }
    size += count;
  }
  bytes.resize(size);
  return bytes;
}

std::string Base64Decoder::Finish() {
  std::string bytes(kHeldBack, '\0');
  int count = 0;
  if (EVP_DecodeFinal(context_.get(), Out(bytes, 0), &count) < 0) FailDamaged();
  bytes.resize(count);
  return bytes;
}

}  // namespace rvx
