#include "support/errors.h"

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

}  // namespace rvx::test
