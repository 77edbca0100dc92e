#include "provider/provider_state.h"

#include <fmt/core.h>

#include <algorithm>

#include "data/all_or_nothing.h"
#include "data/db_manager.h"
#include "foundation/sql_text.h"
#include "platform/files.h"
#include "platform/sql/sql_literal.h"

namespace rvx {
namespace {

/// The scratch files of ScratchFile that hold definitions, named by a prefix and the session's number, and the
/// unfinished files of AtomicFile. An attachment that is shown lies in "temp" too, under a name of its own.
bool IsScratchFile(std::string_view name) {
  const auto numbered = [&](std::string_view prefix) {
    return name.starts_with(prefix) && name.size() > prefix.size() &&
           std::ranges::all_of(name.substr(prefix.size()), [](char c) { return c >= '0' && c <= '9'; });
  };
  return numbered("xmlmemo") || numbered("xmlblob") || IsUnfinishedFile(name);
}

}  // namespace

ProviderState::ProviderState(TDBManager& manager)
    : dbm(manager),
      gf(*manager.gf),
      x(NewDataset()),
      q(NewDataset()),
      forcds(NewDataset()),
      remote(gf),
      temp_writing({{"xmlmemo*", "xmlblob*", std::string(kUnfinishedFiles)}, IsScratchFile}),
      cache(gf) {
  // Entering the folders removes what killed providers left there.
  try {
    Folder("temp");
    cache.Folder();
  } catch (const EOSError&) {
    // A start folder that cannot be written holds nothing of ours.
  }
}

const std::string& ProviderState::DbType() const { return dbm.Connection->DbType; }

std::string ProviderState::Literal(std::string_view text) const { return SqlLiteral(DbType(), text); }

std::string ProviderState::Equals(std::string_view column, std::string_view text, std::string_view equals) const {
  const std::string comparison = fmt::format("{}{}{}", column, equals, Literal(text));
  return text.empty() ? fmt::format("({} or {} is null)", comparison, column) : comparison;
}

std::string ProviderState::Lower(std::string_view expression) const {
  return fmt::format("{}({})", gf.SQLLower, expression);
}

std::string ProviderState::LowerLiteral(std::string_view text) const {
  const std::string literal = Literal(LowerCase(text));
  // Beyond ASCII, only the database knows what it makes of a capital.
  return CharCount(text) == text.size() ? literal : Lower(literal);
}

std::string ProviderState::ServerStamp() const { return ConvertToDBDateTime(DbType(), dbm.GetServerDateTime()); }

std::unique_ptr<TXDS> ProviderState::NewDataset() const { return dbm.GetXDS(); }

void ProviderState::SparingTransaction(const std::function<void()>& work) const {
  // Only PostgreSQL needs the savepoint, and on the others a change to a table would end it.
  if (DbType() != "postgre" || !dbm.Connection->InTransaction()) return work();
  AllOrNothing unit(dbm);
  work();
  unit.Commit();
}

Failure ProviderState::Attempt(std::string_view operation, const std::function<void()>& work) const {
  try {
    SparingTransaction(work);
    return std::nullopt;
  } catch (const Exception& error) {
    LogFailure(operation, error.what());
    return error.what();
  }
}

fs::path ProviderState::Folder(std::string_view name) const {
  fs::path folder = LocalPath(gf.StartPath) / name;
  ForceDirectories(folder);
  if (name == "temp") temp_writing.Enter(folder);
  return folder;
}

void ProviderState::LogFailure(std::string_view operation, std::string_view message) const {
  gf.LogFailure("uQrprovider", operation, message);
}

void Execute(TXDS& dataset, std::string_view sql) {
  dataset.close();
  dataset.SetSqlText(sql);
  dataset.execsql();
}

TClientDataSet& PrepareBuffered(TXDS& dataset, std::string_view sql) {
  dataset.close();
  dataset.SetBuffered(true);
  dataset.CDS->SetCommandText(sql);
  return *dataset.CDS;
}

TClientDataSet& OpenBuffered(TXDS& dataset, std::string_view sql) {
  TClientDataSet& rows = PrepareBuffered(dataset, sql);
  dataset.open();
  return rows;
}

}  // namespace rvx
