#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace rvx {

/// An MD5 digest (RFC 1321) in the making. Final, AsString and AsGUID each finish it, so there is one result for each
/// Init.
class IMD5 {
 public:
  using Digest = std::array<std::uint8_t, 16>;

  virtual ~IMD5() = default;
  virtual void Init() = 0;
  virtual void Update(std::span<const std::uint8_t> bytes) = 0;
  virtual void Update(std::string_view text) = 0;
  virtual Digest Final() = 0;
  /// 32 upper-case hexadecimal digits.
  virtual std::string AsString() = 0;
  /// The same digits in the same order, braced and grouped 8-4-4-4-12.
  virtual std::string AsGUID() = 0;
};

class TMD5 : public IMD5 {
 public:
  TMD5() { TMD5::Init(); }

  void Init() override;
  void Update(std::span<const std::uint8_t> bytes) override;
  void Update(std::string_view text) override;
  Digest Final() override;
  std::string AsString() override;
  std::string AsGUID() override;

  static constexpr std::size_t kBlockSize = 64;
  /// Mixes one block into the state, without counting it.
  void Transform(std::span<const std::uint8_t, kBlockSize> block);
  /// Bytes to words and back, low byte first. The destination's size says how many.
  static void Decode(std::span<std::uint32_t> words, std::span<const std::uint8_t> bytes);
  static void Encode(std::span<std::uint8_t> bytes, std::span<const std::uint32_t> words);

 private:
  std::array<std::uint32_t, 4> state_{};
  std::uint64_t byte_count_ = 0;
  /// The bytes after the last whole block.
  std::array<std::uint8_t, kBlockSize> buffer_{};
};

inline std::unique_ptr<IMD5> NewMD5() { return std::make_unique<TMD5>(); }

}  // namespace rvx
