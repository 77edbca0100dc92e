#include "foundation/sql_text.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/strings.h"

namespace rvx {

std::string ConvertToDBDateTime(std::string_view dbtype, TDateTime value) {
  const char* date_pattern = dbtype == "ms sql" ? "mm/dd/yyyy" : dbtype == "mysql" ? "yyyy-mm-dd" : nullptr;
  if (!date_pattern) return FormatDateTime("dd/mm/yyyy hh:nn:ss", value);
  const bool has_time = CharCount(DateTimeToStr(value)) > 10;
  return FormatDateTime(date_pattern, value) + (has_time ? FormatDateTime(" hh:nn:ss", value) : "");
}

std::string ConvertDateTime(std::string_view dbtype, TDateTime value) {
  const std::string text = QuotedStr(DateTimeToStr(value));
  if (dbtype == "oracle") return fmt::format("to_date({},'dd-mm-yyyy hh24:mi:ss')", text);
  if (dbtype == "ms sql") {
    return fmt::format("(CONVERT(VARCHAR(23), {0}, 103) + ' ' + CONVERT(VARCHAR(23),{0}, 108))", text);
  }
  return QuotedStr(FormatDateTime(dbtype == "mysql" ? "yyyy/mm/dd hh:nn:ss" : "dd/mm/yyyy hh:nn:ss", value));
}

std::string SQLTrimLower(std::string_view dbtype) { return dbtype == "access" ? "LCase(Trim(" : "Lower(Trim("; }

std::string GetDataType(TFieldType type) {
  static const std::pair<const char*, std::vector<TFieldType>> kTypeNames[] = {
      {"Character", {ftString, ftFixedChar, ftWideString}},
      {"Numeric",
       {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftBytes, ftVarBytes, ftAutoInc, ftLargeint,
        ftFMTBcd}},
      {"Date", {ftDate, ftTime, ftDateTime, ftTimeStamp}},
      {"Text", {ftMemo, ftFmtMemo, ftOraClob}},
      {"Image", {ftBlob, ftGraphic, ftOraBlob}},
      {"Unknown",
       {ftUnknown, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftADT, ftArray, ftReference, ftDataSet, ftVariant,
        ftInterface, ftIDispatch, ftGuid}},
  };
  for (const auto& [name, types] : kTypeNames) {
    if (std::ranges::count(types, type) > 0) return name;
  }
  return {};
}

}  // namespace rvx
