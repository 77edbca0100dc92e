#include "foundation/compression.h"

#include <fmt/core.h>

#include <array>
#include <limits>

#include "foundation/size_field.h"
#include "platform/strings.h"

namespace rvx {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;

ByteSource PiecesOf(File& file) {
  return [&file, buffer = std::string(kPieceSize, '\0')]() mutable {
    return std::string_view(buffer.data(), file.Read(buffer));
  };
}

ByteSource PiecesOf(std::string_view bytes) {
  return [bytes]() mutable {
    const std::string_view piece = bytes.substr(0, kPieceSize);
    bytes.remove_prefix(piece.size());
    return piece;
  };
}

ByteSink WritingTo(File& file) {
  return [&file](std::string_view piece) { file.Write(piece); };
}

ByteSink WritingTo(std::string& bytes) {
  return [&bytes](std::string_view piece) { bytes += piece; };
}

void Encode(std::uint64_t size, const ByteSource& source, const ByteSink& sink) {
  if (size > std::numeric_limits<std::uint32_t>::max()) throw ECompressError("Cannot compress 4 GiB or more");
  sink(EncodeSizeField(static_cast<std::uint32_t>(size)));
  std::uint64_t taken = 0;
  const auto counting_source = [&] {
    const std::string_view piece = source();
    taken += piece.size();
    return piece;
  };
  Deflate(counting_source, sink);
  if (taken != size) throw ECompressError("The file changed while it was being compressed");
}

std::uint32_t AnnouncedSize(std::string_view compressed) {
  if (compressed.size() < kSizeFieldLength) throw ECompressError("The compressed data has no size field");
  return DecodeSizeField(compressed);
}

std::uint32_t ReadAnnouncedSize(File& input) {
  std::array<char, kSizeFieldLength> field{};
  return AnnouncedSize({field.data(), input.Read(field)});
}

/// The announced size is only ever compared with, so a false one costs no memory.
void Decode(std::uint32_t announced, const ByteSource& source, const ByteSink& sink) {
  std::size_t missing = announced;
  Inflate(source, [&](std::string_view piece) {
    sink(piece.substr(0, missing));
    if (piece.size() > missing) {
      throw ECompressError(fmt::format("The compressed data holds more than the {} bytes it announces", announced));
    }
    missing -= piece.size();
  });
  if (missing > 0) {
    throw ECompressError(
        fmt::format("The compressed data holds {} of the {} bytes it announces", announced - missing, announced));
  }
}

/// Creating the output would empty the input.
void RequireDistinct(const fs::path& input, const fs::path& output) {
  std::error_code ignored;
  if (fs::equivalent(input, output, ignored)) throw Exception("The input and the output are the same file");
}

template <typename Work>
CompressResult OutcomeOf(Work work) {
  try {
    work();
    return {};
  } catch (const ECompressError& error) {
    return {CompressResult::Outcome::BadInput, error.what()};
  } catch (const std::exception& error) {
    return {CompressResult::Outcome::IoFailure, error.what()};
  }
}

}  // namespace

CompressResult TCompress::CompressFile(const fs::path& input, const fs::path& output) {
  return OutcomeOf([&] {
    File plain(input, File::Mode::Read);
    RequireDistinct(input, output);
    File compressed(output, File::Mode::Create);
    Encode(plain.Size(), PiecesOf(plain), WritingTo(compressed));
  });
}

CompressResult TCompress::DecompressFile(const fs::path& input, const fs::path& output) {
  return OutcomeOf([&] {
    AppendToFile(output, {});
    RequireDistinct(input, output);
    File compressed(input, File::Mode::Read);
    const std::uint32_t announced = ReadAnnouncedSize(compressed);
    File plain(output, File::Mode::Create);
    Decode(announced, PiecesOf(compressed), WritingTo(plain));
  });
}

CompressResult TCompress::DecompressInto(const fs::path& input, File& output, DownloadCeiling* ceiling,
                                         const std::function<void()>& on_progress) {
  return OutcomeOf([&] {
    File compressed(input, File::Mode::Read);
    const std::uint32_t announced = ReadAnnouncedSize(compressed);
    if (ceiling != nullptr) ceiling->Tell(announced);
    Decode(announced, PiecesOf(compressed), [&](std::string_view piece) {
      if (ceiling != nullptr) ceiling->Count(piece.size(), true);
      output.Write(piece);
      if (on_progress) on_progress();
    });
  });
}

std::string TCompress::CompressStream(std::string_view plain) {
  std::string compressed;
  Encode(plain.size(), PiecesOf(plain), WritingTo(compressed));
  return compressed;
}

std::string TCompress::DecompressStream(std::string_view compressed, bool utfdecode) {
  const std::uint32_t announced = AnnouncedSize(compressed);
  std::string plain;
  Decode(announced, PiecesOf(compressed.substr(kSizeFieldLength)), WritingTo(plain));
  if (utfdecode && !IsValidUtf8(plain)) return EncodeUtf8(DecodeUtf8(plain));
  return plain;
}

}  // namespace rvx
