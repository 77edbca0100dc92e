#include "support/errors.h"

#include <regex>

#include "platform/error.h"

namespace rvx::test {

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.what();
  }
  return "(no error)";
}

std::optional<std::chrono::milliseconds> SilenceTold(const std::string& message) {
  static const std::regex kSilence("The transfer made no progress for ([0-9]+) ms\\.");
  std::smatch told;
  if (!std::regex_match(message, told, kSilence)) return std::nullopt;
  return std::chrono::milliseconds(std::stoll(told[1]));
}

}  // namespace rvx::test
