#include "agent/store/web_request.h"

#include <fmt/core.h>

#include <array>
#include <nlohmann/json.hpp>

#include "agent/store/file_store.h"
#include "platform/net/base64.h"

namespace rvx {
namespace {

constexpr std::string_view kClosing = "\"}";
/// A multiple of three, so that only the last piece is padded.
constexpr std::size_t kPieceSize = 48 * 1024;

}  // namespace

std::string JsonObject(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
  nlohmann::ordered_json object;
  for (const auto& [name, text] : members) object[std::string(name)] = text;
  try {
    return object.dump();
  } catch (const nlohmann::json::exception& error) {
    throw StoreError(fmt::format("The web service takes UTF-8 text only: {}", error.what()));
  }
}

UploadFileBody::UploadFileBody(File& file, std::string_view remote_path)
    : file_(file), opening_(JsonObject({{"filename", remote_path}, {"filedata", ""}})) {
  opening_.resize(opening_.size() - kClosing.size());
  piece_ = opening_;
}

std::uint64_t UploadFileBody::Size() const { return opening_.size() + (file_.Size() + 2) / 3 * 4 + kClosing.size(); }

std::size_t UploadFileBody::Read(std::span<char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    if (piece_position_ == piece_.size()) {
      if (is_last_piece_) break;
      EncodeNextPiece();
    }
    const std::size_t count = piece_.copy(buffer.data() + filled, buffer.size() - filled, piece_position_);
    piece_position_ += count;
    filled += count;
  }
  return filled;
}

void UploadFileBody::Rewind() {
  file_.Rewind();
  piece_ = opening_;
  piece_position_ = 0;
  is_last_piece_ = false;
}

void UploadFileBody::EncodeNextPiece() {
  std::array<char, kPieceSize> bytes;
  const std::size_t count = file_.Read(bytes);
  piece_ = EncodeBase64({bytes.data(), count});
  piece_position_ = 0;
  is_last_piece_ = count < bytes.size();
  if (is_last_piece_) piece_ += kClosing;
}

}  // namespace rvx
