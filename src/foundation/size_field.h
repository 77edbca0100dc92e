#pragma once

// The four bytes, lowest first, that open the compressed format and the cipher form.

#include <cstdint>
#include <string>
#include <string_view>

namespace rvx {

constexpr std::size_t kSizeFieldLength = 4;

inline std::string EncodeSizeField(std::uint32_t size) {
  std::string field;
  for (; field.size() < kSizeFieldLength; size >>= 8) field += static_cast<char>(size & 0xFF);
  return field;
}

/// `bytes` must hold the whole field.
inline std::uint32_t DecodeSizeField(std::string_view bytes) {
  std::uint32_t size = 0;
  for (std::size_t i = kSizeFieldLength; i-- > 0;) size = size << 8 | static_cast<unsigned char>(bytes[i]);
  return size;
}

}  // namespace rvx
