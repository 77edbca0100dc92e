#pragma once

#include <random>
#include <string>

namespace rvx::test {

/// Bytes that do not compress, the same for the same size.
inline std::string RandomBytes(std::size_t size) {
  std::mt19937 random(size);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

}  // namespace rvx::test
