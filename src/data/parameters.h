#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/field_type.h"
#include "platform/strings.h"

namespace rvx {

/// A named parameter of a statement. One that was never given a value is sent as null.
class TParam {
 public:
  explicit TParam(std::string name) : Name(std::move(name)) {}

  /// A number in the regional format.
  std::string AsString() const;
  void SetAsString(std::string_view text) { Set(ftString, text); }
  void SetAsFloat(double number);
  void Set(TFieldType type, std::string_view value);

  /// The value as it is sent: a number has "." as its decimal separator.
  const std::string& value() const { return value_; }

  std::string Name;
  TFieldType DataType = ftUnknown;
  /// Set by an assignment. TXDS::AssignParam skips a bound parameter that already holds the value.
  bool Bound = false;

 private:
  std::string value_;
};

/// The parameters of a statement in order of appearance. A name that appears again, in any case, is listed again and
/// is the same parameter.
class TParams {
 public:
  /// Unbound parameters of these names.
  void Reset(const StringList& names);

  int Count() const { return static_cast<int>(appearances_.size()); }
  StringList Names() const;
  // These throw for a position or a name that the statement lacks.
  TParam& operator[](int position) { return params_[IndexAt(position)]; }
  const TParam& operator[](int position) const { return params_[IndexAt(position)]; }
  TParam& ParamByName(std::string_view name);

 private:
  std::size_t IndexAt(int position) const;

  std::vector<TParam> params_;
  std::vector<std::size_t> appearances_;
};

}  // namespace rvx
