#pragma once

#include "platform/error.h"

namespace rvx {

/// A transfer that did not complete, or that the server refused.
class NetError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace rvx
