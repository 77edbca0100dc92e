#pragma once

#include <stdexcept>
#include <string>

namespace rvx {

/// The base of every failure that RVX raises. `what()` is the text that reaches users and logs.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A text that is no number or date, or a date that does not exist.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

/// A failed system call. The message is `action`, a colon and the system's text for the errno value `code`.
class EOSError : public Exception {
 public:
  EOSError(const std::string& action, int code);
  int code() const { return code_; }

 private:
  int code_;
};

/// The system's text for an errno value.
std::string SysErrorMessage(int code);

}  // namespace rvx
