#pragma once

#include <fmt/core.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/command.h"
#include "data/connection.h"
#include "foundation/session.h"
#include "platform/error.h"
#include "platform/sql/sql_result.h"
#include "platform/sql/statement_effect.h"
#include "platform/stopwatch.h"

namespace rvx {

bool IsLostConnection(const Exception& error);

/// A dataset's way to its database and its session: runs statements, recovers a lost connection, traces and logs.
class DatabaseLink {
 public:
  DatabaseLink(TConnection& connection, TGeneralFunctions& gf) : connection(connection), gf(gf) {}

  // One attempt each.
  SqlResult Query(const Command& command);
  void Execute(const Command& command);
  StringList CallProcedure(std::string_view name, const StringList& inputs, std::size_t output_count);

  std::int64_t rows_affected() const { return rows_affected_; }
  void ApplyTimeout();

  /// Reconnects when `error` is a lost connection and the session allows it. True when the statement that failed may
  /// then be sent again: it was outside a transaction, and either never reached the server, or is `read`, the text
  /// of a read, whose repeat cannot write. Where the database has read-only transactions, the next Query sends it
  /// inside one, and a write that it hides is refused there; elsewhere only its text can tell.
  bool Recovered(const Exception& error, const Command* read = nullptr);
  bool Reconnect();

  /// Runs `attempt` until it succeeds or fails beyond recovery. `read` as for Recovered.
  template <typename Attempt>
  auto Recovering(const Attempt& attempt, const Command* read = nullptr) {
    for (;;) {
      try {
        return attempt();
      } catch (const Exception& error) {
        if (!Recovered(error, read)) throw;
      }
    }
  }

  std::string Literal(std::string_view text) const;
  std::string DateText(TDateTime moment) const;
  std::string LowerTableNames(std::string_view sql, std::string_view keyword) const;

  bool Tracing() const { return gf.DoDebug.Active(); }
  template <typename... Args>
  void Trace(fmt::format_string<const Args&...> format, const Args&... args) const {
    if (Tracing()) gf.DoDebug.Msg(fmt::format(format, args...));
  }
  void TraceParam(const TParam& param) const;
  void Log(std::string_view method, std::string_view message) const { gf.LogFailure("uXDS", method, message); }
  /// Adds to the session's database time, and answers the milliseconds.
  int AddTimeTaken(const Stopwatch& watch);

  TConnection& connection;
  TGeneralFunctions& gf;

 private:
  std::int64_t rows_affected_ = 0;
  /// Set by Recovered for the next statement alone: it may have run already.
  bool repeat_read_only_ = false;
};

}  // namespace rvx
