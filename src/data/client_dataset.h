#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/command.h"
#include "platform/sql/memory_table.h"

namespace rvx {

/// The statement and the rows of a buffered TXDS, which opens and closes it.
class TClientDataSet : public MemoryTable {
 public:
  /// What runs the command text.
  class Provider {
   public:
    virtual ~Provider() = default;
    virtual void Load() = 0;
    virtual std::int64_t ExecuteCommand() = 0;
  };

  explicit TClientDataSet(Command command) : command_(std::move(command)) {}
  /// `provider` must outlive the client dataset's last use. Without one, opening and executing throw.
  void SetProvider(Provider& provider) { provider_ = &provider; }

  const std::string& CommandText() const { return command_.text(); }
  /// Rows that are loaded stay until the next open.
  void SetCommandText(std::string_view text) { command_.SetText(text); }
  TParams& Params() { return command_.params(); }
  Command& command() { return command_; }

  // Unlike TXDS::open and TXDS::execsql, these are neither timed nor logged, and do not reconnect.
  /// Opening an open client dataset does nothing.
  void SetActive(bool value);
  /// Runs the command text as a statement without rows, and answers how many rows it changed.
  std::int64_t Execute();

 private:
  Provider& Attached() const;

  Command command_;
  Provider* provider_ = nullptr;
};

}  // namespace rvx
