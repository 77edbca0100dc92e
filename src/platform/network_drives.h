#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rvx {

struct ShareLogin {
  /// "name" or "domain\name".
  std::string_view user;
  std::string_view password;
};

struct DriveStatus {
  /// An errno value.
  int code = 0;
  /// The server turned down the user or the password.
  bool logon_refused = false;

  bool ok() const { return code == 0; }
};

/// Network shares under drive letters. A drive is written "Z:" and a share "\\server\share\folder".
class NetworkDrives {
 public:
  virtual ~NetworkDrives() = default;
  virtual std::string LettersInUse() = 0;
  virtual DriveStatus Connect(std::string_view share, std::string_view drive, const ShareLogin& login) = 0;
  /// Also when files on it are open.
  virtual DriveStatus Disconnect(std::string_view drive) = 0;
};

/// Mounts each share through the kernel's CIFS client, at a folder of `root` that is named by the lower-case letter.
/// The login goes straight to the kernel. The process needs the right to mount.
class CifsDrives : public NetworkDrives {
 public:
  explicit CifsDrives(std::filesystem::path root) : root_(std::move(root)) {}

  std::string LettersInUse() override;
  DriveStatus Connect(std::string_view share, std::string_view drive, const ShareLogin& login) override;
  DriveStatus Disconnect(std::string_view drive) override;

  /// Commas in the login are escaped, so it cannot add options.
  static std::string MountOptions(std::string_view address, const ShareLogin& login);

 private:
  std::filesystem::path FolderOf(char letter) const;

  std::filesystem::path root_;
};

/// The drives under /run/rvx/drives.
NetworkDrives& SystemDrives();

}  // namespace rvx
