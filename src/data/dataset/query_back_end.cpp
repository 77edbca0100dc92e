#include "data/dataset/query_back_end.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "data/dataset/param_values.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

constexpr std::array kClientStacks = {
    ClientStack{"ado", "ado query : ", "AssignCdsParamsToAdoParams", "AStoredProcExec", true},
    ClientStack{"dbx", "dbx query : ", "AssignCdsParamsToDbxParams", "DStoredProcExec", false},
};

/// The keyword that stands before the table names of a statement with that beginning.
struct TableKeyword {
  std::string_view beginning;
  std::string_view keyword;
};

constexpr TableKeyword kTableKeywords[] = {
    {"delete ", " from "}, {"select ", " from "},  {"update ", " update "}, {"insert ", " into "},
    {"alter ", " table "}, {"create ", " table "}, {"drop ", " table "},
};

}  // namespace

const ClientStack* FindClientStack(std::string_view driver) {
  const auto found = std::ranges::find(kClientStacks, driver, &ClientStack::driver);
  return found == kClientStacks.end() ? nullptr : &*found;
}

void QueryBackEnd::SetText(std::string_view text) {
  command_.SetText(text);
  rows_.Close();
}

bool QueryBackEnd::LowersTableNames() const { return !stack_.ado && link_.gf.lowercase_tablenames; }

std::string QueryBackEnd::TableName(std::string_view table) const {
  return LowersTableNames() ? LowerCase(table) : std::string(table);
}

void QueryBackEnd::LowerQueryTables() {
  if (LowersTableNames()) command_.Reword(link_.LowerTableNames(command_.text(), " from "));
}

void QueryBackEnd::LowerStatementTables() {
  if (!LowersTableNames()) return;
  for (const auto& [beginning, keyword] : kTableKeywords) {
    if (!StartsWithText(command_.text(), beginning)) continue;
    // A keyword is only found after a space.
    const std::string lead = keyword.ends_with(beginning) ? " " : "";
    command_.Reword(link_.LowerTableNames(lead + command_.text(), keyword));
    return;
  }
}

void QueryBackEnd::SqlTimeout() {
  if (!stack_.ado) return;
  link_.ApplyTimeout();
  link_.Trace("SqlTimeout for Sqlserver : {}\r\n", link_.connection.dbtimeout);
}

void QueryBackEnd::Fetch() {
  LowerQueryTables();
  Load();
}

void QueryBackEnd::Load() {
  rows_.Close();
  rows_.Load(link_.Query(command_), stack_.ado ? Decimals::AsFloats : Decimals::Exact);
}

void QueryBackEnd::Send() {
  LowerStatementTables();
  link_.Execute(command_);
}

void QueryBackEnd::Open() {
  rows_.Close();
  link_.Trace("{}", command_.text());
  LowerQueryTables();
  link_.gf.sql_query.assign(stack_.query_prefix).append(command_.text());
  SqlTimeout();
  Load();
}

void QueryBackEnd::Execute() {
  link_.Trace("{}", command_.text());
  SqlTimeout();
  Send();
}

void QueryBackEnd::AssignParam(int position, std::string_view value, std::string_view type) {
  if (stack_.ado) {
    AssignAdoParam(position, value, type);
  } else {
    AssignDbxParam(position, value, TypeLetter(type));
  }
}

void QueryBackEnd::AssignAdoParam(int position, std::string_view value, std::string_view type) {
  constexpr std::string_view kTag = "AAssignParam";
  try {
    // Only a date is converted, and only under the lower-case letter. A number goes as its text, for a double would
    // lose digits of a large amount; one that is none goes as it came.
    const std::optional<std::string> number = TypeLetter(type) == 'n' ? NumberText(value) : std::nullopt;
    const char letter = type == "d" ? 'd' : 'c';
    if (AssignByLetter(command_, position, {number ? *number : value, letter}, link_, kTag)) rows_.Close();
  } catch (const Exception& error) {
    link_.Log(kTag, error.what());
    link_.Trace("{}", error.what());
  }
}

void QueryBackEnd::AssignDbxParam(int position, std::string_view value, char letter) {
  link_.Trace("Param Type = {}", letter);
  if (AssignByLetter(command_, position, {value, letter}, link_, "DAssignParam")) rows_.Close();
}

bool QueryBackEnd::FindRecord(std::string_view table, std::string_view where) {
  SetText(fmt::format("select * from {} where {}", TableName(table), where));
  link_.Trace("{}", command_.text());
  link_.Recovering([&] { Load(); }, &command_);
  const bool found = !rows_.IsEmpty();
  SetText("");
  return found;
}

void QueryBackEnd::Delete(std::string_view table, std::string_view where) {
  SetText(WithCondition("delete from " + TableName(table), where, kLineBreak));
  link_.Recovering([&] {
    SqlTimeout();
    link_.Execute(command_);
  });
}

bool QueryBackEnd::Write(const RowWrite& write) {
  if (!stack_.ado && link_.connection.DbType != "postgre") return WriteWithParams(write);
  WriteWithLiterals(write);
  return true;
}

bool QueryBackEnd::WriteWithParams(const RowWrite& write) {
  if (!write.Ready()) return false;
  const RowLists lists = write.row.BuildParamLists();
  SetText(lists.Statement(TableName(write.table), write.where, kLineBreak));
  BindParameters(*this, lists);
  link_.Trace("{}", command_.text());
  link_.Recovering([&] { link_.Execute(command_); });
  return true;
}

void QueryBackEnd::WriteWithLiterals(const RowWrite& write) {
  constexpr int kAttempts = 9;
  const bool quoted = stack_.ado && link_.connection.DbType == "ms sql";
  const std::string table = quoted ? '"' + write.table + '"' : TableName(write.table);
  for (int failures = 0;;) {
    try {
      if (!write.Ready()) return;
      SetText(write.row.BuildLiteralLists().Statement(table, write.where, kLineBreak));
      link_.Trace("{}", command_.text());
      SqlTimeout();
      link_.Execute(command_);
      return;
    } catch (const Exception& error) {
      link_.Log(write.where ? "aupdate" : "ainsert", error.what());
      const bool again = IsLostConnection(error) ? link_.Recovered(error) : write.before_post && ++failures < kAttempts;
      if (!again) throw;
    }
  }
}

}  // namespace rvx
