#include "platform/network_drives.h"

#include <fmt/core.h>
#include <netdb.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "platform/strings.h"

namespace rvx {
namespace {

bool IsDrive(std::string_view drive) { return drive.size() == 2 && IsLetter(drive[0]) && drive[1] == ':'; }

/// The kernel looks up no names itself.
std::optional<std::string> AddressOf(const std::string& host) {
  addrinfo* first = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, nullptr, &first) != 0) return std::nullopt;
  const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(first, freeaddrinfo);
  std::array<char, NI_MAXHOST> text{};
  if (getnameinfo(first->ai_addr, first->ai_addrlen, text.data(), text.size(), nullptr, 0, NI_NUMERICHOST) != 0) {
    return std::nullopt;
  }
  return text.data();
}

/// In a value, the kernel reads two commas as one.
std::string Option(std::string_view name, std::string_view value) {
  return fmt::format(",{}={}", name, ReplaceAll(value, ",", ",,"));
}

}  // namespace

std::filesystem::path CifsDrives::FolderOf(char letter) const { return root_ / std::string{LowerCase(letter)}; }

std::string CifsDrives::LettersInUse() {
  struct stat root {};
  if (stat(root_.c_str(), &root) != 0) return {};
  std::string letters;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    // A mount whose server is gone cannot be examined, but still takes its letter.
    struct stat folder {};
    if (stat(FolderOf(letter).c_str(), &folder) == 0 ? folder.st_dev != root.st_dev : errno != ENOENT) {
      letters += letter;
    }
  }
  return letters;
}

std::string CifsDrives::MountOptions(std::string_view address, const ShareLogin& login) {
  std::string options = fmt::format("ip={},uid={},gid={},iocharset=utf8", address, geteuid(), getegid());
  std::string_view user = login.user;
  if (const std::size_t separator = user.find('\\'); separator != std::string_view::npos) {
    options += Option("domain", user.substr(0, separator));
    user.remove_prefix(separator + 1);
  }
  return options + Option("username", user) + Option("password", login.password);
}

DriveStatus CifsDrives::Connect(std::string_view share, std::string_view drive, const ShareLogin& login) {
  const std::string source = ReplaceAll(share, "\\", "/");
  const std::size_t host_end = source.find('/', 2);
  if (!IsDrive(drive) || !source.starts_with("//") || host_end == std::string::npos) return {EINVAL};
  const std::optional<std::string> address = AddressOf(source.substr(2, host_end - 2));
  if (!address) return {EHOSTUNREACH};

  const std::filesystem::path folder = FolderOf(drive[0]);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return {error.value()};
  const std::string options = MountOptions(*address, login);
  if (mount(source.c_str(), folder.c_str(), "cifs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) return {};
  return {.code = errno, .logon_refused = errno == EACCES};
}

DriveStatus CifsDrives::Disconnect(std::string_view drive) {
  if (!IsDrive(drive)) return {EINVAL};
  // Force ends the requests under way, and detaching frees the letter while files are still open.
  return {umount2(FolderOf(drive[0]).c_str(), MNT_FORCE | MNT_DETACH | UMOUNT_NOFOLLOW) == 0 ? 0 : errno};
}

NetworkDrives& SystemDrives() {
  static CifsDrives drives("/run/rvx/drives");
  return drives;
}

}  // namespace rvx
