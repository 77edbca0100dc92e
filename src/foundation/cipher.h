#pragma once

// AES-128 over streams and texts. Blocks are enciphered one by one (ECB) and the last is filled with zeros, because
// stored data has that form. It hides neither repetition nor tampering.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "foundation/aes.h"
#include "platform/error.h"

namespace rvx {

/// A cipher text that is not made of whole blocks.
class EAESError : public Exception {
 public:
  using Exception::Exception;
};

/// A stream that gave or took fewer bytes than it should.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

constexpr std::int64_t MinOf(std::int64_t a, std::int64_t b) { return a < b ? a : b; }

// `source` must be seekable. A `count` of 0 takes all of it from its start; any other takes at most that many bytes
// from its position.
void EncryptStreamECB(std::istream& source, std::uint32_t count, const AesKey& key, std::ostream& destination);
void EncryptStreamECBExp(std::istream& source, std::uint32_t count, const AesExpandedKey& key,
                         std::ostream& destination);
void DecryptStreamECB(std::istream& source, std::uint32_t count, const AesKey& key, std::ostream& destination);
void DecryptStreamECBExp(std::istream& source, std::uint32_t count, const AesExpandedKey& key,
                         std::ostream& destination);

std::string BytesToHex(std::string_view bytes);
/// Reads pairs of digits of either case, and a last digit alone. Throws EConvertError for anything else.
std::string HexToBytes(std::string_view hex);

/// The text's size in four bytes and its cipher blocks, in hexadecimal. The key is the first 16 bytes of `pass`.
std::string EncryptText(std::string_view text, std::string_view pass);
/// The result keeps the zeros that filled the last block.
std::string DecryptText(std::string_view hex, std::string_view pass);

}  // namespace rvx
