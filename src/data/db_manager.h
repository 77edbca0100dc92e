#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "data/connections.h"
#include "data/dataset.h"

namespace rvx {

class TGeneralFunctions;

/// The gateway to the database, for the main thread. Failures throw Exception unless an operation says otherwise.
/// Each group of operations lives in the file of data/manager that its heading names.
class TDBManager {
 public:
  /// Starts with a session of its own.
  TDBManager();
  TDBManager(const TDBManager&) = delete;
  TDBManager& operator=(const TDBManager&) = delete;
  ~TDBManager();

  // Connecting (lifecycle.cpp)

  TGeneralFunctions& mygf() const { return *gf; }
  /// Uses `session` in place of its own. It must outlive the manager.
  void SetMygf(TGeneralFunctions& session);

  /// Opens the named connection, stores its dialect in the session, takes a connection number and reads the
  /// application properties. False for an empty name, and when remoteOpen is off.
  bool ConnectToDatabase(std::string_view ConnectionName);
  /// Makes that connection the current one, and closes it. Never throws.
  void Disconnect(std::string_view ConnectionName);
  /// Tries once, and then for as long as the user says Retry. After Abort it asks the program to end.
  bool ReConnectToDatabase();

  /// A new dataset on the current connection.
  std::unique_ptr<TXDS> GetXDS();
  /// `x`, which is made first when it is null.
  TXDS& GetXDS(std::unique_ptr<TXDS>& x);
  /// The same, closed, with a statement that selects those rows.
  TXDS& GetData(std::unique_ptr<TXDS>& x, std::string_view table, std::string_view where);
  /// A new buffered dataset with that command text, not yet opened.
  std::unique_ptr<TXDS> BufferedQuery(std::string_view sql);
  /// Runs one statement that has no parameters.
  void Execute(std::string_view sql);
  /// Closes every dataset of the current connection, when its driver is "dbx".
  void CloseAllDS();

  std::string CreateSessionId() const;
  /// Major and minor version, such as 10.3.
  double GetMariadbVersion();
  /// Undoes the scrambling of a password: `dtid` is its key text and `mid` its four-digit codes.
  static std::string Get_Password(std::string_view dtid, std::string_view mid);

  // Connection numbers (connection_numbers.cpp)

  /// Takes a number for the current connection. False with the reason in ErrorStr.
  bool OpenConnection();
  /// Gives the number back, on the kinds that keep track of it. Never throws.
  void CloseConnection(TConnection* c);
  /// Takes the lock that the table connecttemp stands for, and answers whether it could.
  bool Gateclose();
  /// Always answers false.
  bool GateOpen();

  // Record ids (record_ids.cpp)

  /// Unique across sites and clients. Throws for a connection without its numbers, and for an id of over 15 digits.
  double Gen_id(TConnection* c);
  void SaveToConnectInfo(TConnection* c);

  // Transactions and the server's time (transactions.cpp). The first three make the named connection the current one.
  // On PostgreSQL over "dbx" they do nothing else; AllOrNothing works on every kind.

  /// A transaction that cannot be started is only logged.
  void StartTransaction(std::string_view ConnectionName);
  void Commit(std::string_view Connectionname);
  void RollBack(std::string_view ConnectionName);
  bool InTransaction() const;
  /// A remote login has no server to ask, and answers the local time.
  TDateTime GetServerDateTime();

  // Long values (long_values.cpp). A value lies in column `fname` of the rows that match `where`, in chunks of 30000
  // bytes that `blobno` numbers from 1. A write needs the first row to exist, and a failed one keeps the old value.
  // A text loses the blanks at its two ends, as with TXDS. Reading no rows gives an empty value.

  /// With `Append`, rows beyond the new value's stay.
  void WriteMemo(std::string_view fname, std::string_view table, std::string_view where,
                 const std::filesystem::path& filename, bool Append = false);
  /// The stream form: stores `stm` exactly as given, and nothing when no row matches.
  void WriteMemoStream(std::string_view fname, std::string_view table, std::string_view where, std::string_view stm,
                       bool isblob);
  void WriteBlob(std::string_view fname, std::string_view table, std::string_view where,
                 const std::filesystem::path& filename);
  /// Stores the whole file in the first row.
  void WriteBlob(std::string_view fname, std::string_view table, std::string_view where,
                 const std::filesystem::path& filename, bool HugeBlob);
  /// One statement for every matching row. An empty text writes nothing.
  void WriteCLOB(std::string_view Fieldnm, std::string_view Tablenm, std::string_view Whr, std::string_view FieldVal);

  /// What a select reads the long text `fname` as, so that it reads as ReadMemo reads it: `fname` itself, or a cast.
  std::string MemoColumn(std::string_view fname) const;
  // A file that is read into is replaced whole or not at all.
  void ReadMemo(std::string_view fname, std::string_view table, std::string_view where,
                const std::filesystem::path& filename);
  /// The stream form: answers the text.
  std::string ReadMemo(std::string_view fname, std::string_view table, std::string_view where);
  /// `where` has parameters, with the comma-separated values `prmval` and a type letter each in `prmtype`.
  std::string ReadMemo(std::string_view fname, std::string_view table, std::string_view where, std::string_view prmval,
                       std::string_view prmtype);
  void ReadBlob(std::string_view fname, std::string_view table, std::string_view where,
                const std::filesystem::path& filename);
  /// Reads the last row alone. Without a row there is no file afterwards.
  void ReadBlob(std::string_view fname, std::string_view table, std::string_view where,
                const std::filesystem::path& filename, bool HugeBlob);

  // Paging (paging.cpp)

  /// The query for the page that the session names, or with `findCount` for the number of all rows, as "recno".
  std::string ChangeSqlForPagination(std::string_view orgSql, bool findCount);

  // Errors (error_messages.cpp)

  /// The application's own message for the constraint that a database error names; else the error as it is.
  std::string GetQuarneMsg(std::string_view ErrMsg);
  /// Adds a row to qrerrorlog. A failed insert is only logged.
  void update_errorlog(std::string_view sname, std::string_view errmsg);

  /// Never null.
  TGeneralFunctions* gf;
  TPConnect Connect;
  /// The current connection; null before the first.
  TConnection* Connection = nullptr;
  /// Why the last connect or allocation failed, and the Oracle client's code for it.
  std::string ErrorStr, ErrorCode;
  /// The stored password that a service read.
  std::string dbpwd;
  /// A definition that replaces the connections file.
  XmlDocument conXML;
  /// The server's time when it was connected.
  TDateTime ServerDateTime = 0;

  // What ConnectToDatabase does: take a number, read the properties, read the time, use the system's login.
  bool remoteOpen = true, SetDefaultValues = true, GetServerDT = true, MsWinAuth = false;

 private:
  void ConnectLocally(const std::string& name);
  void ProbeTableNameCase();

  std::unique_ptr<TGeneralFunctions> own_gf_;
};

}  // namespace rvx
