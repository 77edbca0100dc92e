#pragma once

#include <chrono>
#include <cstdint>

namespace rvx {

/// Runs from its construction on.
class Stopwatch {
 public:
  std::int64_t Milliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace rvx
