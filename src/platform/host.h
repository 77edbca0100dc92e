#pragma once

// Facts about the machine and the process. A failed query throws EOSError.

#include <filesystem>
#include <optional>
#include <string>

namespace rvx {

/// Of the effective user; nothing when the user database has no entry.
std::optional<std::string> UserName();
std::string HostName();
/// The first IPv4 address of an interface that is up, or the loopback address. Asks no name server.
std::string HostAddress();
std::filesystem::path ProgramFile();
/// The minutes to add to local time to get universal time, as of now.
int GetTimeZoneBias();

}  // namespace rvx
