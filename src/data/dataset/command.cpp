#include "data/command.h"

#include <algorithm>

#include "data/connection.h"
#include "foundation/session.h"
#include "platform/sql/sql_scanner.h"

namespace rvx {
namespace {

constexpr std::string_view kPlaceholder = "':value'";

bool CodeContains(std::string_view sql, SqlSyntax syntax, std::string_view word) {
  return std::ranges::any_of(ScanSql(sql, syntax), [word](const SqlSpan& span) {
    return span.kind == SqlSpan::Kind::Code && ContainsText(span.text, word);
  });
}

/// Reduces the line breaks and runs of spaces in code to one space. A line comment keeps the break that ends it.
std::string OnOneLine(std::string_view sql, SqlSyntax syntax) {
  std::string line;
  for (const auto& [kind, text] : ScanSql(sql, syntax)) {
    if (kind != SqlSpan::Kind::Code) {
      line += text;
      continue;
    }
    for (const char c : text) {
      if (c != ' ' && c != '\r' && c != '\n') {
        line += c;
      } else if (!line.ends_with(' ')) {
        line += ' ';
      }
    }
  }
  return Trim(line);
}

}  // namespace

void Command::SetText(std::string_view text) {
  // Even the same text starts afresh: a value that a caller leaves out is null, never what an earlier call gave.
  text_ = text;
  qrn_dateparams_.clear();
  converts_dates_itself_ = false;
  StringList names;
  for (const SqlParameter& parameter : FindSqlParameters(text_, SqlSyntaxOf(connection_->DbType))) {
    names.emplace_back(parameter.name);
  }
  params_.Reset(names);
}

void Command::RewriteDateParam(const std::string& name, const TGeneralFunctions& gf) {
  if (gf.datemode == "8909mode") {
    WrapOnce(LowerCase(name), gf.DbDateString);
  } else {
    WrapUnlessWrapped(name, gf.DbDateString);
  }
}

void Command::WrapOnce(const std::string& name, std::string_view date_string) {
  if (converts_dates_itself_ || std::ranges::count(qrn_dateparams_, name) != 0) return;
  if (qrn_dateparams_.empty()) {
    const SqlSyntax syntax = SqlSyntaxOf(connection_->DbType);
    converts_dates_itself_ = CodeContains(text_, syntax, TrimView(date_string.substr(0, date_string.find('('))));
    if (converts_dates_itself_) return;
    text_ = OnOneLine(text_, syntax);
  }
  Wrap(name, TrimView(date_string));
  qrn_dateparams_.push_back(name);
}

void Command::WrapUnlessWrapped(const std::string& name, std::string_view date_string) {
  const std::vector<SqlParameter> parameters = FindSqlParameters(text_, SqlSyntaxOf(connection_->DbType));
  const auto first = std::ranges::find_if(parameters, [&](const SqlParameter& p) { return SameText(p.name, name); });
  if (first == parameters.end()) return;
  const std::string_view opening = date_string.substr(0, date_string.find(kPlaceholder));
  if (!EndsWithText(std::string_view(text_).substr(0, first->offset), opening)) Wrap(name, date_string);
}

void Command::Wrap(std::string_view name, std::string_view date_string) {
  const std::string converted = ReplaceAll(date_string, kPlaceholder, ":" + std::string(name));
  text_ = ReplaceSqlParameters(text_, SqlSyntaxOf(connection_->DbType), [&](std::string_view found) {
    return SameText(found, name) ? converted : ":" + std::string(found);
  });
}

}  // namespace rvx
