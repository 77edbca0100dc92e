#include "foundation/cipher.h"

#include <algorithm>
#include <sstream>

#include "foundation/size_field.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace rvx {
namespace {

constexpr std::int64_t kBlockSize = std::tuple_size_v<AesBlock>;
constexpr const char* kReadError = "Stream read error";

/// Moves to where the work starts and answers the number of bytes to take from there.
std::int64_t SelectBytes(std::istream& source, std::uint32_t count) {
  const std::int64_t start = count == 0 ? 0 : std::streamoff(source.tellg());
  const std::int64_t size = source.seekg(0, std::ios::end).tellg();
  if (!source.seekg(start)) throw EStreamError(kReadError);
  return count == 0 ? size : MinOf(count, size - start);
}

void RunBlocks(AesBlock (*cipher)(const AesBlock&, const AesExpandedKey&), std::istream& source, std::int64_t count,
               const AesExpandedKey& key, std::ostream& destination) {
  for (; count > 0; count -= kBlockSize) {
    AesBlock block{};
    if (!source.read(reinterpret_cast<char*>(block.data()), MinOf(count, kBlockSize))) throw EStreamError(kReadError);
    block = cipher(block, key);
    if (!destination.write(reinterpret_cast<char*>(block.data()), kBlockSize)) throw EStreamError("Stream write error");
  }
}

AesKey KeyOf(std::string_view pass) {
  AesKey key{};
  std::ranges::copy(pass.substr(0, key.size()), key.begin());
  return key;
}

}  // namespace

void EncryptStreamECB(std::istream& source, std::uint32_t count, const AesKey& key, std::ostream& destination) {
  EncryptStreamECBExp(source, count, ExpandKeyEncrypt(key), destination);
}

void EncryptStreamECBExp(std::istream& source, std::uint32_t count, const AesExpandedKey& key,
                         std::ostream& destination) {
  RunBlocks(EncryptBlock, source, SelectBytes(source, count), key, destination);
}

void DecryptStreamECB(std::istream& source, std::uint32_t count, const AesKey& key, std::ostream& destination) {
  DecryptStreamECBExp(source, count, ExpandKeyDecrypt(key), destination);
}

void DecryptStreamECBExp(std::istream& source, std::uint32_t count, const AesExpandedKey& key,
                         std::ostream& destination) {
  const std::int64_t selected = SelectBytes(source, count);
  if (selected % kBlockSize != 0) throw EAESError("Invalid buffer size for decryption");
  RunBlocks(DecryptBlock, source, selected, key, destination);
}

std::string BytesToHex(std::string_view bytes) { return ToHex(bytes); }

std::string HexToBytes(std::string_view hex) {
  std::string bytes;
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    bytes += static_cast<char>(StrToInt("0x" + std::string(hex.substr(at, 2))));
  }
  return bytes;
}

std::string EncryptText(std::string_view text, std::string_view pass) {
  std::istringstream plain{std::string(text)};
  std::ostringstream blocks;
  EncryptStreamECB(plain, 0, KeyOf(pass), blocks);
  return BytesToHex(EncodeSizeField(static_cast<std::uint32_t>(text.size())) + blocks.str());
}

std::string DecryptText(std::string_view hex, std::string_view pass) {
  const std::string form = HexToBytes(hex);
  if (form.size() < kSizeFieldLength) throw EStreamError(kReadError);
  std::istringstream blocks(form.substr(kSizeFieldLength));
  std::ostringstream plain;
  DecryptStreamECB(blocks, 0, KeyOf(pass), plain);
  return plain.str();
}

}  // namespace rvx
