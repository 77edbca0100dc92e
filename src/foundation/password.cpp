#include "foundation/password.h"

#include <fmt/core.h>

#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace rvx {
namespace {

constexpr char32_t kShift = 10;
constexpr std::pair<const char*, const char*> kPunctuationLetters[] = {{"<", "x"}, {">", "y"}, {";", "z"}};

// Each scrambled password carries its key, so a reader does not depend on these.
constexpr std::string_view kKeySeed = "17042019113052";
constexpr int kFirstAddend = 13;
constexpr int kSecondAddend = 29;
constexpr std::size_t kCountWidth = 4;

/// The key digits, followed by their number.
std::string BuildPwdKey() {
  const int first = StrToInt(kKeySeed.substr(0, 2));
  const int second = StrToInt(kKeySeed.substr(2, 2));
  const int third = StrToInt(kKeySeed.substr(4, 4));
  const std::string digits =
      fmt::format("{}{}{}{}", first + kFirstAddend, first + second + kSecondAddend, first * third, kKeySeed.substr(8));
  return fmt::format("{}{:0{}}", digits, digits.size(), kCountWidth);
}

std::u16string Utf16Units(char32_t c) {
  if (c < 0x10000) return {static_cast<char16_t>(c)};
  return {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

std::string MixPwdWithKey(std::string_view key_digits, std::string_view password) {
  // A sum of five digits would make the form ambiguous, and read back as other characters.
  constexpr int kLargestSum = 9999;
  std::string mixed;
  std::size_t count = 0;
  for (std::size_t position = 1; const char32_t c : DecodeUtf8(password)) {
    for (const char16_t unit : Utf16Units(c)) {
      const int sum = (unit + (count < key_digits.size() ? key_digits[count] : '0')) % 0x10000;
      if (sum > kLargestSum) {
        throw Exception(
            fmt::format("The password cannot be kept in a password file: its character {} has a code "
                        "too large for the four digits of the scrambled form",
                        position));
      }
      mixed += fmt::format("{:04}", sum);
      ++count;
    }
    ++position;
  }
  return fmt::format("{:04}", count) + mixed;
}

}  // namespace

std::string EncryptString(TDateTime value) {
  std::u32string characters = DecodeUtf8(DateTimeToStr(value));
  for (char32_t& c : characters) c = c < 0x100 ? (c + kShift) % 0x100 : c + kShift;
  std::string text = EncodeUtf8(characters);
  for (const auto& [punctuation, letter] : kPunctuationLetters) text = ReplaceAll(text, punctuation, letter);
  return text;
}

std::string EncryptPwd(std::string_view password) {
  const std::string key = BuildPwdKey();
  return MixPwdWithKey(key.substr(0, key.size() - kCountWidth), password) + key;
}

}  // namespace rvx
