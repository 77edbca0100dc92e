#pragma once

#include <string>
#include <string_view>

namespace rvx {

/// Percent-encodes every byte but letters, digits, "-._~" and those in `keep`.
std::string UrlEncode(std::string_view text, std::string_view keep = {});

}  // namespace rvx
