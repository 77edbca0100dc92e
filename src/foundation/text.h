#pragma once

// Text and list helpers. Fields and positions count from 1, and lengths count characters.

#include <string>
#include <string_view>

#include "platform/strings.h"

namespace rvx {

/// One field of a list, neither trimmed nor unquoted. Empty outside the list and for an empty separator.
std::string GetNthString(std::string_view list, int position, char separator = ',');
std::string GetNthString(std::string_view list, int position, std::string_view separator);
/// The fields of a comma list, up to the first empty one.
StringList LeadingFields(std::string_view list);
/// Every piece but an empty last one. A delimiter that is not one character never matches.
StringList SplitString(std::string_view text, std::string_view delimiter);

/// Neither cuts a longer text.
std::string Pad(std::string_view text, int length, char fill);
std::string LeftPad(std::string_view text, int length, char fill);
std::string RepeatString(std::string_view text, int count);
inline std::string AddString(std::string_view text, int count) { return RepeatString(text, count); }

/// Never searches a replacement.
inline std::string FindAndReplace(std::string_view text, std::string_view what, std::string_view with) {
  return ReplaceAll(text, what, with);
}
/// Searches again from the start after each replacement. Where that would never end, it is FindAndReplace.
std::string ReplaceStr(std::string_view text, std::string_view what, std::string_view with);

std::string RemoveSpecificChar(char unwanted, std::string_view text);
inline std::string RemoveAmpherSand(std::string_view text) { return RemoveSpecificChar('&', text); }
inline std::string RemoveSlash(std::string_view text) { return RemoveSpecificChar('/', text); }
inline std::string RemoveSpace(std::string_view text) { return RemoveSpecificChar(' ', text); }
/// Trims, and reduces each run of spaces to one.
std::string RemoveExtraSpaces(std::string_view text);
inline std::string TrimToSingleSpace(std::string_view text) { return RemoveExtraSpaces(text); }
/// Keeps only ASCII letters, digits, "_" and control characters.
std::string ReplaceSpecialChars(std::string_view text);
/// Escapes "&" and both quotation marks, but not "<" or ">".
std::string FormatXmlString(std::string_view text);
/// Removes each "{dynamicfilter...}", in any case. One that is never closed stays.
std::string RemoveDynamicFilterCBraces(std::string_view text);

int GetSeperatorCount(std::string_view text, char separator);
inline int CountNumberOfComma(std::string_view text) { return GetSeperatorCount(text, ','); }
/// Counts occurrences that do not overlap.
int SubStringOccurences(std::string_view part, std::string_view text, bool case_sensitive);
/// 0 when there is none, or when `separator` is not one character.
int PosOfLastSeperator(std::string_view text, std::string_view separator);

/// The braced values, joined by commas.
std::string getValueBetweenCurlyBraces(std::string_view text);
/// The trimmed left ("l") or right ("r") side of "name=value".
std::string GetValueFromStringList(std::string_view item, std::string_view side);
/// The value of `name` in a list "a=1,b=2", or the first value when the name does not occur.
std::string GetFontProps(std::string_view list, std::string_view name);

inline std::string Bool2Str(bool value) { return value ? "t" : "f"; }
inline bool Str2Bool(std::string_view text) { return SameText(text, "t"); }

}  // namespace rvx
