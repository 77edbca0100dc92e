#pragma once

// Disguises that keep a text from a casual glance. They need no secret to undo, so they protect nothing.

#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace rvx {

/// The locale's text of the value, with each character shifted.
std::string EncryptString(TDateTime value);

/// The digest is already the stored form, whatever the access code.
inline std::string EncryptPassword(std::string_view md5_password, std::string_view /*access_code*/) {
  return std::string(md5_password);
}

/// The form of a password file, all digits: the number of characters (UTF-16 units), for each the sum of its code and
/// that of a key digit, the key digits, and their number. Numbers are padded to four digits. Throws for a password
/// with a character whose sum needs five, as those of Chinese, Japanese, Korean and emoji do.
std::string EncryptPwd(std::string_view password);

}  // namespace rvx
