#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace rvx {

/// A value to bind to a parameter. A default one is null.
struct SqlValue {
  enum class Kind { Null, Text, Number, DateTime, Binary };

  /// The database converts a text to the type that the statement needs.
  static SqlValue Text(std::string text) { return {Kind::Text, std::move(text)}; }
  static SqlValue Binary(std::string bytes) { return {Kind::Binary, std::move(bytes)}; }
  /// A whole number is bound without a fraction or an exponent. Throws EConvertError for infinity and NaN.
  static SqlValue Number(double number);
  static SqlValue DateTime(TDateTime value);

  bool operator==(const SqlValue&) const = default;

  Kind kind = Kind::Null;
  /// Numbers and dates are in the neutral form that SqlResult describes.
  std::string bytes;
};

/// "yyyy-mm-dd hh:nn:ss", with milliseconds when there are any.
std::string SqlDateTimeText(TDateTime value);
/// Reads "yyyy-mm-dd", "hh:nn:ss" or both. A fraction of a second may follow; a time zone is ignored.
std::optional<TDateTime> TryParseSqlDateTime(std::string_view text);

}  // namespace rvx
