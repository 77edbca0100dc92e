#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/client_dataset.h"
#include "data/value_holders.h"
#include "platform/strings.h"

namespace rvx {

struct DatasetState;
struct TConnection;
class TGeneralFunctions;

/// The dataset through which all database work goes. Its back end follows from the connection's driver, or is the
/// remote one in a remote login.
///
/// Failures throw Exception with the database's message. A connection that was lost is re-established through the
/// connection's callback and the statement is tried again, unless it belonged to a transaction or was a write that
/// may already have run: those throw, as does everything when the user gives up.
///
/// A `where` is a condition without the word WHERE. It becomes part of the statement as it stands, like table and
/// column names, so values in it must be quoted by the caller.
class TXDS {
 public:
  /// `c` and `gfun` must outlive the dataset's last use. Throws when `c` is null or `SName` is no identifier.
  TXDS(std::string_view SName, TConnection* c, TGeneralFunctions& gfun);
  TXDS(const TXDS&) = delete;
  TXDS& operator=(const TXDS&) = delete;
  ~TXDS();

  const std::string& Name() const { return name_; }
  /// Throws unless `name` is empty or made of letters, digits and underscores with no digit first.
  void SetName(std::string_view name);

  bool buffered() const { return fcds_; }
  /// True puts `CDS` in front of the query for good; false only clears the mark. In buffered mode the statement,
  /// its parameters and the rows are those of `CDS`, while SqlText, fieldbyname, eof and the like keep addressing
  /// the query behind it.
  void SetBuffered(bool value);

  // The statement. Setting it closes the query.
  const std::string& SqlText() const;
  void SetSqlText(std::string_view text);
  StringList SQL() const;
  void SetSQL(const StringList& lines);

  /// Runs the statement, again if it is open already, and stands on the first row.
  void open();
  void close();
  /// Runs a statement that returns no rows.
  void execsql();
  bool Active() const;
  /// Opens or closes the query without timing, trace or recovery.
  void SetActive(bool value);
  /// The rows that the last execsql, row write, delete or long-value write inserted, matched or deleted.
  std::int64_t RowsAffected() const;

  bool eof() const;
  bool isempty() const;
  void first();
  void next();
  /// The query's columns in select order. Each reads the current row.
  const std::vector<TField>& Fields() const;

  /// Refills and answers the one field holder: copy a value before asking for the next.
  TXField& fieldbyname(std::string_view s);
  /// Null for a column that the result lacks.
  TXField* findfield(std::string_view s);
  /// "n", "d" or "c".
  std::string GetFieldType(std::string_view fname);

  /// Refills and answers the one parameter holder.
  TXParam& parambyname(std::string_view s);
  /// Sets the parameter at a position from 0, by the type letter "n", "d" or "c", and closes the dataset when that
  /// changes it. A date gets the database's conversion written around its parameter. A number or date that cannot be
  /// read is logged and becomes 0 or the dummy date.
  void AssignParam(int ParamNo, std::string_view ParamValue, std::string_view ParamType);
  /// Refills and answers ParamNames: the query's parameters in order of appearance, repeated ones included.
  const StringList& GetParamNames();
  /// Marks the parameters of `CDS` as not assigned.
  void ClearParams();

  /// Records a column for the next row write. Numbers and dates are texts in the regional format.
  void Submit(std::string_view FieldName, std::string_view FieldValue, std::string_view DataType);
  // Append and Edit forget the submitted columns and name the target of Post.
  void Append(std::string_view table);
  void Edit(std::string_view table, std::string_view where);
  // A row write that succeeds forgets the submitted columns; one that fails keeps them. An empty `where` selects
  // every row.
  void Post();
  void insert(std::string_view table);
  void update(std::string_view table, std::string_view where);
  void AddOrEdit(std::string_view table, std::string_view where);
  void ClearEdit();
  bool FindRecord(std::string_view table, std::string_view where);
  void DeleteRecord(std::string_view table, std::string_view where);
  /// The insert of the submitted columns as text, with a closing ";". Nothing runs.
  std::string GenerateInsertQuery(std::string_view TableName);
  /// The table of the pending Edit or Append.
  const std::string& GetTable() const { return Updatetable_; }
  std::string Quote(std::string_view TableName) const;

  // Long values of the current row. Text loses the blanks at its two ends, except on MS SQL Server and when `sname`
  // is "tstructs"; a memo file written through dbExpress starts with a byte-order mark.
  void ReadMemo(std::string_view fname, const std::filesystem::path& filename);
  void ReadBlob(std::string_view fname, const std::filesystem::path& filename);
  /// Appends to `stm`.
  void ReadStream(std::string_view fname, std::string_view sname, std::string& stm);
  /// The column exactly as stored, for joining the chunks of one value. Valid while the query stays open.
  std::string_view ReadRaw(std::string_view fname);

  // One UPDATE with the value as its parameter.
  /// Through dbExpress the text loses a byte-order mark and the blanks at its two ends.
  void WriteMemo(std::string_view fname, std::string_view table, std::string_view where,
                 const std::filesystem::path& filename);
  void WriteBlob(std::string_view fname, std::string_view table, std::string_view where,
                 const std::filesystem::path& filename);
  /// Stores `stm` exactly as given.
  void WriteStream(std::string_view fname, std::string_view table, std::string_view where, std::string_view stm,
                   bool isblob);

  /// Runs a procedure with the "~"-separated `invars`, up to the first empty one, and answers "name=value~" for each
  /// of the comma-separated `outvars`. A failure is logged, not thrown, and leaves outputs missing.
  std::string StoredProcExec(std::string_view spName, std::string_view invars, std::string_view outvars);

  TConnection* const Connection;
  /// Null until the dataset is switched to buffered mode.
  std::unique_ptr<TClientDataSet> CDS;
  StringList ParamNames;
  /// Free for the owner's use.
  int Tag = 0;
  bool Editing = false;
  bool Inserting = false;
  /// Runs before the statement of a row write is built, and may submit columns. While it is set, a failed write
  /// through ADO or to PostgreSQL is built and tried again, nine times in all.
  std::function<void(TXDS&)> BeforePost;
  /// Told the text of every statement that execsql has run.
  std::function<void(const std::string&)> UpdateChanges;

 private:
  std::string name_;
  bool fcds_ = false;
  std::string Updatetable_;
  std::string updatecondition_;
  std::unique_ptr<DatasetState> state_;
};

}  // namespace rvx
