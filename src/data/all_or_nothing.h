#pragma once

#include <string>

namespace rvx {

class TDBManager;
struct TConnection;

/// Makes the statements of a scope one unit on the manager's current connection, on every kind of database. Without
/// Commit they are undone when the scope ends. Inside a transaction the unit becomes part of it, and undoing the unit
/// leaves the transaction usable. In a remote login it does nothing.
class AllOrNothing {
 public:
  explicit AllOrNothing(TDBManager& dbm);
  AllOrNothing(const AllOrNothing&) = delete;
  AllOrNothing& operator=(const AllOrNothing&) = delete;
  ~AllOrNothing();

  void Commit();

 private:
  /// Null once there is nothing left to undo.
  TConnection* connection_ = nullptr;
  /// Empty when the transaction is our own.
  std::string savepoint_;
};

}  // namespace rvx
