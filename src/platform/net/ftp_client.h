#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/net/net_error.h"
#include "platform/strings.h"

namespace rvx {

class CurlSession;

struct FtpServerDetails {
  std::string host;
  std::string user;
  std::string password;
  int port = 21;
  bool passive = true;
  /// An operation that makes no progress for this long fails. Zero or less waits for ever.
  std::chrono::milliseconds stall_timeout{30000};
};

/// An FTP session in binary mode. Paths reach the server as they are written, and one with a control character is
/// refused. Operations handle the program's events while they wait, and throw NetError; when the server hangs up,
/// its message is "Connection closed gracefully.".
class FtpClient {
 public:
  /// A listing that is longer fails. It holds about 450,000 packet names.
  static constexpr std::size_t kLongestListing = std::size_t{16} << 20;

  explicit FtpClient(FtpServerDetails details);
  ~FtpClient();

  /// Logs in. The other operations share that connection, and make a new one when it has been lost. One that failed
  /// otherwise than by the server's refusal leaves its connection behind, without a goodbye, for it may be stuck.
  void Connect();
  /// Never waits for the server.
  void Disconnect();

  /// The names that match a folder followed by a pattern, as the server writes them. "No files" is an empty list.
  StringList List(const std::string& pattern);
  /// The same, and whether the server showed the folder: some answer "no files" in words that may also mean that
  /// they will not show it, and then the list is empty and `shown` false.
  StringList List(const std::string& pattern, bool& shown);
  /// Stores all of `source`, wherever its position is.
  void Put(File& source, const std::string& path);
  /// Fails once the file passes its DownloadCeiling.
  void Get(const std::string& path, File& target);
  void Delete(const std::string& path);

 private:
  struct Request;
  void Open();
  void Perform(const Request& request);

  FtpServerDetails details_;
  std::unique_ptr<CurlSession> session_;
};

}  // namespace rvx
