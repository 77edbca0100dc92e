#pragma once

#include <memory>
#include <string>

#include "foundation/session_state.h"
#include "platform/xml.h"

namespace rvx {

class TBitmap;
class TDBManager;
class TImage;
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

  // Reading definitions (structure_reader.cpp). `sname` is the table. A copy in the cache is trusted, and the header
  // of what was read is left in the fields below. A missing transaction definition or view throws; any other gives
  // the bare root. An empty `name` gives a message box and no document. The rows of `name` in its exact case are
  // read, or else those of the only name that matches it without case; several such names, none exact, throw. A copy
  // that cannot be written is logged, and a copy whose rows changed while it was written is removed.

  /// Looks into the cache only in the session's RunMode.
  XmlDocument GetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                           const std::string& purpose);
  /// The user's own version, or else that of the user "all".
  XmlDocument GetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                           const std::string& purpose, const std::string& uname);
  XmlDocument GetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                           const std::string& purpose, const std::string& uname, const std::string& transid);

  // Saving definitions (structure_writer.cpp). The root of `xml` gets the name and the stamps; `UpdSrcDate` marks an
  // import, which keeps the stamps of its source. A failure is logged and thrown; one of the database leaves the
  // table as it was. The rows are keyed by the exact name, and a save for an empty user is refused. Every copy in the
  // cache that may stand for the rows, of any user, goes before they are written and again once they are committed,
  // and a new one is kept only while the rows are still this save's: a save that fails, is cut short or loses to
  // another leaves no copy rather than a stale one.

  void SetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                    const XmlDocument& xml, bool UpdSrcDate);
  // The forms for one user commit or roll back whatever transaction is open, the caller's too.
  void SetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                    const std::string& uname, const XmlDocument& xml, bool UpdSrcDate);
  /// Records the transaction, and replaces the user's versions for every other.
  void SetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                    const std::string& uname, const std::string& transid, const XmlDocument& xml, bool UpdSrcDate);
  /// Keeps one version for each transaction.
  void SetStructure(const std::string& sname, const std::string& name, const std::string& caption,
                    const std::string& uname, const std::string& transid, const std::string& purpose,
                    const XmlDocument& xml);
  void SetStructReadonly(const std::string& /*sname*/, const std::string& /*name*/, const std::string& /*readonly*/) {}

  // Around a save (structure_upkeep.cpp)

  /// Deletes the rows and the copy in the cache. Without a `name`, the caption finds the definition.
  void DeleteStrucutre(const std::string& sname, const std::string& name, const std::string& caption);
  /// The same for the signed-in user's version for a transaction.
  void DeleteStrucutre(const std::string& sname, const std::string& name, const std::string& caption,
                       const std::string& transid);
  bool IsStructExists(const std::string& sname, const std::string& wcond);
  /// The definitions of table `tname` whose name is `sname` in any case.
  XmlDocument B4SaveCheckExisting(const std::string& tname, const std::string& sname);
  /// "iview" and the next free number.
  std::string GetNewName();
  /// Starts or stops telling UpdateChanges of the statements that are executed.
  void SetUpdateChanges(bool bVal);

  // Pages and workflows (pages.cpp). The menu itself is the definition named "pageorder".

  XmlDocument GetPage(const std::string& name, const std::string& caption, const std::string& purpose);
  /// Like the menu, with the web pages.
  XmlDocument GetPageOrderXMLForPageDesign();
  XmlDocument GetAllWorkFlowTStructs();

  // Pictures (images.cpp). A store that fails keeps the old picture. A folder that is joined to a file name ends with
  // its separator, and a file name that would lead out of its folder throws.

  /// Loads an image of the library, and answers whether there is one.
  bool GetImage(const std::string& ImgName, TBitmap& Img);
  void GetImage(const std::string& ImgName, TImage& Img);
  /// Loads a file, and animates a GIF.
  void GetImage(TImage& Img, const std::string& imgpath);
  /// Copies an image of the library into the folder "images" and answers its path; empty when there is none.
  std::string DownloadImage(const std::string& ImgName);
  /// Stores a file of the folder "images". Commits or rolls back whatever transaction is open.
  void SetImage(const std::string& sname, const std::string& name);
  /// Replaces the record's one picture.
  void SaveImage(const std::string& sname, const std::string& ftype, double recid, const TImage& Img);
  /// Replaces the record's picture of that name.
  void SaveImage(const std::string& foldername, const std::string& filename, const std::string& tblname, double recid);
  /// Updates the picture named `tfile`, or without one the record's one picture.
  void SaveImage(const std::string& foldername, const std::string& sfile, const std::string& tfile,
                 const std::string& tblname, const std::string& ftype, double recid);
  bool SaveImage(const std::string& /*sname*/, const std::string& /*imgName*/, double /*recid*/) { return false; }
  void LoadImage(const std::string& sname, double recid, TImage& Img);
  // These two load a file of any extension.
  void LoadImage(const std::string& QrnImgPath, const std::string& recid, TImage& Img);
  void LoadImage(const std::string& FileName, TImage& Img);

  // Attachments (attachments.cpp). One of the same name is replaced, whole or not at all.

  void SetAttachments(const std::string& sname, const std::string& recordid, const std::string& filename);
  /// Attaches `sfile` under the name `tfile`.
  void SetAttachments(const std::string& sname, const std::string& sfile, const std::string& tfile, double recordid);
  /// Copies the file into a folder of attachments.
  void SetAttachments(const std::string& Filename, const std::string& QrnAttTransPath, double Recordid);
  /// Extracts into the folder "temp" and answers the path. A missing attachment gives an empty file.
  std::string ViewAttachment(const std::string& sname, const std::string& recordid, const std::string& filename);
  std::string ViewAttachments(const std::string& /*sessionid*/, const std::string& /*sname*/,
                              const std::string& /*recordid*/, const std::string& /*filename*/) {
    return "";
  }
  void DeleteAttachments(const std::string& TblName, double Recid);
  void DeleteAttachments(const std::string& QrnAttPath, const std::string& TransType, double Recid);

  // Files (file_transfers.cpp)

  // These two copy one file.
  void SaveImage(const std::string& sFolderName, const std::string& sFileName, const std::string& tFolderName,
                 const std::string& tFileName);
  void SetAttachments(const std::string& sFolderName, const std::string& sFileName, const std::string& tFolderName,
                      const std::string& tFileName);
  /// An entry that cannot be copied, like a subfolder, is logged and skipped. A target path that is too long throws.
  void CopyFiles(const std::string& sFolder, const std::string& tFolder);
  /// Hands a file to the service, and answers the server's name for it.
  std::string UploadFile(const std::string& sname, const std::string& filename);
  /// No content is transferred, so `tempfile` is created empty.
  void DownLoadFile(const std::string& filename, const std::string& tempfile);
  /// Answers the path of the file that it wrote: in the cache when `tempfile` has a dot, else in the folder "temp".
  std::string DownLoad(const std::string& filename, const std::string& tempfile);

  // Print forms (print_templates.cpp)

  /// Makes sure that the template is in the folder "docs". Answers the empty text.
  std::string GetPrintTemplate(const std::string& sname, const std::string& pname, const std::string& fname);
  /// Stores the definition and the template that its attribute `filename` names: both, or neither.
  void SetPrintTemplate(const std::string& name, const std::string& sname, const std::string& printdoctype,
                        const XmlDocument& PropsXML);
  void DeletePrintForm(const std::string& sname, const std::string& name);
  bool CheckPrinForms(const std::string& transid);

  // PDF forms and fast reports (reports.cpp)

  XmlDocument GetPDFs(const std::string& stransid);
  /// Does nothing outside a remote login.
  std::string CreatePDF(const std::string& transid, const std::string& formname, const std::string& filename,
                        const std::string& temppth, double recid, const StringList& RecidList);
  /// Stores the file and then deletes it.
  void SavePDFImages(const std::string& imgname, const std::string& pdfname, const std::string& filename);
  /// "pdf", "qrfast" or the empty text.
  std::string FindPrintSourceFormat(const std::string& strans, const std::string& formname, bool OnlyPDF);
  XmlDocument GetFastReports(const std::string& stransid);
  /// `Outputs` is SQL: a list of literals.
  bool CheckFastReport(const std::string& Outputs, const std::string& transid);
  /// With its dot. Empty when the reports cannot be read.
  std::string GetFastReportFileExt(const std::string& stransid, const std::string& Rname);
  static std::string ExtractFilenameWithoutExtension(const std::string& FRfileName);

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
