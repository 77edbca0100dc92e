#include "platform/net/url.h"

#include "platform/strings.h"

namespace rvx {

std::string UrlEncode(std::string_view text, std::string_view keep) {
  std::string encoded;
  for (const char& c : text) {
    const std::string_view character(&c, 1);
    if (IsLetter(c) || IsDigit(c) || Contains("-._~", character) || Contains(keep, character)) {
      encoded += c;
    } else {
      encoded += '%' + ToHex(character);
    }
  }
  return encoded;
}

}  // namespace rvx
