#pragma once

#include <string>
#include <string_view>

#include "data/parameters.h"

namespace rvx {

struct TConnection;
class TGeneralFunctions;

/// A statement text with its parameters, read in the dialect of a connection that must outlive its last use.
class Command {
 public:
  explicit Command(const TConnection& connection) : connection_(&connection) {}

  const std::string& text() const { return text_; }
  void SetText(std::string_view text);
  /// For another spelling of the same statement: keeps the parameters and what is known of their dates.
  void Reword(std::string text) { text_ = std::move(text); }
  TParams& params() { return params_; }
  const TParams& params() const { return params_; }

  /// Writes the database's date conversion around the parameter, once, and leaves literals and comments alone.
  void RewriteDateParam(const std::string& name, const TGeneralFunctions& gf);
  /// True when the rewrite found a date conversion of the caller's own, and so added none.
  bool converts_dates_itself() const { return converts_dates_itself_; }

 private:
  void WrapOnce(const std::string& name, std::string_view date_string);
  void WrapUnlessWrapped(const std::string& name, std::string_view date_string);
  void Wrap(std::string_view name, std::string_view date_string);

  const TConnection* connection_;
  std::string text_;
  TParams params_;
  // What the rewrite knows of the text. It outlasts a close, or our conversion would be taken for the caller's.
  StringList qrn_dateparams_;
  bool converts_dates_itself_ = false;
};

}  // namespace rvx
