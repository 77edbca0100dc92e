// A compressed file, as it comes from the server.

#include <cstdlib>

#include "foundation/compression.h"
#include "fuzz.h"

void rvx::Fuzz(std::string_view input) {
  WriteFile("packet", input);
  if (!TCompress::DecompressFile("packet", "decoded")) return;
  // What passes as whole must have the size that it announces, and be the same through either reader.
  const std::string decoded = ReadFile("decoded");
  if (TCompress::DecompressStream(input) != decoded ||
      !input.starts_with(TCompress::CompressStream(decoded).substr(0, 4)))
    std::abort();
}
