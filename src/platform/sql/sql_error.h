#pragma once

#include <string>

#include "platform/error.h"

namespace rvx {

/// A failure of the database or of its client library, with their message.
class SqlError : public Exception {
 public:
  enum class Cause {
    /// The statement had no effect, and the connection is still usable.
    Refused,
    /// Refused because a primary key or a unique index already holds the value.
    DuplicateKey,
    /// Refused inside a read-only transaction, because it would have written.
    WouldWrite,
    /// There is no connection, and the statement never left: it is safe to send on a new one.
    NotConnected,
    /// The connection broke while the statement was under way: it may or may not have taken effect.
    LostInFlight,
  };

  explicit SqlError(const std::string& message, Cause cause = Cause::Refused, int code = 0)
      : Exception(message), cause_(cause), code_(code) {}

  Cause cause() const { return cause_; }
  /// The message of such a failure of a statement always holds the word "connection".
  bool ConnectionLost() const { return cause_ == Cause::NotConnected || cause_ == Cause::LostInFlight; }
  bool MayHaveRun() const { return cause_ == Cause::LostInFlight; }
  bool IsDuplicateKey() const { return cause_ == Cause::DuplicateKey; }
  /// The database's own number, or 0. A failed Oracle login has -1, or kClientLibraryMissing.
  int code() const { return code_; }

  static constexpr int kClientLibraryMissing = 22;

 private:
  Cause cause_;
  int code_;
};

}  // namespace rvx
