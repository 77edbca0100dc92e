// TXDS: memo, blob and stream values.

#include <fmt/format.h>

#include "data/dataset.h"
#include "data/dataset/dataset_state.h"
#include "platform/files.h"

namespace rvx {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool KeepsEdgeBlanks(DatasetState& state) {
  return state.Query().stack().ado && state.link.connection.DbType == "ms sql";
}

std::string TrimmedText(DatasetState& state, std::string_view column) {
  return Trim(state.Query().rows().FieldByName(column).AsString());
}

}  // namespace

std::string_view TXDS::ReadRaw(std::string_view fname) { return state_->Query().rows().FieldByName(fname).AsRaw(); }

void TXDS::ReadMemo(std::string_view fname, const fs::path& filename) {
  if (KeepsEdgeBlanks(*state_)) return ReadBlob(fname, filename);
  const std::string mark(state_->Query().stack().ado ? "" : kByteOrderMark);
  WriteFile(filename, mark + TrimmedText(*state_, fname));
}

void TXDS::ReadBlob(std::string_view fname, const fs::path& filename) { WriteFile(filename, ReadRaw(fname)); }

void TXDS::ReadStream(std::string_view fname, std::string_view sname, std::string& stm) {
  if (KeepsEdgeBlanks(*state_) || sname == "tstructs") {
    stm += ReadRaw(fname);
  } else {
    stm += TrimmedText(*state_, fname);
  }
}

void TXDS::WriteMemo(std::string_view fname, std::string_view table, std::string_view where, const fs::path& filename) {
  const std::string text = ReadFile(filename);
  const bool as_it_is = state_->Query().stack().ado;
  WriteStream(fname, table, where, as_it_is ? text : TrimView(WithoutByteOrderMark(text)), false);
}

void TXDS::WriteBlob(std::string_view fname, std::string_view table, std::string_view where, const fs::path& filename) {
  WriteStream(fname, table, where, ReadFile(filename), true);
}

void TXDS::WriteStream(std::string_view fname, std::string_view table, std::string_view where, std::string_view stm,
                       bool isblob) {
  DatabaseLink& link = state_->link;
  // A command of its own, so that the dataset may stay open on the rows that are being written.
  Command command(*Connection);
  command.SetText(
      fmt::format("UPDATE {} SET {} = :MemoParam WHERE {}", state_->Query().TableName(table), fname, where));
  command.params()[0].Set(isblob ? ftBlob : ftMemo, stm);
  link.Trace("{}", command.text());
  link.Recovering([&] { link.Execute(command); });
}

}  // namespace rvx
