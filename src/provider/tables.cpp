// TQrProvider: tables, columns and constraints.

#include <fmt/core.h>

#include <algorithm>
#include <array>

#include "data/db_manager.h"
#include "platform/desktop.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"
#include "provider/table_dialect.h"

namespace rvx {
namespace {

const TableDialect& Dialect(const ProviderState& state) { return TableDialect::Of(state.DbType()); }

std::string SqlTableName(const ProviderState& state, std::string_view table) {
  return Dialect(state).Name(UpperCase(table));
}

std::string ColumnType(const ProviderState& state, std::string_view letter, int width, int decimals) {
  return Dialect(state).ColumnType(letter, width, decimals, state.gf.MsSql_Unicode_Char == "N");
}

std::string AlterTable(const ProviderState& state, std::string_view table, std::string_view change) {
  return fmt::format("Alter table {} {}", SqlTableName(state, table), change);
}

Failure Run(const ProviderState& state, std::string_view operation, std::string_view sql) {
  return state.Attempt(operation, [&] { Execute(*state.q, sql); });
}

/// Ends the transaction either way, whoever began it.
Failure RunAndCommit(const ProviderState& state, std::string_view operation, std::string_view sql) {
  TDBManager& dbm = state.dbm;
  const std::string& connection = state.gf.connectionname;
  try {
    if (!dbm.InTransaction()) dbm.StartTransaction(connection);
    Execute(*state.q, sql);
    if (dbm.InTransaction()) dbm.Commit(connection);
    return std::nullopt;
  } catch (const Exception& error) {
    state.LogFailure(operation, error.what());
    if (dbm.InTransaction()) dbm.RollBack(connection);
    return error.what();
  }
}

bool SaysAlreadyGone(std::string_view message) {
  constexpr std::array kPhrases{"table does not exist", "field not found in table", "invalid column name"};
  return std::ranges::any_of(kPhrases, [&](std::string_view phrase) { return ContainsText(message, phrase); });
}

void Show(const std::string& text) { CurrentDialogs().ShowMessage(text); }

}  // namespace

std::string TQrProvider::GetJoinStr(const std::string& Fname, const std::string& DType, int Width, int Dec) const {
  return Dialect(*state_).Name(Fname) + ColumnType(*state_, DType, Width, Dec);
}

void TQrProvider::CreateTable(const std::string& TableName, const std::string& FName) {
  if (state_->gf.RemoteLogin) {
    state_->remote.Call(requests::kCreateTable, {TableName, FName});
    return;
  }
  const TableDialect& dialect = Dialect(*state_);
  const std::string columns = FName.empty() ? fmt::format("{}id {}", TableName, dialect.id_type) : FName;
  const std::string sql = fmt::format("Create Table {}{}({}){}", SqlTableName(*state_, TableName),
                                      dialect.brackets ? " " : "", columns, dialect.table_options);
  if (const Failure failure = Run(*state_, "CreateTable", sql)) Show("TablesCreated ~ " + TableName + "  " + *failure);
}

bool TQrProvider::CreateField(const std::string& TableName, const std::string& FName, const std::string& DType,
                              int FWidth, int FDec) {
  if (state_->gf.RemoteLogin) {
    state_->remote.Call(requests::kCreateField,
                        {TableName, FName, DType, std::to_string(FWidth), std::to_string(FDec)});
    return true;
  }
  const std::string definition = GetJoinStr(FName, DType, FWidth, FDec);
  const Failure failure = RunAndCommit(*state_, "CreateField", AlterTable(*state_, TableName, "add " + definition));
  if (failure && !IsQrnDefStructure) {
    Show(failure->empty() ? "Not able to create field '" + definition + "'" : *failure + "\r" + definition);
  }
  return !failure;
}

std::string TQrProvider::EditField(const std::string& TableName, const std::string& FName, const std::string& DType,
                                   int FWidth, int FDec) {
  if (state_->gf.RemoteLogin) {
    const RemoteReply reply = state_->remote.Call(
        requests::kEditField, {TableName, FName, DType, std::to_string(FWidth), std::to_string(FDec)});
    return SameText(TrimView(reply.text), "field edited successfully") ? "" : reply.text;
  }
  const TableDialect& dialect = Dialect(*state_);
  const std::string change = fmt::format("{} {}{}{}", dialect.change_column, dialect.Name(FName), dialect.change_to,
                                         ColumnType(*state_, DType, FWidth, FDec));
  const Failure failure = RunAndCommit(*state_, "EditField", AlterTable(*state_, TableName, change));
  if (!failure) return "";
  Show(failure->empty() ? "Not able to modify field '" + GetJoinStr(FName, DType, FWidth, FDec) + "'"
                        : "Column to be modified must be empty to decrease width or decimal.");
  return "error";
}

void TQrProvider::Deletefields(const std::string& TableName, const std::string& FieldName) {
  if (state_->gf.RemoteLogin) {
    state_->remote.Call(requests::kDeleteFields, {TableName, FieldName});
    return;
  }
  const TableDialect& dialect = Dialect(*state_);
  const std::string change = fmt::format("{} {}", dialect.drop_column, dialect.Name(FieldName));
  const Failure failure = Run(*state_, "Deletefields", AlterTable(*state_, TableName, change));
  if (failure && !SaysAlreadyGone(*failure)) Show("Not able to drop field '" + FieldName + "'\r" + *failure);
}

void TQrProvider::DropTable(const std::string& TableName) {
  if (state_->gf.RemoteLogin) {
    state_->remote.Call(requests::kDropTable, {TableName});
  } else if (const Failure failure = Run(*state_, "DropTable", "Drop Table " + UpperCase(TableName))) {
    Show("Cannot Drop Table  ~ " + TableName + "  " + *failure);
  }
}

void TQrProvider::AddConstraint(const std::string& TableName, const std::string& Constraints) {
  if (state_->gf.RemoteLogin) {
    state_->remote.Call(requests::kAddConstraint, {TableName, Constraints});
    return;
  }
  const std::string change = fmt::format("add {} {}", Dialect(*state_).constraint, Constraints);
  Run(*state_, "AddConstraint", AlterTable(*state_, TableName, change));
}

void TQrProvider::DropConstraint(const std::string& TableName, const std::string& Constraints) {
  if (state_->gf.RemoteLogin) {
    state_->remote.Call(requests::kDropConstraint, {TableName, Constraints});
    return;
  }
  const TableDialect& dialect = Dialect(*state_);
  std::string change = fmt::format("drop {} {}", dialect.constraint, Constraints);
  if (dialect.drops_keys)
    change = Constraints.starts_with('P') ? "drop primary key " : "drop foreign key " + Constraints;
  Run(*state_, "DropConstraint", AlterTable(*state_, TableName, change));
}

bool TQrProvider::TableFound(const std::string& Tablename) {
  const std::string select = "Select * from " + SqlTableName(*state_, Tablename);
  return !state_->Attempt("TableFound", [&] {
    if (state_->gf.RemoteLogin) return OpenBuffered(*state_->forcds, select).SetActive(true);
    state_->q->close();
    state_->q->SetSqlText(select + (Dialect(*state_).brackets ? "  where 1=2 " : " where 1=2 "));
    state_->q->SetActive(true);
  });
}

bool TQrProvider::FieldFound(const std::string& FldName, const std::string& TblName) {
  const std::unique_ptr<TXDS> dataset = state_->NewDataset();
  return !state_->Attempt("FieldFound", [&] {
    TClientDataSet& rows = OpenBuffered(*dataset, fmt::format("select {} from {} where 1=2", FldName, TblName));
    if (state_->gf.RemoteLogin) rows.SetActive(true);
  });
}

}  // namespace rvx
