#pragma once

// The replies of the web service: a JSON object whose "result" array starts with a text, which for most calls is a
// JSON object again. Each function throws StoreError for an unreadable reply.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/net/base64.h"
#include "platform/net/download_ceiling.h"

namespace rvx {

/// The result text of a status report. A reply that is no JSON counts as empty.
std::string StatusResultOf(std::string_view reply);

/// Throws the error that the reply names, if any; so do the functions below.
void CheckReply(std::string_view reply);
/// CheckReply for an upload, whose file is deleted on a success: a result text that is no JSON object fails too, and
/// so do a member "error" in any letter case that says something, anywhere in the reply, and a reply with members but
/// no "result".
void CheckUploadReply(std::string_view reply);
/// A text member of the inner object.
std::optional<std::string> MemberOfReply(std::string_view reply, const std::string& name);
/// Decodes the reply's file into `target`, with no further copy of it in memory. False when it holds none.
bool SaveFileOfReply(std::string_view reply, File& target);

/// Decodes the file of a download's reply into `target` while the reply arrives, and holds none of the file. The rest
/// of the reply may be as long as any other; the file, as long as its DownloadCeiling allows, which throws NetError.
class FileReplyWriter {
 public:
  explicit FileReplyWriter(File& target) : target_(target), ceiling_(target) {}

  /// `size_told`: the server told the length of the reply beforehand.
  void Add(std::string_view piece, bool size_told = false);
  /// False when the reply holds no file.
  bool Finish();

 private:
  enum class Part { Head, File, Tail };

  void AddToHead(std::string_view piece);
  void AddToFile(std::string_view piece);
  void Decode(std::string_view escaped);
  void Keep(std::string& part, std::string_view piece) const;
  void Write(std::string_view bytes);

  File& target_;
  DownloadCeiling ceiling_;
  bool size_told_ = false;
  Part part_ = Part::Head;
  std::uint64_t size_ = 0;
  /// All of a reply that is no longer than any other, for one that is not written in the usual way.
  std::string whole_;
  /// The reply before the file's text, and after it.
  std::string head_;
  std::string tail_;
  /// The file's text that waits for the rest of an escape.
  std::string pending_;
  Base64Decoder decoder_;
};

}  // namespace rvx
