#include <locale.h>
#include <wctype.h>

#include "platform/strings.h"

#include <locale.h>
#include <wctype.h>

namespace rvx {
namespace {

struct Character {
  char32_t code;
  std::size_t size;
};

/// The character that starts a text which is not empty. Overlong forms and surrogates are stray bytes.
Character FirstCharacter(std::string_view text) {
  constexpr char32_t kSmallestCode[] = {0, 0, 0x80, 0x800, 0x10000};
  const auto lead = static_cast<unsigned char>(text.front());
  const Character single{lead, 1};
  if (lead < 0xC2 || lead > 0xF4) return single;
  const std::size_t size = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() < size) return single;

  char32_t code = lead & (0x7F >> size);
  for (const unsigned char byte : text.substr(1, size - 1)) {
    if ((byte & 0xC0) != 0x80) return single;
    code = code << 6 | (byte & 0x3F);
  }
  const bool valid = code >= kSmallestCode[size] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  return valid ? Character{code, size} : single;
}

std::string_view SkipChars(std::string_view text, long long count) {
  for (; count > 0 && !text.empty(); --count) text.remove_prefix(CharSize(text));
  return text;
}

}  // namespace

std::size_t CharSize(std::string_view text) { return text.empty() ? 0 : FirstCharacter(text).size; }

std::size_t CharCount(std::string_view text) {
  std::size_t count = 0;
  for (; !text.empty(); ++count) text.remove_prefix(CharSize(text));
  return count;
}

std::string CopyChars(std::string_view text, long long position, long long count) {
  if (position > 1) text = SkipChars(text, position - 1);
  return std::string(text.substr(0, text.size() - SkipChars(text, count).size()));
}

std::size_t CharPos(std::string_view text, std::string_view part) {
  const auto at = text.find(part);
  return part.empty() || at == std::string_view::npos ? 0 : CharCount(text.substr(0, at)) + 1;
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const Character character = FirstCharacter(text);
    if (character.size == 1 && character.code >= 0x80) return false;
    text.remove_prefix(character.size);
  }
  return true;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string characters;
  while (!text.empty()) {
    const Character character = FirstCharacter(text);
    characters += character.code;
    text.remove_prefix(character.size);
  }
  return characters;
}

std::string EncodeUtf8(std::u32string_view characters) {
  constexpr unsigned kLeadBits[] = {0, 0xC0, 0xE0, 0xF0};
  std::string text;
  for (const char32_t code : characters) {
    int following = code < 0x80 ? 0 : code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    text += static_cast<char>(kLeadBits[following] | code >> 6 * following);
    while (following-- > 0) text += static_cast<char>(0x80 | (code >> 6 * following & 0x3F));
  }
  return text;
}

std::string FoldCase(std::string_view text) {
  // Not the process's locale, which may know nothing beyond ASCII.
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (unicode == nullptr) return LowerCase(text);
  std::string folded;
  while (!text.empty()) {
    const Character character = FirstCharacter(text);
    if (character.code < 0x80 || character.size > 1) {
      // Through the capital, so that the forms of one letter ("ς" and "σ") fold alike.
      const wint_t lower = towlower_l(towupper_l(static_cast<wint_t>(character.code), unicode), unicode);
      folded += EncodeUtf8(std::u32string(1, static_cast<char32_t>(lower)));
    } else {
      folded += text.front();
    }
    text.remove_prefix(character.size);
  }
  return folded;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

}  // namespace rvx
