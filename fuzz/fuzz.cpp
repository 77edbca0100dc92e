#include "fuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    rvx::Fuzz({reinterpret_cast<const char*>(data), size});
  } catch (const rvx::Exception&) {
    // Refusing an input with a message is what should happen.
  }
  return 0;
}
