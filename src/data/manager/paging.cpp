#include <fmt/core.h>

#include <algorithm>

#include "data/manager/steps.h"
#include "foundation/text.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

constexpr auto npos = std::string_view::npos;

/// A search statement starts with a wrapper of this many characters.
constexpr std::string_view kSearchMark = ":qrn_searchval1";
constexpr std::size_t kSearchWrapperSize = 21;

std::string_view Before(std::string_view text, std::string_view mark) { return text.substr(0, text.find(mark)); }

/// All of `text` when it lacks the mark.
std::string_view After(std::string_view text, char mark) { return text.substr(text.find(mark) + 1); }

/// A statement for MS SQL Server, which numbers rows only by an ordering that stands outside it.
class OrderedStatement {
 public:
  explicit OrderedStatement(std::string_view sql) : statement_(RemoveExtraSpaces(ReplaceAll(sql, "\r\n", " "))) {
    const std::string order_list = TakeOrdering();
    search_ = LowerCase(statement_);
    ReadOrderList(order_list);
    SelectMissingColumns();
  }

  const std::string& statement() const { return statement_; }
  std::string Ordering() const {
    return " order by " + Join(columns_, ",") + (direction_.empty() ? "" : " " + direction_);
  }

 private:
  std::string TakeOrdering() {
    constexpr std::string_view kOrderBy = "order by";
    const std::string lower = LowerCase(statement_);
    const auto start = lower.rfind(kOrderBy);
    if (start == npos) throw Exception("Order by clause is must for SQL pagination. Please check the defined SQL");
    // A query that is wrapped in the derived table ft keeps the end of the wrapper.
    const std::string_view clause = Before(std::string_view(lower).substr(start), ") ft");
    statement_.erase(start, clause.size());
    return Trim(clause.substr(kOrderBy.size()));
  }

  void ReadOrderList(const std::string& order_list) {
    const StringList items = LeadingFields(order_list);
    const bool own_directions = items.size() > 1 && Contains(TrimView(items.front()), " ");
    for (const std::string& item : items) {
      const std::string_view term = TrimView(item);
      const std::string column(Before(term, " "));
      const std::string_view direction = term.substr(column.size());
      if (!TryStrToInt(column) && !Contains(search_, column)) missing_ += "," + column;

      std::string name(After(column, '.'));
      if (own_directions) {
        name += " " + Trim(direction);
      } else if (!direction.empty()) {
        direction_ = items.size() == 1 ? direction : TrimView(direction);
      }
      columns_.push_back(ResolveOrderByPosition(name));
    }
  }

  std::size_t WrapperSize() const {
    return Contains(search_, kSearchMark) ? std::min(kSearchWrapperSize, search_.size()) : 0;
  }

  /// The name of the select item that a whole number stands for.
  std::string ResolveOrderByPosition(const std::string& name) const {
    const std::optional<int> position = TryStrToInt(name);
    if (!position) return name;
    const std::string_view text = search_;
    const std::string_view select_list =
        WrapperSize() > 0 ? text.substr(WrapperSize()) : Before(After(text, ' '), "from");
    const std::string item = Trim(GetNthString(TrimView(select_list), *position));
    return std::string(Contains(item, " ") ? After(After(item, ' '), ' ') : After(item, '.'));
  }

  void SelectMissingColumns() {
    const auto from = search_.find(" from ", WrapperSize());
    if (!missing_.empty() && from != npos && !Contains(search_, " distinct ")) statement_.insert(from, missing_ + "  ");
  }

  std::string statement_;
  /// The statement in lower case.
  std::string search_;
  StringList columns_;
  std::string direction_;
  /// The ordering columns that the statement does not select, each after a comma.
  std::string missing_;
};

}  // namespace

std::string TDBManager::ChangeSqlForPagination(std::string_view orgSql, bool findCount) {
  if (gf->pagination_pageno == 0 || Connection == nullptr) return std::string(orgSql);
  if (gf->pagination_pageno == -1) gf->pagination_pageno = 1;
  const long long size = gf->pagination_pagesize;
  const long long last = gf->pagination_pageno * size;
  const long long skipped = last - size;
  const std::string& kind = Connection->DbType;

  if (kind == "oracle") {
    if (findCount) return fmt::format("select  count(*) recno from (select  a.* , rownum rnum  from ( {} )a)", orgSql);
    return fmt::format("select  *  from (select  a.* , rownum qrrnum  from ( {} )a  ) where qrrnum between {} and {}",
                       orgSql, skipped + 1, last);
  }
  if (kind == "mysql" || kind == "postgre") {
    if (findCount) return fmt::format("select  count(*) recno from (select  a.*   from ( {} )a) aa", orgSql);
    return fmt::format("{} LIMIT {}{}", orgSql, size,
                       gf->pagination_pageno == 1 ? "" : fmt::format(" OFFSET {}", skipped));
  }
  if (kind != "ms sql") return std::string(orgSql);

  const OrderedStatement query(orgSql);
  if (findCount) {
    return fmt::format(
        "select count(*) recno from (select row_number() over ( {} ) as qrrnum, * from ( {}) as abc  ) xy",
        query.Ordering(), query.statement());
  }
  return fmt::format(
      "select * from (select *,row_number() over ( {} ) as qrrnum from ( {}) as abc  ) xy  where qrrnum between {} and "
      "{} order by qrrnum",
      query.Ordering(), query.statement(), skipped + 1, last);
}

}  // namespace rvx
