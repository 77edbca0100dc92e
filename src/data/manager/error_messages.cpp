#include <fmt/core.h>

#include <optional>

#include "data/manager/steps.h"
#include "foundation/environment.h"
#include "platform/numbers.h"
#include "platform/sql/sql_literal.h"

namespace rvx {
namespace {

constexpr auto npos = std::string_view::npos;

/// What follows `word` and `skipped` more characters. The word must be there.
std::string_view Behind(std::string_view text, std::string_view word, std::size_t skipped) {
  return text.substr(std::min(text.find(word) + word.size() + skipped, text.size()));
}

/// What stands before `mark`, less its last `dropped` characters; empty without the mark.
std::string_view Ahead(std::string_view text, std::string_view mark, std::size_t dropped) {
  const auto end = text.find(mark);
  return end == npos ? "" : TrimView(text.substr(0, end - std::min(dropped, end)));
}

std::string_view IndexName(std::string_view message, std::string_view word) {
  if (!Contains(message, word)) return "";
  std::string_view name = TrimView(Behind(message, word, 1));
  if (name.size() < 2) return "";
  name.remove_prefix(1);
  name = name.substr(0, Contains(name, " ") ? name.find(' ') : name.size() - 1);
  // With its closing quote, the name would match no row.
  return name.substr(0, name.find_first_of("'`"));
}

std::string_view ConstraintName(std::string_view kind, std::string_view message) {
  const bool is_mysql = kind == "mysql";
  const std::string_view word = is_mysql ? "CONSTRAINT" : "constraint";
  if (!Contains(message, word)) return IndexName(message, is_mysql ? "INDEX" : "index");
  const std::string_view rest = TrimView(Behind(message, word, 2));
  if (kind != "oracle") return Ahead(rest, is_mysql ? " " : ".", 1);
  const std::string_view with_owner = Ahead(rest, "violated", 2);
  return Contains(with_owner, ".") ? TrimView(Behind(with_owner, ".", 0)) : "";
}

/// The text of an Oracle error that the application raised itself.
std::optional<std::string> OwnOracleText(const TGeneralFunctions& gf, std::string_view message) {
  if (gf.OraErrFrom <= 0 || gf.OraErrTo <= 0) return std::nullopt;
  const std::optional<int> number = TryStrToInt(Ahead(Behind(message, "ORA-", 0), ":", 0));
  if (!number || *number < gf.OraErrFrom || *number > gf.OraErrTo) return std::nullopt;
  const std::string_view text = Behind(message, ":", 0);
  return std::string(text.substr(0, text.find("ORA-")));
}

}  // namespace

std::string TDBManager::GetQuarneMsg(std::string_view ErrMsg) {
  const std::string kind = Connection != nullptr ? Connection->DbType : "";
  const bool is_oracle = kind == "oracle" && Contains(ErrMsg, "ORA-");
  std::string name;
  if (is_oracle || kind == "ms sql" || kind == "mysql") {
    if (const auto own = is_oracle ? OwnOracleText(*gf, ErrMsg) : std::nullopt) return *own;
    if (!gf->QrConstraintExist) return std::string(ErrMsg);
    name = ConstraintName(kind, ErrMsg);
  }
  gf->DoDebug.Msg("Constraint Name  = " + name);
  if (name.empty()) return std::string(ErrMsg);

  const auto row = BufferedQuery(fmt::format("select msg from qrconstraints where {}(constraint_name) = {}",
                                             gf->SQLLower, SqlLiteral(kind, LowerCase(name))));
  row->open();
  return row->CDS->IsEmpty() ? std::string(ErrMsg) : row->CDS->FieldByName("msg").AsString();
}

void TDBManager::update_errorlog(std::string_view sname, std::string_view errmsg) {
  if (Connection == nullptr) return;
  const std::string kind = gf->RemoteLogin ? gf->remotedbType : Connection->DbType;
  const auto insert =
      BufferedQuery(fmt::format("insert into qrerrorlog values({},{},{},{},{})",
                                SqlLiteral(kind, gf->username.empty() ? GetUserFromWindows() : gf->username),
                                gf->DateLiteral(kind, GetServerDateTime()), SqlLiteral(kind, sname),
                                SqlLiteral(kind, gf->execActName), SqlLiteral(kind, errmsg)));
  try {
    gf->RemoteLogin ? insert->open() : insert->execsql();
  } catch (const Exception& failure) {
    LogFailure(*this, "update_errorlog", failure.what());
    gf->DoDebug.Msg(failure.what());
  }
}

}  // namespace rvx
