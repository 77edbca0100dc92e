#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/forms/interface_state.h"
#include "foundation/session_state.h"
#include "foundation/trace_writer.h"

namespace rvx {

/// The session context: what all layers share during a run, and the operations that need it. Helpers that need no
/// session are free functions in the other headers of this folder. For the main thread only.
class TGeneralFunctions : public SessionNumbering,
                          public SessionDatabase,
                          public SessionFormats,
                          public SessionUser,
                          public SessionShare,
                          public SessionIdentity,
                          public SessionSettings,
                          public SessionFlags,
                          public InterfaceState {
 public:
  TGeneralFunctions();
  TGeneralFunctions(const TGeneralFunctions&) = delete;
  TGeneralFunctions& operator=(const TGeneralFunctions&) = delete;
  ~TGeneralFunctions();

  TDoDebug DoDebug;

  /// Logs Qrn_logstr, the tag "\unit\method - " and the message.
  void LogFailure(std::string_view unit, std::string_view method, std::string_view message);

  // Settings and variables

  /// The setting of exactly that name; empty when there is none.
  std::string GetRegistry(std::string_view name) const;
  /// Stores the setting under its lower-case name and replaces the settings file atomically. When that throws, the
  /// change stays in memory.
  void SetRegistry(std::string_view name, std::string_view value);
  /// The application property of exactly that name; empty when there is none.
  std::string GetGlobalProperty(std::string_view name) const;
  /// True for every name while there is no list of variables.
  bool IsAppVar(std::string_view name) const;
  /// Records whose RType is "mod" stay unless `DelModRec` is true.
  void ClearAutoGenData(bool DelModRec);

  // Numbering

  /// Derives the limits of a record id from MaxSiteNo.
  void SetConnectVariables();
  /// A unique key: the local time to the second, a running number, the connection number and the site number.
  std::string NowString() { return NowString(Now()); }
  std::string NowString(TDateTime now);
  /// The connection number followed by the next serial number of the session.
  std::string GetNumber();
  double GenerateNumber();
  double Gen_id(std::string_view /*TableName*/, int /*Incr*/) { return GenerateNumber(); }

  // Numbers and dates by the session's separators. Conversions throw EConvertError.

  /// Takes the locale's separators. A CurrencySeparator that differs overrides them, for the whole process.
  void QrnGetLocaleInfo();
  std::string RemoveCommas(std::string_view text) const;
  std::string RemoveSeparator(std::string_view text) const { return RemoveCommas(text); }
  std::string InsertCommas(std::string_view value) const;
  std::string InsertSeparator(std::string_view value) const { return InsertCommas(value); }
  /// Fills or cuts to `decimals` decimals, and never rounds. With 0 decimals the value stays as it is.
  std::string FormatValue(std::string_view value, int decimals) const;
  /// A number pattern such as "######0.00".
  std::string MakeFormatString(int width, int decimals) const;
  /// These three read a blank text as 0, or as DummyDate.
  double strtofloatz(std::string_view text) const;
  int strtointz(std::string_view text) const;
  TDateTime strtodtz(std::string_view text) const;
  /// The SQL expression for `moment` on that kind of database.
  std::string DateLiteral(std::string_view dbtype, TDateTime moment) const;
  /// Rewrites a date of that kind of database in the short date pattern; empty for a kind without a known order.
  std::string ToShortDateFormat(std::string_view dbtype, std::string_view date) const;
  /// Completes a partly typed date from today's.
  TDateTime GetAutoFilledDate(std::string_view typed) { return GetAutoFilledDate(typed, Today()); }
  TDateTime GetAutoFilledDate(std::string_view typed, TDateTime today);
  /// True for an empty text too.
  bool Isnumeral(std::string_view text) const;
  /// "T" for a blank text, for "null" and, with the type "d", for the blank date mask; else "F".
  std::string IsEmptyValue(std::string_view value, std::string_view data_type) const;

  // Files and shares

  /// Leaves a writable file alone. A failure is traced and logged, not thrown.
  void DeleteReadOnlyFile(const std::filesystem::path& file);
  /// Deletes the application's cached structure files, and the unfinished copies that killed writers left there.
  void DeleteStructureResource() const;
  /// Maps the share to Qrn_MapDriveLetter when credentials are set. False when they are refused; any other failure
  /// throws.
  bool IsAccessiblePath(std::string_view path);
  /// Ends the mapping, and forgets its letter unless `IsInitCall` is true.
  bool DisconnectMap(std::string_view path, bool IsInitCall);
  /// Describes a program file of the current folder, and sets exeverno and AppVarComments. Never throws: the text
  /// goes as far as the facts could be read.
  std::string GetVersion(const std::filesystem::path& program);

 private:
  bool ConnectMap(std::string_view remote_path, const std::string& drive);
  std::string GetDriveLetter();
};

}  // namespace rvx
