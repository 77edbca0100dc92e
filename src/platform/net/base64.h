#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_Encode_Ctx_st;

namespace rvx {

/// The standard alphabet, padded, in one line.
std::string EncodeBase64(std::string_view bytes);
/// Skips line breaks and blanks. Throws EConvertError for a text that is damaged or cut within a group.
std::string DecodeBase64(std::string_view text);

/// DecodeBase64 for a text that comes in pieces of any length.
class Base64Decoder {
 public:
  Base64Decoder();
  /// The bytes that are complete so far and have not been answered yet.
  std::string Add(std::string_view text);
  /// The remaining bytes.
  std::string Finish();

 private:
  std::unique_ptr<evp_Encode_Ctx_st, void (*)(evp_Encode_Ctx_st*)> context_;
};

}  // namespace rvx
