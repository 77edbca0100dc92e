#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "expr/function_table.h"
#include "expr/program.h"
#include "expr/variables.h"
#include "platform/date_time.h"
#include "platform/field_type.h"
#include "platform/strings.h"

namespace rvx {

class Evaluation;
class TGeneralFunctions;
class TQrProvider;
class TXDS;
struct TAutoGenRec;

using TOnSetProgress = std::function<void(const std::string& text)>;
using TOnSQLGet = std::function<void(const std::string& SQLName, const std::string& FieldName, std::string& ResultStr)>;
using TOnFindRecord = std::function<void(const std::string& SQLName, const std::string& SearchField,
                                         const std::string& SearchValue, std::string& found)>;
using TOnFireSql = std::function<void(const std::string& SQLName, const std::string& SqlText)>;
using TOnSQLPost =
    std::function<std::string(const std::string& SQLText, const std::string& Target, const std::string& GroupField,
                              const std::string& PrimaryField, const std::string& SQLName)>;
using TOnPostFromIview = std::function<std::string(const std::string& Target, const std::string& GroupField,
                                                   const std::string& PrimaryField, const std::string& Map)>;
using TOnDownLoadAttachment = std::function<void(const std::string& Transid, const std::string& RecordId,
                                                 const std::string& AttachmentNames, const std::string& FilePath)>;
using TOnDisplayMessage = std::function<void(const std::string& s, const std::string& HideStatusBar)>;
using TOnExportSQL =
    std::function<void(const std::string& SQLText, const std::string& FormatString, const std::string& FileName,
                       const std::string& Delimiter, const std::string& withheader)>;

/// The evaluator of the expression language (docs/expressions.md), with its variables and functions.
/// It serves one thread. A function may evaluate further expressions on the evaluator that called it.
class TEVAL {
 public:
  /// Registers the system variables, the built-in functions and the session's application variables.
  /// The provider must outlive the evaluator.
  explicit TEVAL(TQrProvider& QrPro);
  /// An evaluator without a provider, whose database functions fail.
  explicit TEVAL(TGeneralFunctions& session);
  TEVAL(const TEVAL&) = delete;
  TEVAL& operator=(const TEVAL&) = delete;
  virtual ~TEVAL();

  // Expressions

  /// True with the result in Value and ExpressionType, or false with the reason in ErrorMsg.
  /// Throws only the session's ErrorInActionExecution, when a function has set it.
  bool Evaluate(std::string_view Expr);
  /// A handle that holds as long as the evaluator. A malformed expression sets ErrorMsg, and its handle fails.
  int Prepare(std::string_view Expr);
  /// Evaluates with the variables' current values, and throws a failure. False for -1 or another unknown handle.
  bool EvalPrepared(int handle);
  /// Whether a prepared expression calls the function.
  bool IsFunctionUsed(std::string_view s) const;
  /// Every use that the expression makes of one of `varnames`, each followed by a comma.
  static std::string VarsUsedInExpr(std::string_view Expr, const StringList& varnames);

  // Scripts. A failure is logged and thrown, and what the lines before it assigned stays.

  void EvalExps(const StringList& slist);
  /// Runs ExprSet from the line `startpos`, counted from 0.
  void EvalExprSet(int startpos);

  // Variables

  /// Answers the variable's position, or -1 for an empty name. A known variable keeps its type.
  int RegisterVar(std::string_view VarName, char VarType, std::string_view Value);
  /// Ignores a negative position, and throws for one beyond the last variable.
  void SetVarValue(int posn, char VarType, std::string_view value);
  /// Empty for an unknown name. Sets LastVarType.
  std::string GetVarValue(std::string_view VarName);
  /// Replaces the variables by a copy of those of `source`.
  void Assign(const TEVAL& source);
  /// Notes a variable in Varsused.
  virtual bool IsVariable(std::string_view token);
  const Variables& variables() const { return variables_; }

  // Functions. To add one, register its name and override CallFunction.

  void RegisterFnc(std::string_view FncName, char FncType);
  const std::deque<TFunctions>& FunctionList() const { return functions_; }
  /// The first function of that name, in any case, or null.
  const TFunctions* FindFunction(std::string_view name) const;
  /// Runs the built-in function of that name. Any other name gives the empty text.
  virtual std::string CallFunction(std::string_view FName, const TParamArray& FParam);

  // Text

  static std::string IsEmpty(std::string_view value);
  std::string IsEmptyValue(std::string_view Value, std::string_view DataType) const;
  std::string IsVarEmpty(std::string_view VarName) const;
  static std::string Upper(std::string_view Str);
  static std::string Lower(std::string_view Str);
  std::string Stuff(std::string_view Str1, std::string_view Str2, int P) const;
  static std::string SubStr(std::string_view S, int Sposn, int Num);
  static std::string TrimSpace(std::string_view s);
  /// The character 0 pads with spaces.
  static std::string Lpad(std::string_view str, int Width, char padChar);
  static std::string Rpad(std::string_view str, int Width, char padChar);
  static std::string IIF(bool BoolExpression, std::string_view True_Res, std::string_view False_Res);
  /// Has the result of the running evaluation evaluated once more.
  std::string Eval(std::string_view Expr);

  // Numbers

  /// The operators' number reader. What it cannot read is logged and counts as 0.
  double Val(std::string_view StrNum) const;
  bool Isnumeral(std::string_view s) const;
  /// The characters of `s` that a numeral may hold.
  std::string GetNumber(std::string_view s) const;
  static std::string Str(double Num);
  /// To a multiple of RV hundredths.
  static double Rnd(double Frm, int RV);
  static double Round(double Num, int D);
  static std::int64_t QrnCeil(double val);
  static std::int64_t QrnFloor(double val);
  std::string AmtWord(double Act_Num) const;
  std::string CurrAmtWord(double Act_Num, std::string_view CurcyName, std::string_view SubCurcyName, bool MRep,
                          int DecWidth) const;

  // Dates. Those that are not static log a failure and answer a fallback.

  std::string DTOC(TDateTime PDate) const;
  std::string CMonthYear(TDateTime Dt) const;
  std::string MandY(TDateTime PDateTime) const;
  TDateTime CTOD(std::string_view PDate) const;
  TDateTime AddToDate(TDateTime Dt, int count) const;
  double DaysElapsed(std::string_view D1, std::string_view D2) const;
  /// Hours, with the minutes as hundredths.
  double TimeElapsed(std::string_view T1, std::string_view T2) const;
  /// Always empty.
  static std::string AddToTime(std::string_view Timestr, double AddTime);
  TDateTime AddToMonth(TDateTime Dt, int N) const;
  static TDateTime LastDayOfMonth(TDateTime Dt);
  /// Steps back up to three days to a date that exists, and throws when there is none.
  TDateTime ValidEncodeDate(int y, int m, int d) const;
  static int Days360(TDateTime StartDate, TDateTime EndDate, std::string_view Method);
  static std::int64_t NetWorkDays(TDateTime StartDate, TDateTime EndDate, int Holidays, std::string_view Method);

  // The database. These need a provider, and throw the database's failures unless they say otherwise.

  /// Puts the value of each variable that is named in braces in its place. Throws for braces that do not pair up and
  /// for a value that refers to itself.
  std::string ReplaceBraces(std::string_view text);
  /// The same in the command text of a buffered dataset, whose parameters then get the variables of their names.
  void ReplaceParams(TXDS& Q);
  /// A select stays open under its name; any other statement is just run.
  void FireSQL(std::string_view SQLName, std::string_view SqlText);
  // These two leave their last argument alone when there is no query of that name.
  void SQLGet(std::string_view SQLName, std::string_view FieldName, std::string& ResultStr) const;
  void DoFindRecord(std::string_view SQLName, std::string_view SearchField, std::string_view SearchValue,
                    std::string& Found) const;
  std::string GetDelimitedStr(std::string_view SqlText, std::string_view FieldName, std::string_view Delimiter);
  void SQLRegVar(std::string_view SQLText, std::string_view Direct);
  /// Registers the outputs as variables, logs a failure, and always answers "false".
  std::string doStoredProc(std::string_view name, std::string_view invars, std::string_view outvars);
  void SetDeps(std::string_view TableName);
  void PosttoTable(std::string_view tables, std::string_view searchfields, std::string_view noappend);
  // These two answer the message of a failed statement, or else the empty text.
  std::string BulkExecute(std::string_view s);
  std::string SaveSqlResult(std::string_view sqltext, std::string_view filename, std::string_view delimitchar);

  /// A statement that fails is logged and shown, not thrown.
  void ConstructTable(std::string_view s, std::string_view tablename) const;
  bool TableFound(std::string_view tablename, TXDS& Q) const;
  std::string ColumnTypeSQL(std::string_view name, std::string_view letter, int width, int decimals) const;
  static std::string ColumnTypeLetter(TFieldType type);

  /// Writes the record's automatic number into its row and its Value: both, or no number is used up.
  static void AutoGenPost(TAutoGenRec& arec, TQrProvider& provider);
  /// A run that fails is only logged.
  void DoMRP(std::string_view sdate, std::string_view edate) const;
  /// The first inconsistency of an account tree; empty when there is none.
  std::string VerifyTree(std::string_view p) const;

  // For function bodies

  /// Throws when the evaluator has none.
  TQrProvider& provider() const;
  bool Tracing() const;
  /// Writes the pieces as one trace line. They are joined only while tracing is on.
  template <typename... Pieces>
  void Trace(const Pieces&... pieces) const {
    if (Tracing()) WriteTrace({std::string_view(pieces)...});
  }
  /// Writes the error-log line for a failure in `routine`.
  void LogError(std::string_view routine, std::string_view message) const;

  TGeneralFunctions& gf;
  /// Not owned.
  TQrProvider* qrn = nullptr;

  // The outcome of the last evaluation
  std::string Value;
  char ExpressionType = 'v';
  std::string ErrorMsg;
  int Error = 0;

  /// The type letter of the variable that GetVarValue last read; empty after an unknown name.
  std::string LastVarType;
  /// The variables that expressions have named, in lower case and each once.
  StringList Varsused;

  /// The script to run. Not owned.
  const StringList* ExprSet = nullptr;
  /// Makes a failed evaluation end a script.
  bool raiseonactionerr = false;
  TOnSetProgress SetProgress;

  // A host may take over these functions.
  TOnSQLGet OnSQLGet;
  TOnFireSql OnFireSQL;
  TOnFindRecord OnFindRecord;
  TOnSQLPost OnSQLPost;
  TOnExportSQL OnExportSQL;
  TOnPostFromIview OnPostFromIview;
  TOnDownLoadAttachment OnDownLoadAttachment;
  TOnDisplayMessage OnDisplayMessage;
  std::function<void()> OnDoMRP;

  /// The columns that sqlregvar has loaded in direct mode: names, values and one type letter each.
  StringList MemVarList;
  StringList MemValList;
  std::string MemTypeStr;

  /// The bare name of the file that exportsql last wrote.
  std::string ExpSqlFileName;
  /// The next exportsql starts a new file.
  bool firstCall = true;
  std::string FilesGeneratedByFunctions;

 private:
  friend class Evaluation;
  friend class Script;

  void RegisterSystemVariables();
  void RegisterApplicationVariables();
  void SetSessionFlags();
  std::string CleanNumber(std::string_view text) const;
  bool IsNumeralCharacter(char c) const { return IsDigit(c) || c == '-' || c == numeral_point_; }

  /// Evaluate, with a program that is kept for the next time.
  bool Evaluate(std::string_view text, Program& program);
  void Fail(std::string_view message);
  void WriteTrace(std::initializer_list<std::string_view> pieces) const;

  TXDS* FindQuery(std::string_view SQLName) const;

  /// The queries that firesql has left open, by name.
  std::map<std::string, std::shared_ptr<TXDS>, std::less<>> QueryList;
  /// The search fields of each table, as its first posttotable fixed them.
  std::map<std::string, StringList> CopyRecordIds;

  Variables variables_;
  std::deque<TFunctions> functions_;
  /// The keys are the names in `functions_`.
  std::unordered_map<std::string_view, const TFunctions*> functions_by_name_;
  std::deque<Program> prepared_;
  char numeral_point_;
  /// The innermost evaluation that is running.
  Evaluation* running_ = nullptr;
};

}  // namespace rvx
