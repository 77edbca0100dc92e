#pragma once

#include <memory>
#include <string>

#include "foundation/session_state.h"
#include "platform/xml.h"

namespace rvx {

class TDBManager;
struct ProviderState;

/// The gateway to the platform's definition tables, and the runner of SQL whose rows come back as XML. It serves one
/// call at a time. Each group of operations below lives in the file that its heading names.
///
/// Failures throw Exception unless an operation says otherwise. Statements, and the names of tables and columns, enter
/// SQL as given; values are quoted. In a remote login most operations build a request for the web service instead of
/// touching the database (see RemoteService).
class TQrProvider {
 public:
  /// `pdbm` must be connected, and must outlive the provider.
  explicit TQrProvider(TDBManager& pdbm);
  TQrProvider(const TQrProvider&) = delete;
  TQrProvider& operator=(const TQrProvider&) = delete;
  ~TQrProvider();

  // Statements (statements.cpp). Only a text that begins with "select " returns rows: any other is executed and gives
  // the bare root. `ParamValues` is a comma list that ends at its first empty field, and `ParamTypes` has a type letter
  // for each value ("c" where it is too short).

  /// root/schema has an element for each column with its `type` letter; with `WithData`, root/data has the rows.
  XmlDocument ExecSQL(const std::string& SQLText, const std::string& ParamValues, const std::string& ParamTypes,
                      bool WithData);
  /// The same through a client dataset, in a remote login too.
  XmlDocument ExecSQLThroughCDS(const std::string& SQLText, const std::string& ParamValues,
                                const std::string& ParamTypes, bool WithData);
  /// An empty element for each parameter, in order of appearance.
  XmlDocument GetParam(const std::string& SQLText);
  /// Every row, as a `row` element directly under the root.
  XmlDocument GetOneRecord(const std::string& SQLText, const std::string& ParamValues, const std::string& ParamTypes);
  /// The settings of the planning run; the bare root when there are none.
  XmlDocument GetBOMXML();

  // Tables and columns (tables.cpp). Table names are upper-cased. A statement that fails is logged and, except for
  // the constraints and the two tests, shown in a message box; it does not throw.

  /// A column definition. `DType` is N (number), C (characters), D (date), T (long text) or I (image).
  std::string GetJoinStr(const std::string& Fname, const std::string& DType, int Width, int Dec) const;
  /// `FName` is the whole column list. Without one the table gets an id column.
  void CreateTable(const std::string& TableName, const std::string& FName);
  // These two commit or roll back whatever transaction is open, the caller's too.
  bool CreateField(const std::string& TableName, const std::string& FName, const std::string& DType, int FWidth,
                   int FDec);
  /// Empty on success, else "error".
  std::string EditField(const std::string& TableName, const std::string& FName, const std::string& DType, int FWidth,
                        int FDec);
  void Deletefields(const std::string& TableName, const std::string& FieldName);
  void DropTable(const std::string& TableName);
  void AddConstraint(const std::string& TableName, const std::string& Constraints);
  void DropConstraint(const std::string& TableName, const std::string& Constraints);
  bool TableFound(const std::string& Tablename);
  /// Takes the table's name as given.
  bool FieldFound(const std::string& FldName, const std::string& TblName);

  // The catalogue (catalogue.cpp). Lists have an element for each entry, named after it.

  /// The captions of the definitions in table `sname` that the user's roles may open.
  XmlDocument GetAllStructures(const std::string& sname);
  XmlDocument GetPrintForms(const std::string& sname);
  XmlDocument GetAllImages();
  /// For each definition table, what was changed since the user's last sign-in, and when.
  XmlDocument GetAllStructDTime();
  // These four have no document to give.
  XmlDocument GetUsers() { return {}; }
  XmlDocument GetUserGroups() { return {}; }
  XmlDocument GetFolders(const std::string& /*usergroup*/) { return {}; }
  XmlDocument GetOptions(const std::string& /*usergroup*/) { return {}; }

  // Lists that come out of a definition (outlines.cpp)

  /// The page order.
  XmlDocument GetAllPages(const std::string& sname);
  /// The components of the transaction definition `name` that are of category `cname`; all when that is empty.
  XmlDocument GetTStructComp(const std::string& name, const std::string& cname);

  // Definitions

  XmlDocument GetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                           const std::string& purpose);

  // Roles (roles.cpp)

  /// Stores a role in table `sname`, whole or not at all. Without a `filename` its access definition stays.
  void SetRoles(const std::string& sname, const std::string& filename, const std::string& rolename);
  /// Grants each of the user's roles access to a definition. A grant that fails is logged and skipped.
  void SavetoUserAccess(const std::string& sname, const std::string& stype);
  void RemoteSetUserGroups(const std::string& grpno, const std::string& grpName, const std::string& roles);
  void RemoteSetUsers(const XmlNode& n);
  /// Only checks that `XML` is well-formed. Answers the empty text.
  std::string SaveRoles(const std::string& XML);
  XmlDocument CheckStructureAccess(const std::string& /*sname*/, const std::string& /*name*/) { return {}; }

  // Structure locks (structure_locks.cpp)

  /// Tries to take the lock: false when this session now has it, true when it could not be taken.
  bool StructLocked(const std::string& SName);
  void UnLockStruct(const std::string& SName);
  /// Releases every lock of the session with that number.
  void UnLockAllStructs(const std::string& cno);

  // Read marks (read_marks.cpp). Without the session's Qrn_LockOnRead these do nothing, and the forms that take the
  // record id as text do nothing for a portal user. Such a text must be a number.

  /// True when another session has marked the record. Its user is then in the session's RecordLockedBy.
  bool CheckExistanceInTransControl(double recid, const std::string& transid);
  bool CheckExistanceInTransControl(const std::string& recid, const std::string& transid);
  /// Marks the record, in place of the session's earlier mark.
  void InsertIntoTransControl(const std::string& transid, double recid);
  void DeleteTransControl();
  void DeleteTransControl(double recid, const std::string& transid);
  void DeleteTransControl(const std::string& recid, const std::string& transid);
  void DeleteTransControl(const std::string& UName);

  // The service log (service_log.cpp)

  /// Does nothing without the session's Qrn_Quarnelog. A failure is traced, not thrown.
  void SaveToLog(const std::string& servicename, const std::string& structname, const std::string& serviceresult,
                 double recordid);

  // Trees (trees.cpp)

  /// The names of the tree's views, in the elements row1, row2 and so on.
  XmlDocument GetTreeViews(const std::string& TreeName);
  void SaveTreeViews(const std::string& name, const std::string& viewname, const std::string& treename,
                     const std::string& appon, const std::string& showasbutton, const std::string& imgname);
  void SetTreeTable(const std::string& Tablename, const std::string& name, const std::string& transid,
                    const std::string& transdesc, const std::string& treeorder, const std::string& treelevel,
                    const std::string& transidname, const std::string& parent, const std::string& gori,
                    const std::string& ptable, const std::string& pfield, const std::string& recordid);
  // These two do nothing outside a remote login.
  void MoveNode(double Treeid, double Parent, double NewParent, double Recordid, const std::string& Name,
                const std::string& gori, const std::string& transid, const std::string& ptable,
                const std::string& pfield, const std::string& treename);
  void SortNode(const std::string& nm1, const std::string& nm2, double Treeid, double parent, const std::string& pname,
                const std::string& treename);

  // Operations that exist only as requests to the web service (remote/operations.cpp). A text result is the reply.

  XmlDocument RemoteGetPrintForms(const std::string& sname);
  std::string RemoteReadMemo(const std::string& fname, const std::string& table, const std::string& where);
  std::string RemoteReadBlob(const std::string& fname, const std::string& table, const std::string& where);
  std::string RemoteSaveData(const XmlNode& rdata);
  std::string RemoteDeleteData(const std::string& transid, const std::string& recid, const std::string& action,
                               const XmlNode& dnode, bool detail);
  std::string RemoteLoadData(const std::string& transid, const std::string& recid);
  std::string RemoteServerDateTime();
  std::string RemoteCsvImport(const std::string& filename, const XmlNode& n);
  std::string RemoteExcelImport(const std::string& filename, const XmlNode& n);
  std::string RemoteDbfImport(const std::string& filename, const XmlNode& n);
  std::string RemoteUserDefinedTask(const XmlNode& n);
  std::string RemotePostIview(const XmlNode& n);
  void remoteupdateversion();
  void RemoteUpdatePageOrder(const XmlNode& n);
  void RemoteSaveSequence(const XmlNode& n, const std::string& transid, const std::string& fldname);
  void RemoteSetPrefix(const std::string& transid, const std::string& fldname, const std::string& prefix);
  void RemoteSaveWorkflow(const std::string& name, const std::string& caption, const XmlDocument& WXML);
  void RemoteSaveAttachInfo(const std::string& strExp1, const std::string& wkid, const std::string& transid);
  /// Only checks that `XML` is well-formed. Answers the empty text.
  std::string remoteSetlanguage(const std::string& XML);
  /// Hands a file to the service, and answers the server's name for it.
  std::string UploadFile(const std::string& sname, const std::string& filename);
  /// Writes a text of the service to the trace, line by line, without a leading error element.
  void DebugMessage(const std::string& s);
  void SetMailVars(const XmlNode& /*n*/) {}

  /// What the operations share. Callers have no need of it.
  ProviderState& state() { return *state_; }

  TDBManager& dbm;
  /// The header of the last structure or page that was read.
  std::string GetStructName, GetStructCaption, GetPageName, GetPageCaption, GetPageImg, GetPageVisible, PageType,
      PageOrdNo, PageLevelNo, PageParent, PageFormType;
  /// The extension of the last picture that was loaded.
  std::string GetImgExtn;
  /// Free for the owner's use.
  std::string savedimages;
  TUpdateChanges UpdateChanges;
  /// Print templates are being imported.
  bool bImportPrintDoc = false;
  /// CreateField fails without a message box.
  bool IsQrnDefStructure = false;
  /// The stamp of the last structure that was saved.
  std::string getupdtime;

 private:
  std::unique_ptr<ProviderState> state_;
};

}  // namespace rvx
