#pragma once

// Facts about the machine and the program, and values kept in small files.

#include <filesystem>
#include <string>
#include <string_view>

namespace rvx {

/// The user that the process runs as, or "Unknown".
std::string GetUserFromWindows();
std::string GetLocalSystemName();
/// The full path of the running program.
std::string GetRealExeName();
/// The host's first IPv4 address, the loopback address only when it has no other.
std::string GetIP();

/// A dotted version as one number with two digits a part: "9.2.1" gives 9020100. Throws EConvertError for a part that
/// is no number.
double GetNumericVerNo(std::string_view version);

/// A value of an INI file in the program's folder; empty when the key or the file is missing.
std::string IRead(std::string_view ini_name, std::string_view section, std::string_view key);
void IWrite(std::string_view ini_name, std::string_view section, std::string_view key, std::string_view value);
/// The value of the first "key=value" line, in any case; empty when the line or the file is missing.
std::string ReadListFile(const std::filesystem::path& file, std::string_view key);

}  // namespace rvx
