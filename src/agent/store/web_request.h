#pragma once

// The bodies that are posted to the web service.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/net/upload_body.h"

namespace rvx {

/// A JSON object of texts, in the given order. Throws StoreError for a text that is not UTF-8.
std::string JsonObject(std::initializer_list<std::pair<std::string_view, std::string_view>> members);

/// The JSON object of an upload, with the file encoded piece by piece while it is sent.
class UploadFileBody : public UploadBody {
 public:
  /// `file` must outlive the body.
  UploadFileBody(File& file, std::string_view remote_path);

  std::uint64_t Size() const override;
  std::size_t Read(std::span<char> buffer) override;
  void Rewind() override;

 private:
  void EncodeNextPiece();

  FileBody file_;
  /// Everything before the first Base64 character.
  std::string opening_;
  std::string piece_;
  std::size_t piece_position_ = 0;
  bool is_last_piece_ = false;
};

}  // namespace rvx
