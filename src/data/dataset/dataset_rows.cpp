// TXDS: row editing.

#include "data/dataset.h"
#include "data/dataset/dataset_state.h"

namespace rvx {
namespace {

bool OnAccess(const DatabaseLink& link) { return link.connection.DbType == "access"; }

std::string DoubleQuoted(std::string_view table) { return '"' + std::string(table) + '"'; }

void WriteRow(TXDS& dataset, DatasetState& state, std::string_view table, std::optional<std::string> where) {
  RowWrite write{std::string(table), std::move(where), state.submitted};
  if (dataset.BeforePost) write.before_post = [&dataset] { dataset.BeforePost(dataset); };
  const Stopwatch watch;
  if (!state.Rows().Write(write)) return;
  state.link.AddTimeTaken(watch);
  dataset.ClearEdit();
}

/// Access refuses a delete for as long as another user holds the page.
void DeleteOnAccess(DatasetState& state, std::string_view table, std::string_view where) {
  constexpr int kAttempts = 99;
  for (int attempt = 1;; ++attempt) {
    try {
      return state.Rows().Delete(DoubleQuoted(table), where);
    } catch (const Exception& error) {
      state.link.Log("DeleteRecord", error.what());
      if (attempt == kAttempts || IsLostConnection(error)) throw;
    }
  }
}

}  // namespace

void TXDS::Submit(std::string_view FieldName, std::string_view FieldValue, std::string_view DataType) {
  state_->submitted.Submit(FieldName, FieldValue, TypeLetter(DataType));
}

void TXDS::ClearEdit() {
  state_->submitted.Clear();
  Updatetable_.clear();
  updatecondition_.clear();
  // Inserting stays, so that columns posted without a new Append fail instead of vanishing.
  Editing = false;
}

void TXDS::Append(std::string_view table) {
  Edit(table, "");
  Editing = false;
  Inserting = true;
}

void TXDS::Edit(std::string_view table, std::string_view where) {
  state_->submitted.Clear();
  Updatetable_ = table;
  updatecondition_ = where;
  Editing = true;
  Inserting = false;
}

void TXDS::Post() {
  if (Editing) {
    update(Updatetable_, updatecondition_);
  } else if (Inserting) {
    insert(Updatetable_);
  }
  ClearEdit();
}

void TXDS::insert(std::string_view table) { WriteRow(*this, *state_, table, std::nullopt); }

void TXDS::update(std::string_view table, std::string_view where) {
  WriteRow(*this, *state_, table, std::string(where));
}

void TXDS::AddOrEdit(std::string_view table, std::string_view where) {
  if (FindRecord(table, where)) {
    update(table, where);
  } else {
    insert(table);
  }
}

bool TXDS::FindRecord(std::string_view table, std::string_view where) {
  return state_->Rows().FindRecord(OnAccess(state_->link) ? DoubleQuoted(table) : std::string(table), where);
}

void TXDS::DeleteRecord(std::string_view table, std::string_view where) {
  if (OnAccess(state_->link)) return DeleteOnAccess(*state_, table, where);
  const Stopwatch watch;
  state_->Rows().Delete(table, where);
  state_->link.AddTimeTaken(watch);
}

std::string TXDS::GenerateInsertQuery(std::string_view TableName) {
  return state_->submitted.BuildLiteralLists().Statement(TableName, std::nullopt) + ";";
}

}  // namespace rvx
