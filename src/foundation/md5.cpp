#include "foundation/md5.h"

#include <fmt/core.h>

#include <algorithm>
#include <bit>

#include "platform/strings.h"

namespace rvx {
namespace {

/// The whole part of 2^32 * |sin(step + 1)|.
constexpr std::uint32_t kStepConstants[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

/// By round, and by step within each four.
constexpr int kRotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
/// Step i of a round takes the word (first + stride * i) mod 16.
constexpr int kFirstWord[4] = {0, 1, 5, 0};
constexpr int kWordStride[4] = {1, 5, 3, 7};

constexpr std::array<std::uint8_t, TMD5::kBlockSize> kPadding = {0x80};

std::uint32_t Mix(int round, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  if (round == 0) return (b & c) | (~b & d);
  if (round == 1) return (b & d) | (c & ~d);
  if (round == 2) return b ^ c ^ d;
  return c ^ (b | ~d);
}

}  // namespace

void TMD5::Init() {
  state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  byte_count_ = 0;
}

void TMD5::Update(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t buffered = byte_count_ % kBlockSize;
    const std::size_t taken = std::min(bytes.size(), kBlockSize - buffered);
    if (taken == kBlockSize) {
      Transform(bytes.first<kBlockSize>());
    } else {
      std::ranges::copy(bytes.first(taken), buffer_.begin() + buffered);
      if (buffered + taken == kBlockSize) Transform(buffer_);
    }
    byte_count_ += taken;
    bytes = bytes.subspan(taken);
  }
}

void TMD5::Update(std::string_view text) {
  Update(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

IMD5::Digest TMD5::Final() {
  const std::uint64_t bits = byte_count_ * 8;
  std::array<std::uint8_t, 8> length{};
  Encode(length, std::array{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)});
  const std::size_t buffered = byte_count_ % kBlockSize;
  Update(std::span(kPadding).first((buffered < 56 ? 56 : 120) - buffered));
  Update(length);
  Digest digest{};
  Encode(digest, state_);
  return digest;
}

std::string TMD5::AsString() {
  const Digest digest = Final();
  return ToHex(std::string(digest.begin(), digest.end()));
}

std::string TMD5::AsGUID() {
  const std::string hex = AsString();
  return fmt::format("{{{}-{}-{}-{}-{}}}", hex.substr(0, 8), hex.substr(8, 4), hex.substr(12, 4), hex.substr(16, 4),
                     hex.substr(20));
}

void TMD5::Transform(std::span<const std::uint8_t, kBlockSize> block) {
  std::array<std::uint32_t, 16> words{};
  Decode(words, block);
  auto [a, b, c, d] = state_;
  for (int step = 0; step < 64; ++step) {
    const int round = step / 16;
    const std::uint32_t word = words[(kFirstWord[round] + kWordStride[round] * step) % 16];
    const std::uint32_t sum = a + Mix(round, b, c, d) + word + kStepConstants[step];
    a = d;
    d = c;
    c = b;
    b += std::rotl(sum, kRotations[round][step % 4]);
  }
  state_ = {state_[0] + a, state_[1] + b, state_[2] + c, state_[3] + d};
}

void TMD5::Decode(std::span<std::uint32_t> words, std::span<const std::uint8_t> bytes) {
  std::ranges::fill(words, 0);
  for (std::size_t i = 0; i < 4 * words.size(); ++i) words[i / 4] |= std::uint32_t{bytes[i]} << (8 * (i % 4));
}

void TMD5::Encode(std::span<std::uint8_t> bytes, std::span<const std::uint32_t> words) {
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
}

}  // namespace rvx
