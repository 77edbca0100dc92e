#pragma once

// Text primitives. Text is UTF-8; a byte that belongs to no valid sequence counts as one character.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvx {

using StringList = std::vector<std::string>;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
/// The space and every control character below it: what trimming removes.
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
constexpr char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// The trimmed part of `text`, which must outlive the result.
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);
bool IsBlank(std::string_view text);
/// True for one or more digits and nothing else.
bool IsDigits(std::string_view text);
/// True for ASCII letters, digits and underscores with no digit first.
bool IsIdentifier(std::string_view text);

/// Case changes touch the ASCII letters only, so byte positions stay valid.
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
/// The text with the case of every letter folded, of any script, one character at a time, which is how databases
/// compare names without case: "JÜRGEN" and "jürgen" fold alike, and so do "σ" and "ς", but "SS" and "ß" do not.
/// A stray byte stays as it is. On a system without the C.UTF-8 locale only ASCII letters are folded.
std::string FoldCase(std::string_view text);

bool Contains(std::string_view text, std::string_view part);

// The ...Text comparisons ignore the case of ASCII letters.
bool SameText(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view text, std::string_view prefix);
bool EndsWithText(std::string_view text, std::string_view suffix);
bool ContainsText(std::string_view text, std::string_view part);
/// The byte offset of `part` at or after `from`, or npos.
std::size_t FindText(std::string_view text, std::string_view part, std::size_t from = 0);

/// Replaces from left to right and never searches a replacement. An empty `what` changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with);
/// In single quotes, with inner quotes doubled. SQL literals need the dialect's quoting instead.
std::string QuotedStr(std::string_view text);

/// Every piece, empty ones included: n separators give n + 1 pieces.
StringList Split(std::string_view text, std::string_view separator);
/// Lines end with CR LF, LF or CR. A final line break starts no further line.
StringList SplitLines(std::string_view text);
std::string Join(const StringList& items, std::string_view separator);
/// The value of the first "name=value" line with that name, in any case.
std::optional<std::string> ValueOfName(const StringList& lines, std::string_view name);

/// `*` is any text and `?` any one character. Case is ignored, and "*.*" matches every name.
bool MatchesMask(std::string_view name, std::string_view mask);

/// Two upper-case hexadecimal digits a byte.
std::string ToHex(std::string_view bytes);

// Lengths and positions that a user can see count characters, from 1.
std::size_t CharCount(std::string_view text);
/// Up to `count` characters from `position`. A position below 1 counts as 1.
std::string CopyChars(std::string_view text, long long position, long long count);
/// The position of the first `part`; 0 when there is none or `part` is empty.
std::size_t CharPos(std::string_view text, std::string_view part);
/// The bytes of the character that starts `text`; 0 for an empty text.
std::size_t CharSize(std::string_view text);

bool IsValidUtf8(std::string_view text);
/// A stray byte is read as the Latin-1 character of that code.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view characters);
std::string_view WithoutByteOrderMark(std::string_view text);

}  // namespace rvx
