// Compresses a file into the form that travels between sites, as the platform's other components do for the agent.

#include <cstdio>

#include "foundation/compression.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: rvx_pack SOURCE PACKET\n", stderr);
    return 2;
  }
  const rvx::CompressResult result = rvx::TCompress::CompressFile(argv[1], argv[2]);
  if (!result) std::fprintf(stderr, "%s\n", result.reason.c_str());
  return result ? 0 : 1;
}
