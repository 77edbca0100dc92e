#include <fmt/format.h>

#include <algorithm>

#include "platform/sql/adapters/access_dialect.h"
#include "platform/sql/sql_error.h"
#include "platform/strings.h"

namespace rvx {
namespace {

std::string Unquoted(std::string_view name) {
  const bool quoted = name.size() > 1 && (name[0] == '[' || name[0] == '"');
  return std::string(quoted ? name.substr(1, name.size() - 2) : name);
}

/// The columns and constraints of a "create table" statement, and the options after them.
struct TableDefinition {
  explicit TableDefinition(std::string_view create) {
    int depth = 0;
    auto start = create.begin();
    for (const std::string_view token : AccessTokens(create)) {
      if (depth == 1 && (token == "," || token == ")")) items.emplace_back(start, token.begin());
      depth += static_cast<int>(token == "(") - static_cast<int>(token == ")");
      if ((depth == 1 && (token == "," || token == "(")) || (depth == 0 && token == ")")) start = token.end();
    }
    options.assign(start, create.end());
  }

  /// The column, or the constraint, of that name.
  StringList::iterator Find(std::string_view name, bool constraint) {
    const auto found = std::ranges::find_if(items, [&](const std::string& item) {
      const auto tokens = AccessTokens(item);
      return SameText(tokens.at(0), "constraint") == constraint &&
             SameText(Unquoted(tokens.at(constraint ? 1 : 0)), Unquoted(name));
    });
    if (found == items.end()) throw SqlError(fmt::format("no such {}: {}", constraint ? "constraint" : "column", name));
    return found;
  }

  StringList items;
  std::string options;
};

void Rebuild(const std::string& table, const std::function<void(TableDefinition&)>& change, const SqlRunner& run) {
  // The table first, then its indexes and triggers.
  const SqlResult objects = run(fmt::format(
      "SELECT sql, tbl_name FROM sqlite_schema WHERE tbl_name = {} COLLATE NOCASE AND sql NOT NULL AND type <> 'view' "
      "ORDER BY type <> 'table'",
      QuotedStr(table)));
  if (objects.RowCount() == 0) throw SqlError("no such table: " + table);
  const std::string name = '"' + ReplaceAll(objects.Cell(0, 1), "\"", "\"\"") + '"';
  TableDefinition definition(objects.Cell(0, 0));
  change(definition);

  run(fmt::format("CREATE TABLE rvx_rebuilt ({}){}", Join(definition.items, ","), definition.options));
  run("INSERT INTO rvx_rebuilt SELECT * FROM " + name);
  run("DROP TABLE " + name);
  run("ALTER TABLE rvx_rebuilt RENAME TO " + name);
  for (std::size_t row = 1; row < objects.RowCount(); ++row) run(std::string(objects.Cell(row, 0)));
  if (run(fmt::format("PRAGMA foreign_key_check({})", name)).RowCount() > 0) {
    throw SqlError("FOREIGN KEY constraint failed");
  }
}

/// Dropping the old table must not touch the rows that refer to it, and inside a transaction the pragma has no effect.
void SuspendForeignKeys(const std::string& table, const SqlRunner& run) {
  run("PRAGMA foreign_keys = OFF");
  const SqlResult referring =
      run(fmt::format("SELECT 1 FROM pragma_foreign_keys, sqlite_schema s, pragma_foreign_key_list(s.name) k "
                      "WHERE foreign_keys AND k.\"table\" = {} COLLATE NOCASE",
                      QuotedStr(table)));
  if (referring.RowCount() > 0) throw SqlError(table + " is referred to, and cannot be altered inside a transaction");
}

void RebuildAtomically(const std::string& table, const std::function<void(TableDefinition&)>& change,
                       const SqlRunner& run) {
  SuspendForeignKeys(table, run);
  try {
    run("SAVEPOINT rvx_rebuild");
    Rebuild(table, change, run);
    run("RELEASE rvx_rebuild");
  } catch (const SqlError&) {
    run("ROLLBACK TO rvx_rebuild");
    run("RELEASE rvx_rebuild");
    run("PRAGMA foreign_keys = ON");
    throw;
  }
  run("PRAGMA foreign_keys = ON");
}

}  // namespace

bool AlterByRebuilding(std::string_view sql, const SqlRunner& run) {
  if (!StartsWithText(TrimView(sql), "alter")) return false;
  std::vector<std::string_view> tokens = AccessTokens(sql);
  if (tokens.back() == ";") tokens.pop_back();
  if (tokens.size() < 6 || !SameText(tokens[1], "table")) return false;
  const std::string rest(tokens[4].begin(), tokens.back().end());

  std::function<void(TableDefinition&)> change;
  if (SameText(tokens[3], "modify")) {
    change = [&](TableDefinition& table) { *table.Find(tokens[4], false) = rest; };
  } else if (SameText(tokens[3], "add") && SameText(tokens[4], "constraint")) {
    change = [&](TableDefinition& table) { table.items.push_back(rest); };
  } else if (SameText(tokens[3], "drop") && SameText(tokens[4], "constraint")) {
    change = [&](TableDefinition& table) { table.items.erase(table.Find(tokens[5], true)); };
  } else {
    return false;
  }
  RebuildAtomically(Unquoted(tokens[2]), change, run);
  return true;
}

}  // namespace rvx
