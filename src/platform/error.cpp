#include "platform/error.h"

#include <system_error>

namespace rvx {

EOSError::EOSError(const std::string& action, int code)
    : Exception(action + ": " + SysErrorMessage(code)), code_(code) {}

std::string SysErrorMessage(int code) { return std::generic_category().message(code); }

}  // namespace rvx
