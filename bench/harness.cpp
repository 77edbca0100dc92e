#include "harness.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>

#include "platform/error.h"

namespace rvx::bench {

double Seconds(const Step& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Compare(std::string_view what, const Contender& ours, const Contender& peer, double limit, int rounds) {
  const auto run = [](const Contender& contender, double& best) {
    contender.prepare();
    best = std::min(best, Seconds(contender.work));
  };
  double our_best = std::numeric_limits<double>::infinity();
  double peer_best = our_best;
  for (int round = 0; round < rounds; ++round) {
    run(ours, our_best);
    run(peer, peer_best);
  }
  Report(ours.name.empty() ? std::string(what) : fmt::format("{}: {}", what, ours.name), our_best, peer.name, peer_best,
         "s", limit);
}

void Report(std::string_view what, double ours, std::string_view peer_name, double peer, std::string_view unit,
            double limit) {
  const double ratio = ours / peer;
  const std::string aim = limit == 0 ? "" : fmt::format("{:g}, {}", limit, ratio <= limit ? "met" : "**missed**");
  fmt::print("| {} | {:.3g} {} | {} | {:.3g} {} | {:.2f} | {} |\n", what, ours, unit, peer_name, peer, unit, ratio,
             aim);
  std::fflush(stdout);
}

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw Exception("Failed: " + command);
}

void Psql(const test::TestDatabase& database, const std::filesystem::path& file) {
  Shell(fmt::format(
      "PGPASSWORD='{0}' psql -qAtX -v ON_ERROR_STOP=1 -h 127.0.0.1 -p {1} -U {2} -d {2} -f '{3}' >/dev/null",
      test::TestDatabase::kPassword, database.port(), database.name(), file.string()));
}

}  // namespace rvx::bench
