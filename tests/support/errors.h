#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace rvx::test {

/// The message of the rvx::Exception that `action` throws, or "(no error)".
std::string ErrorOf(const std::function<void()>& action);

/// How long a transfer was silent, by its failure's message; nothing for another message.
std::optional<std::chrono::milliseconds> SilenceTold(const std::string& message);

}  // namespace rvx::test
