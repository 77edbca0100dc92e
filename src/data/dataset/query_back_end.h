#pragma once

#include <string>
#include <string_view>

#include "data/dataset/back_end.h"
#include "data/dataset/database_link.h"
#include "platform/sql/memory_table.h"

namespace rvx {

/// How the ADO and the dbExpress form differ.
struct ClientStack {
  std::string_view driver;
  /// Starts the session's record of the last query.
  std::string_view query_prefix;
  // Log tags.
  std::string_view copy_params;
  std::string_view stored_procedure;
  /// ADO sets a time-out on its commands, reads decimals as floats and writes rows with literals. dbExpress minds
  /// the session's `lowercase_tablenames` and marks its memo files as UTF-8.
  bool ado;
};

/// Null for a driver that is neither "ado" nor "dbx".
const ClientStack* FindClientStack(std::string_view driver);

/// The query of a dataset, run directly on the connection.
class QueryBackEnd : public BackEnd {
 public:
  QueryBackEnd(const ClientStack& stack, DatabaseLink& link) : stack_(stack), link_(link), command_(link.connection) {}

  const Command& command() const override { return command_; }
  void Open() override;
  void Close() override { rows_.Close(); }
  void Execute() override;
  void AssignParam(int position, std::string_view value, std::string_view type) override;
  bool Write(const RowWrite& write) override;
  bool FindRecord(std::string_view table, std::string_view where) override;
  void Delete(std::string_view table, std::string_view where) override;

  const ClientStack& stack() const { return stack_; }
  TParams& params() { return command_.params(); }
  MemoryTable& rows() { return rows_; }
  /// Closes the query.
  void SetText(std::string_view text);
  /// `table` as this connection must be given it.
  std::string TableName(std::string_view table) const;

  // One attempt at the statement, without trace or recovery.
  void Fetch();
  void Send();
  /// Sets and traces the command time-out, where the stack has one.
  void SqlTimeout();

 private:
  void Load();
  bool LowersTableNames() const;
  void LowerQueryTables();
  void LowerStatementTables();
  void AssignAdoParam(int position, std::string_view value, std::string_view type);
  void AssignDbxParam(int position, std::string_view value, char letter);
  void WriteWithLiterals(const RowWrite& write);
  bool WriteWithParams(const RowWrite& write);

  const ClientStack& stack_;
  DatabaseLink& link_;
  Command command_;
  MemoryTable rows_;
};

}  // namespace rvx
