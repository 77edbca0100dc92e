#include <fmt/core.h>

#include "data/all_or_nothing.h"
#include "data/manager/steps.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

constexpr std::size_t kChunkSize = 30000;

/// Where a long value lies.
struct Place {
  std::string_view column, table, where;

  /// An "or" in the condition must not swallow what narrows it.
  std::string Narrowed(std::string_view by) const {
    return ContainsText(where, " or ") ? fmt::format("({}) and {}", where, by) : fmt::format("{} and {}", where, by);
  }
  std::string Row(std::size_t number) const { return Narrowed(fmt::format("blobno={}", number)); }
};

/// A value that fills its last chunk gets a further, empty one. A text is never cut inside a character.
std::vector<std::string_view> Chunks(std::string_view value, bool is_blob) {
  std::vector<std::string_view> chunks;
  while (value.size() >= kChunkSize) {
    std::size_t size = kChunkSize;
    while (!is_blob && size > kChunkSize - 3 && size < value.size() && (value[size] & 0xC0) == 0x80) --size;
    chunks.push_back(value.substr(0, size));
    value.remove_prefix(size);
  }
  chunks.push_back(value);
  return chunks;
}

/// Makes the rows 2 to `count` as copies of the first, without its long columns.
void CopyFirstRow(TDBManager& dbm, const Place& place, std::size_t count) {
  const auto model = dbm.BufferedQuery(fmt::format("select * from {} where {}", place.table, place.Row(1)));
  model->open();
  const auto copy = dbm.GetXDS();
  for (std::size_t number = 2; number <= count; ++number) {
    for (const TField& field : model->CDS->Fields()) {
      const bool is_date = field.DataType == ftDate || field.DataType == ftDateTime || field.DataType == ftTimeStamp;
      if (field.IsBlob() || field.IsNull() || SameText(field.FieldName, place.column)) continue;
      copy->Submit(field.FieldName, is_date ? field.AsString() : std::string(field.AsRaw()), is_date ? "d" : "c");
    }
    copy->Submit("blobno", std::to_string(number), "n");
    copy->AddOrEdit(place.table, place.Row(number));
  }
}

enum class HigherRows { Delete, Keep };

/// `next_chunk` is asked `count` times.
void Store(TDBManager& dbm, const Place& place, std::size_t count, const std::function<std::string_view()>& next_chunk,
           bool is_blob, HigherRows higher_rows = HigherRows::Delete) {
  AllOrNothing unit(dbm);
  if (higher_rows == HigherRows::Delete) {
    dbm.Execute(fmt::format("delete from {} where {}", place.table, place.Narrowed("blobno>1")));
    dbm.Execute(fmt::format("update {} set blobno=1 where {}", place.table, place.where));
  }
  const auto row = dbm.GetXDS();
  for (std::size_t number = 1; number <= count; ++number) {
    if (number == 2) CopyFirstRow(dbm, place, count);
    row->WriteStream(place.column, place.table, place.Row(number), next_chunk(), is_blob);
    if (row->RowsAffected() == 0 && !dbm.gf->RemoteLogin) {
      throw Exception(fmt::format("There is no row of {} to store {} in", place.table, place.column));
    }
  }
  unit.Commit();
}

void Store(TDBManager& dbm, const Place& place, const std::vector<std::string_view>& chunks, bool is_blob,
           HigherRows higher_rows = HigherRows::Delete) {
  Store(
      dbm, place, chunks.size(), [chunk = chunks.begin()]() mutable { return *chunk++; }, is_blob, higher_rows);
}

std::unique_ptr<TXDS> SelectChunks(TDBManager& dbm, const Place& place, bool cast_to_text = false) {
  auto rows = dbm.GetXDS();
  const std::string text = dbm.MemoColumn(place.column);
  const std::string column =
      cast_to_text && text != place.column ? fmt::format("{} as {}", text, place.column) : std::string(place.column);
  rows->SetSqlText(fmt::format("select {} from {} where {} order by blobno", column, place.table, place.where));
  return rows;
}

std::string JoinedText(TXDS& rows, const Place& place, bool to_file = false) {
  std::string text;
  for (rows.open(); !rows.eof(); rows.next()) text += rows.ReadRaw(place.column);
  const bool keeps_blanks = rows.Connection->DbType == "ms sql" || (place.table == "tstructs" && !to_file);
  return keeps_blanks ? text : Trim(text);
}

}  // namespace

void TDBManager::WriteMemo(std::string_view fname, std::string_view table, std::string_view where,
                           const fs::path& filename, bool Append) {
  const std::string file = ReadFile(filename);
  const std::string_view text = WithoutByteOrderMark(file);
  const bool as_it_is = Connection != nullptr && Connection->Driver == "ado";
  Store(*this, {fname, table, where}, Chunks(as_it_is ? text : TrimView(text), false), false,
        Append ? HigherRows::Keep : HigherRows::Delete);
}

void TDBManager::WriteMemoStream(std::string_view fname, std::string_view table, std::string_view where,
                                 std::string_view stm, bool isblob) {
  const auto rows = SelectChunks(*this, {fname, table, where});
  rows->open();
  if (!rows->isempty()) Store(*this, {fname, table, where}, Chunks(stm, isblob), isblob);
}

void TDBManager::WriteBlob(std::string_view fname, std::string_view table, std::string_view where,
                           const fs::path& filename) {
  File file(filename, File::Mode::Read);
  std::vector<char> chunk(kChunkSize);
  const auto read_chunk = [&] { return std::string_view(chunk.data(), file.Read(chunk)); };
  Store(*this, {fname, table, where}, file.Size() / kChunkSize + 1, read_chunk, true);
}

void TDBManager::WriteBlob(std::string_view fname, std::string_view table, std::string_view where,
                           const fs::path& filename, bool /*HugeBlob*/) {
  Store(*this, {fname, table, where}, {ReadFile(filename)}, true);
}

void TDBManager::WriteCLOB(std::string_view Fieldnm, std::string_view Tablenm, std::string_view Whr,
                           std::string_view FieldVal) {
  if (!FieldVal.empty()) GetXDS()->WriteStream(Fieldnm, Tablenm, Whr, FieldVal, false);
}

std::string TDBManager::MemoColumn(std::string_view fname) const {
  if (Connection->MsDBverno == "Above 2012") return fmt::format("cast({} as text)", fname);
  return std::string(fname);
}

void TDBManager::ReadMemo(std::string_view fname, std::string_view table, std::string_view where,
                          const fs::path& filename) {
  try {
    const Place place{fname, table, where};
    WriteFileAtomically(filename, JoinedText(*SelectChunks(*this, place, true), place, /*to_file=*/true));
  } catch (const Exception& failure) {
    LogFailure(*this, "ReadMemo", failure.what());
    throw;
  }
}

std::string TDBManager::ReadMemo(std::string_view fname, std::string_view table, std::string_view where) {
  const Place place{fname, table, where};
  return JoinedText(*SelectChunks(*this, place, true), place);
}

std::string TDBManager::ReadMemo(std::string_view fname, std::string_view table, std::string_view where,
                                 std::string_view prmval, std::string_view prmtype) {
  const Place place{fname, table, where};
  const auto rows = SelectChunks(*this, place, table != "tstructs");
  gf->DoDebug.Msg("Sql : " + rows->SqlText());
  gf->DoDebug.Msg(fmt::format("Paramval : {}", prmval));
  gf->DoDebug.Msg(fmt::format("ParamTYpe : {}", prmtype));
  gf->DoDebug.Msg("Param List : " + Join(rows->GetParamNames(), "\r\n"));

  const StringList values = Split(prmval, ",");
  for (std::size_t i = 0; i < values.size() && (values.size() == 1 || !values[i].empty()); ++i) {
    const char letter = i < prmtype.size() ? prmtype[i] : 'c';
    // AssignParam would put a default in the place of a value that it cannot read.
    if (letter != 'c') letter == 'n' ? StrToFloat(values[i]) : StrToDateTime(values[i]);
    rows->AssignParam(static_cast<int>(i), values[i], letter == 'c' ? "c" : letter == 'n' ? "n" : "d");
  }
  return JoinedText(*rows, place);
}

void TDBManager::ReadBlob(std::string_view fname, std::string_view table, std::string_view where,
                          const fs::path& filename) {
  AtomicFile file(filename);
  const auto rows = SelectChunks(*this, {fname, table, where});
  for (rows->open(); !rows->eof(); rows->next()) file.Write(rows->ReadRaw(fname));
  file.Commit();
}

void TDBManager::ReadBlob(std::string_view fname, std::string_view table, std::string_view where,
                          const fs::path& filename, bool /*HugeBlob*/) {
  const auto rows = SelectChunks(*this, {fname, table, where});
  rows->open();
  if (rows->isempty()) return DeleteFile(filename);
  while (!rows->eof()) rows->next();
  WriteFileAtomically(filename, rows->ReadRaw(fname));
}

}  // namespace rvx
