#pragma once

#include <functional>
#include <string>

namespace rvx::test {

/// The message of the rvx::Exception that `action` throws, or "(no error)".
std::string ErrorOf(const std::function<void()>& action);

}  // namespace rvx::test
