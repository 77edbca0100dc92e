#include "provider/table_dialect.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>

#include "platform/strings.h"

namespace rvx {
namespace {

constexpr TableDialect PostgreSQL(std::string_view kind) {
  return {.kind = kind,
          .image = "  BYTEA",
          .national_characters = {},
          .id_type = "numeric(16)",
          .change_column = "alter column",
          .change_to = " type"};
}

constexpr TableDialect kOtherKinds;
constexpr std::array kDialects{
    TableDialect{.kind = "access",
                 .brackets = true,
                 .binary_numbers = true,
                 .characters = "  Text({})",
                 .long_text_from = 255,
                 .long_text = " Memo",
                 .image = " Memo",
                 .national_characters = {},
                 .id_type = "double",
                 .constraint = "constraint"},
    TableDialect{.kind = "ms sql",
                 .brackets = true,
                 .date = "  DATETIME",
                 .long_text = "  VARCHAR(MAX)",
                 .national_long_text = " NVARCHAR(MAX)",
                 .change_column = "alter column"},
    TableDialect{.kind = "oracle",
                 .characters = "  VARCHAR2({})",
                 .long_text = "  CLOB",
                 .image = "  BLOB",
                 .national_characters = {}},
    TableDialect{.kind = "mysql",
                 .long_text = " Text ",
                 .image = " BLOB ",
                 .national_characters = {},
                 .id_type = "decimal(16)",
                 .table_options = " ENGINE=InnoDB",
                 .drops_keys = true},
    PostgreSQL("postgre"),
    PostgreSQL("postgres"),
    TableDialect{.kind = "paradox", .drop_column = "Drop"},
};

constexpr int kWidestInteger = 5;

}  // namespace

const TableDialect& TableDialect::Of(std::string_view dbtype) {
  const auto found = std::ranges::find(kDialects, dbtype, &TableDialect::kind);
  return found == kDialects.end() ? kOtherKinds : *found;
}

std::string TableDialect::Name(std::string_view name) const {
  return brackets ? fmt::format("[{}]", name) : std::string(name);
}

std::string TableDialect::ColumnType(std::string_view letter, int width, int decimals, bool national) const {
  const auto choose = [&](std::string_view plain, std::string_view national_type) {
    return fmt::format(fmt::runtime(national && !national_type.empty() ? national_type : plain), width);
  };
  const std::string type = UpperCase(letter);
  if (type == "N") {
    if (binary_numbers) return width <= kWidestInteger && decimals == 0 ? "  INTEGER" : "  DOUBLE";
    return fmt::format("  NUMERIC({},{})", width, decimals);
  }
  if (type == "T" || (type == "C" && long_text_from > 0 && width >= long_text_from))
    return choose(long_text, national_long_text);
  if (type == "C") return choose(characters, national_characters);
  if (type == "D") return std::string(date);
  return type == "I" ? std::string(image) : "";
}

}  // namespace rvx
