#include "foundation/compression.h"

#include <zlib.h>

#include "fixtures.h"
#include "foundation/file_helpers.h"

namespace rvx::test {
namespace {

using Compression = SessionTest;
using Outcome = CompressResult::Outcome;

std::string ByPlainZlib(const std::string& plain, std::size_t announced) {
  uLongf size = compressBound(plain.size());
  std::string stream(size, '\0');
  compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(plain.data()), plain.size());
  const std::string field = {char(announced), char(announced >> 8), char(announced >> 16), char(announced >> 24)};
  return field + stream.substr(0, size);
}

TEST_F(Compression, WritesAndReadsTheBytesOfPlainZlib) {
  for (const std::string& plain :
       {std::string(), std::string("<a/>"), std::string(1 << 20, 'x'), RandomBytes(200000)}) {
    SCOPED_TRACE(plain.size());
    const std::string packet = ByPlainZlib(plain, plain.size());
    EXPECT_TRUE(TCompress::CompressStream(plain) == packet);
    EXPECT_TRUE(TCompress::DecompressStream(packet) == plain);

    WriteFile("plain", plain);
    EXPECT_TRUE(TCompress::CompressFile("plain", "packet"));
    EXPECT_TRUE(ReadFile("packet") == packet);
    AppendToFile("packet", "ignored");
    EXPECT_TRUE(TCompress::DecompressFile("packet", "decoded"));
    EXPECT_TRUE(ReadFile("decoded") == plain);
  }
}

TEST_F(Compression, TellsDamagedInputFromWhole) {
  const std::string plain = RandomBytes(1000);
  const std::string whole = ByPlainZlib(plain, plain.size());
  std::string altered = whole;
  altered[500] ^= 1;
  const std::tuple<std::string, const char*, std::size_t> cases[] = {
      {"", "no size field", 0},
      {whole.substr(0, 4), "cut short", 0},
      {whole.substr(0, 111), "cut short", 100},
      {whole.substr(0, whole.size() - 1), "cut short", 1000},
      {altered, "incorrect data check", 1000},
      {"plain text", "incorrect header check", 0},
      {ByPlainZlib(plain, 0xFFFFFFFF), "holds 1000 of the 4294967295 bytes", 1000},
      {ByPlainZlib(plain, 10), "more than the 10 bytes", 10}};
  for (const auto& [packet, reason, written] : cases) {
    WriteFile("packet", packet);
    const CompressResult result = TCompress::DecompressFile("packet", "decoded");
    EXPECT_EQ(result.outcome, Outcome::BadInput) << reason;
    EXPECT_THAT(result.reason, testing::HasSubstr(reason));
    EXPECT_EQ(fs::file_size("decoded"), written) << reason;
    EXPECT_THROW(TCompress::DecompressStream(packet), ECompressError) << reason;
  }
}

TEST_F(Compression, TellsLocalFailuresFromDamage) {
  EXPECT_EQ(TCompress::CompressFile("missing", "out").outcome, Outcome::IoFailure);
  EXPECT_FALSE(FileExists("out"));
  WriteFile("out", "kept");
  EXPECT_EQ(TCompress::DecompressFile("missing", "out").outcome, Outcome::IoFailure);
  EXPECT_EQ(TCompress::CompressFile("out", "./out").outcome, Outcome::IoFailure);
  EXPECT_EQ(ReadFile("out"), "kept");

  WriteFile("packet", TCompress::CompressStream("text"));
  File full_disk("/dev/full", File::Mode::Append);
  const CompressResult result = TCompress::DecompressInto("packet", full_disk);
  EXPECT_EQ(result.outcome, Outcome::IoFailure);
  EXPECT_THAT(result.reason, testing::HasSubstr("No space left"));
}

TEST_F(Compression, RefusesWhatTheSizeFieldCannotHold) {
  WriteFile("huge", "");
  fs::resize_file("huge", 1ULL << 32);
  EXPECT_EQ(TCompress::CompressFile("huge", "packet").outcome, Outcome::BadInput);
}

TEST_F(Compression, DecodedTextIsValidUtf8) {
  EXPECT_EQ(TCompress::DecompressStream(TCompress::CompressStream("é\xE9"), true), "éé");
}

TEST_F(Compression, APrefixedFileIsDecodedBesideItselfOrNotAtAll) {
  EXPECT_TRUE(CheckIfCompressedFile("dir/c__a.xml"));
  EXPECT_FALSE(CheckIfCompressedFile("c__dir/C__a.xml"));
  const fs::path file = folder / "c__a.xml";
  EXPECT_EQ(DeCompressFile(file), file);
  WriteFile(file, TCompress::CompressStream("<a/>"));
  EXPECT_EQ(DeCompressFile(file), folder / "a.xml");
  fs::resize_file(file, 8);
  EXPECT_THROW(DeCompressFile(file), Exception);
  EXPECT_EQ(ReadFile("a.xml"), "<a/>");

  for (const char* name : {"c__", "ab"}) {
    WriteFile(folder / name, TCompress::CompressStream("<a/>"));
    EXPECT_THAT(ErrorOf([&] { DeCompressFile(folder / name); }), testing::HasSubstr((folder / name).string()));
  }
}

}  // namespace
}  // namespace rvx::test
