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

void WriteFirstRow(ProviderState& state, const LongValueRows& rows, OldRow old_row) {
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
