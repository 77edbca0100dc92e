#pragma once

// The AES-128 block cipher (FIPS-197). Nothing here allocates or keeps state.

#include <array>
#include <cstdint>

namespace rvx {

using AesKey = std::array<std::uint8_t, 16>;
using AesBlock = std::array<std::uint8_t, 16>;
/// Eleven round keys of four words, the first byte of each word lowest.
using AesExpandedKey = std::array<std::uint32_t, 44>;

AesExpandedKey ExpandKeyEncrypt(const AesKey& key);
AesExpandedKey ExpandKeyDecrypt(const AesKey& key);
/// Turns an encryption schedule into that of the equivalent inverse cipher.
void InvMixRoundKeys(AesExpandedKey& expanded);

AesBlock EncryptBlock(const AesBlock& plain, const AesExpandedKey& encryption_key);
AesBlock DecryptBlock(const AesBlock& cipher, const AesExpandedKey& decryption_key);

}  // namespace rvx
