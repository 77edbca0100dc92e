#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/date_time.h"
#include "platform/field_type.h"

namespace rvx {

struct TConnection;
class TGeneralFunctions;

/// A named value as text in the regional format, empty for null. An empty value reads as 0 or as the session's dummy
/// date; any other that is no number or date throws EConvertError. Setters pass the new text on to XSetValue.
class ValueHolder {
 public:
  ValueHolder(const TGeneralFunctions& gf, const TConnection& connection) : gf_(gf), connection_(connection) {}

  std::string AsString() const { return value; }
  int AsInteger() const;
  double AsFloat() const;
  TDateTime AsDate() const;
  TDateTime AsDateTime() const;

  void SetAsString(std::string_view text);
  void SetAsInteger(int number);
  void SetAsFloat(double number);
  void SetAsDate(TDateTime date);

  std::string name;
  std::string value;
  TFieldType DataType = ftUnknown;
  std::function<void(const std::string& Name, const std::string& Value)> XSetValue;

 protected:
  const TGeneralFunctions& gf_;
  const TConnection& connection_;
};

/// A column of the current row. Query results are read-only, so a dataset refuses what the setters pass on.
class TXField : public ValueHolder {
 public:
  using ValueHolder::ValueHolder;

  /// True for "t" in either case.
  bool AsBoolean() const;
  /// Changes the holder only.
  void SetAsBoolean(bool flag);
  /// Sets the database's text of the date.
  void SetAsDateTime(TDateTime moment);

  int DataSize = 0;
};

/// A parameter of the statement.
class TXParam : public ValueHolder {
 public:
  using ValueHolder::ValueHolder;

  /// Sets the database's whole date expression, as text. To bind a date, use TXDS::AssignParam.
  void SetAsDateTime(TDateTime moment);
};

}  // namespace rvx
