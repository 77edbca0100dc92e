#pragma once

// The names by which form definitions refer to keys, options and pictures.

#include <string>
#include <string_view>

namespace rvx {

/// The stored code of "f2" to "f10" or "f12"; 0 for any other key.
int GetKeyCode(std::string_view KeyString);
/// The three characters that start the name of an option of this type.
std::string GetOptionNamePrefix(std::string_view OptionType);
/// The number of a button's standard picture; -1 when it has none.
int GetDefaultImages(std::string_view iname);

}  // namespace rvx
