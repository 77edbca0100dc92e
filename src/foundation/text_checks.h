#pragma once

// Checks of names and addresses, and the words that the platform reserves.

#include <string>
#include <string_view>

namespace rvx {

/// Only ASCII letters, digits and "_", once the text is trimmed. True for an empty text.
bool IsAlphaNumeric(std::string_view text);
/// Only characters of `allowed`, once the text is trimmed and in lower case. True for an empty text.
bool IsAlphaNumeric(std::string_view text, std::string_view allowed);
/// Alphanumeric, with at least one digit and one other character.
bool AlphaNumericCheck(std::string_view text);
bool IsValidEmailid(std::string_view address);

/// What is wrong with the name; empty when nothing is, and for an empty name.
std::string isValidName(std::string_view name);
std::string isValidName(std::string_view name, int allowed_length);

/// Matches without case: "*" any text, "?" one character, "[a-cx]" one of a set and "[!a-cx]" one outside it.
/// Throws EConvertError for a set that is not closed.
bool CheckMatch(std::string_view mask, std::string_view value);

// These three ignore case.
/// A word of SQL or of the expression language.
bool IsKeyword(std::string_view name);
bool IsSysVar(std::string_view name);
bool IsDefaultFldName(std::string_view name);

/// The name of a workflow status; empty for an unknown code.
std::string GetWFString(int code);
/// The code of a workflow status in any case; -2 for an unknown name.
int GetWFInt(std::string_view name);

}  // namespace rvx
