#include <openssl/evp.h>

#include <sstream>

#include "fixtures.h"
#include "foundation/cipher.h"
#include "foundation/md5.h"
#include "foundation/password.h"
#include "foundation/text.h"

namespace rvx::test {
namespace {

using Scrambling = SessionTest;

unsigned char* Bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

std::string OpenSslMd5(const std::string& message) {
  std::string digest(16, '\0');
  EVP_Digest(message.data(), message.size(), Bytes(digest), nullptr, EVP_md5(), nullptr);
  return ToHex(digest);
}

std::string OpenSslAes(std::string blocks, std::string key) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  int size = 0;
  EVP_EncryptInit(context, EVP_aes_128_ecb(), Bytes(key), nullptr);
  EVP_EncryptUpdate(context, Bytes(blocks), &size, Bytes(blocks), static_cast<int>(blocks.size()));
  EVP_CIPHER_CTX_free(context);
  return ToHex(blocks);
}

AesBlock BlockOf(std::string_view hex) {
  AesBlock block{};
  std::ranges::copy(HexToBytes(hex), block.begin());
  return block;
}

TEST(Md5, GivesTheDigestsOfRfc1321) {
  const std::pair<std::string, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {RepeatString("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"}};
  const auto md5 = NewMD5();
  for (const auto& [message, digest] : vectors) {
    md5->Update(message);
    EXPECT_EQ(md5->AsString(), UpperCase(digest));
    md5->Init();
  }
  EXPECT_EQ(md5->AsGUID(), "{D41D8CD9-8F00-B204-E980-0998ECF8427E}");
}

TEST(Md5, AgreesWithOpenSslWhereverTheInputIsCut) {
  for (std::size_t size = 0; size < 300; ++size) {
    const std::string message = RandomBytes(size);
    TMD5 md5;
    md5.Update(message.substr(0, size / 3));
    md5.Update(message.substr(size / 3));
    EXPECT_EQ(md5.AsString(), OpenSslMd5(message)) << size;
  }
}

TEST(Cipher, GivesTheBlocksOfFips197) {
  const char* vectors[][3] = {
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"}};
  for (const auto& [key, plain, cipher] : vectors) {
    EXPECT_EQ(EncryptBlock(BlockOf(plain), ExpandKeyEncrypt(BlockOf(key))), BlockOf(cipher));
    EXPECT_EQ(DecryptBlock(BlockOf(cipher), ExpandKeyDecrypt(BlockOf(key))), BlockOf(plain));
  }
}

TEST(Cipher, TextsAgreeWithOpenSslAndKeepTheirZeroFill) {
  for (std::size_t size = 0; size < 100; ++size) {
    const std::string text = RandomBytes(size);
    const std::string pass = RandomBytes(size * 7 % 40);
    const std::string filled = text + std::string(-size % 16, '\0');
    const std::string form = EncryptText(text, pass);
    EXPECT_EQ(form, ToHex(std::string{char(size), 0, 0, 0}) + OpenSslAes(filled, pass + std::string(16, '\0')));
    EXPECT_EQ(DecryptText(LowerCase(form), pass), filled);
  }
}

TEST(Cipher, RefusesMalformedTexts) {
  EXPECT_EQ(ErrorOf([] { DecryptText(std::string(38, '0'), "k"); }), "Invalid buffer size for decryption");
  EXPECT_EQ(ErrorOf([] { DecryptText("000000", "k"); }), "Stream read error");
  for (const char* hex : {"0G", "-1", " 1"}) EXPECT_THROW(HexToBytes(hex), EConvertError) << hex;
  EXPECT_EQ(HexToBytes("4a9"), "J\t");
}

TEST(Cipher, StreamsTakeTheCountFromTheirPosition) {
  const std::string bytes = RandomBytes(40);
  const std::tuple<int, std::string> cases[] = {{0, bytes}, {3, bytes.substr(24, 3)}, {20, bytes.substr(24)}};
  for (const auto& [count, taken] : cases) {
    std::istringstream source(bytes);
    std::ostringstream destination;
    EncryptStreamECB(source.seekg(24), count, {}, destination);
    EXPECT_EQ(ToHex(destination.str()), EncryptText(taken, "").substr(8)) << count;
  }
  std::istringstream source(bytes);
  std::ostream closed(nullptr);
  EXPECT_EQ(ErrorOf([&] { EncryptStreamECB(source, 0, {}, closed); }), "Stream write error");
}

TEST_F(Scrambling, APasswordIsItsLengthItsSumsAndTheKey) {
  const std::string key = "3050343231130520015";
  EXPECT_EQ(EncryptPwd(""), "0000" + key);
  EXPECT_EQ(EncryptPwd("Aé"), "000201160281" + key);
  // Beyond the key digits a character is mixed with "0".
  EXPECT_THAT(EncryptPwd(std::string(16, 'A')), testing::EndsWith("01150113" + key));
}

TEST_F(Scrambling, ADateIsShiftedCharacterByCharacter) {
  EXPECT_EQ(EncryptString(EncodeDate(2024, 3, 1)), ":z9:=9x:xy");
  EXPECT_EQ(EncryptString(EncodeDate(2024, 3, 1) + 0.5), ":z9:=9x:xy*zxD::D::");
}

}  // namespace
}  // namespace rvx::test
