#include "data/dataset/param_values.h"

#include <algorithm>

#include "platform/numbers.h"

namespace rvx {
namespace {

void SetNumber(TParam& param, std::string_view text, const DatabaseLink& link, std::string_view tag) {
  // A long key has more digits than a double.
  const auto whole = IsDigits(text.substr(text.starts_with('-'))) ? TryStrToInt64(text) : std::nullopt;
  if (whole) {
    param.Set(ftFloat, std::to_string(*whole));
  } else {
    param.SetAsFloat(ReadParamNumber(text, link, tag));
  }
}

}  // namespace

std::optional<std::string> NumberText(std::string_view text) {
  if (!TryStrToFloat(text)) return std::nullopt;
  std::string number(TrimView(text));
  std::ranges::replace(number, FormatSettings().DecimalSeparator, '.');
  return number;
}

double ReadParamNumber(std::string_view text, const DatabaseLink& link, std::string_view tag) {
  try {
    return text.empty() ? 0 : StrToFloat(text);
  } catch (const EConvertError& error) {
    link.Log(tag, error.what());
    return 0;
  }
}

TDateTime ReadParamDate(std::string_view text, const DatabaseLink& link, std::string_view tag) {
  try {
    return StrToDateTime(text);
  } catch (const EConvertError& error) {
    link.Log(tag, error.what());
    return StrToDateTime(link.gf.DummyDate);
  }
}

bool AssignByLetter(Command& command, int position, ParamText value, const DatabaseLink& link, std::string_view tag) {
  TParam wanted(command.params()[position].Name);
  if (value.letter == 'n') {
    SetNumber(wanted, value.text, link, tag);
  } else if (value.letter == 'd') {
    const TDateTime date = ReadParamDate(value.text, link, tag);
    command.RewriteDateParam(wanted.Name, link.gf);
    wanted.SetAsString(command.converts_dates_itself() ? FormatDateTime(link.gf.dbdateformat, date)
                                                       : link.DateText(date));
  } else {
    wanted.SetAsString(value.text);
  }
  TParam& param = command.params()[position];
  if (param.Bound && param.DataType == wanted.DataType && param.value() == wanted.value()) return false;
  param = std::move(wanted);
  link.TraceParam(param);
  return true;
}

}  // namespace rvx
