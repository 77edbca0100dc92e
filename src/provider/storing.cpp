#include "provider/storing.h"

#include <fmt/core.h>

#include "data/all_or_nothing.h"
#include "data/db_manager.h"
#include "platform/files.h"
#include "provider/checked_input.h"
#include "provider/provider_state.h"

namespace rvx {

ScratchFile::ScratchFile(const ProviderState& state, std::string_view prefix, std::string_view extension)
    : path(state.Folder("temp") / CheckedFileName(fmt::format("{}{}{}", prefix, state.gf.GetNumber(), extension))) {}

ScratchFile::~ScratchFile() { TryDeleteFile(path); }

namespace {

/// How a kind of database makes a second writer of one key wait until the first has committed. Without it, where a
/// deletion that finds nothing locks nothing, two writers of a new key would both insert it. MariaDB's gap locks and
/// SQLite's single writer do as much already.
struct KeyLock {
  std::string_view kind;
  std::string_view statement;
};

constexpr KeyLock kKeyLocks[] = {
    {"postgre", "select pg_advisory_xact_lock(hashtext({0}), hashtext({1}))"},
    // The resource holds at most 255 characters; keys that share them only wait for each other.
    {"ms sql", "exec sp_getapplock @Resource = {2}, @LockMode = 'Exclusive', @LockOwner = 'Transaction'"},
};

/// Held until the transaction ends. Not through `q`, which reports what it executes as changes.
void LockKey(ProviderState& state, const LongValueRows& rows) {
  for (const KeyLock& lock : kKeyLocks) {
    if (lock.kind != state.DbType()) continue;
    const std::string resource = CopyChars(rows.table + ":" + rows.where, 1, 255);
    state.dbm.Execute(fmt::format(fmt::runtime(lock.statement), state.Literal(rows.table), state.Literal(rows.where),
                                  state.Literal(resource)));
  }
}

}  // namespace

void WriteFirstRow(ProviderState& state, const LongValueRows& rows, OldRow old_row) {
  LockKey(state, rows);
  if (old_row == OldRow::Delete) {
    Execute(*state.q, fmt::format("delete from {} where {}", rows.table, rows.where));
  } else {
    // The update would number the further rows 1 too, and the value would be read back several times over.
    state.x->DeleteRecord(rows.table, rows.where + " and blobno > 1");
  }
  state.x->ClearEdit();
  for (const ColumnValue& value : rows.columns) state.x->Submit(value.column, value.value, value.type);
  state.x->AddOrEdit(rows.table, rows.where);
}

void StoreFile(ProviderState& state, const LongValueRows& rows, OldRow old_row, std::string_view blob_column,
               const fs::path& file) {
  AllOrNothing unit(state.dbm);
  WriteFirstRow(state, rows, old_row);
  state.dbm.WriteBlob(blob_column, rows.table, rows.where, file);
  unit.Commit();
}

std::string StoredValue(ProviderState& state, std::string_view column, std::string_view table, std::string_view where,
                        bool is_blob) {
  if (!is_blob) return state.dbm.ReadMemo(column, table, where);
  const ScratchFile blob(state, "xmlblob");
  state.dbm.ReadBlob(column, table, where, blob.path);
  return FileExists(blob.path) ? ReadFile(blob.path) : "";
}

void SaveWhole(ProviderState& state, std::string_view operation, CallersTransaction callers,
               const std::function<void()>& work) {
  const auto ends_transaction = [&] { return callers == CallersTransaction::End && state.dbm.InTransaction(); };
  try {
    AllOrNothing unit(state.dbm);
    work();
    unit.Commit();
    if (ends_transaction()) state.dbm.Commit(state.gf.connectionname);
  } catch (const Exception& failure) {
    state.LogFailure(operation, failure.what());
    if (ends_transaction()) state.dbm.RollBack(state.gf.connectionname);
    throw;
  }
}

}  // namespace rvx
