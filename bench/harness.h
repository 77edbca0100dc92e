#pragma once

// What the benchmarks share. Each figure is printed beside that of a peer, measured in the same run.

#include <functional>
#include <string>
#include <string_view>

#include "support/database.h"

namespace rvx::bench {

using Step = std::function<void()>;

/// One side of a comparison. Only `work` is timed.
struct Contender {
  std::string name;
  Step work;
  /// Runs before each round.
  Step prepare = [] {};
};

double Seconds(const Step& work);

/// Runs the two in turn, `rounds` times, and prints their best times, the ratio of ours to the peer's, and whether
/// that is within `limit`. A limit of 0 is none.
void Compare(std::string_view what, const Contender& ours, const Contender& peer, double limit, int rounds = 3);
/// The same line for figures that the caller has measured.
void Report(std::string_view what, double ours, std::string_view peer_name, double peer, std::string_view unit,
            double limit);

/// Runs a shell command, and throws when it fails.
void Shell(const std::string& command);
/// Runs the statements of `file` through psql, which stops at an error. Its output is formatted and thrown away.
void Psql(const test::TestDatabase& database, const std::filesystem::path& file);

}  // namespace rvx::bench
