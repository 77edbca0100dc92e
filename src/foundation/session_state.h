#pragma once

// The state of a session, in the groups that TGeneralFunctions joins.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/format_settings.h"
#include "platform/strings.h"
#include "platform/xml.h"

namespace rvx {

/// Receives the text of a statement that changed data.
using TUpdateChanges = std::function<void(const std::string& SqlText)>;

/// A field that waits for its automatic number.
struct TAutoGenRec {
  std::string Transid, FieldName, Prefix, Schema, TableName, RType, Expression, SQLString, MemNo, ParentTransid,
      ParentFldName, Value, PrefixField;
  double RecordId = 0;
  int Rowno = 0;
  StringList ParentList;
  bool Active = false;
  bool RecordidUpdated = false;
};

/// What record ids, packet names and serial numbers are made of.
struct SessionNumbering {
  int SiteNo = 0;
  /// The connection number.
  int SesCount = 0;
  int remoteConnectNo = 0;
  /// Record ids without padding of the running number.
  bool NewGen = false;
  double GlobalSerialNo = 0;
  double LastConnectNo = 0;
  int MaxSiteNo = 999;

  // SetConnectVariables derives these four from MaxSiteNo.
  int MaxRecid = 0;
  int LenMaxSiteNo = 0;
  double MaxConnectNo = 9999;
  double MaxLastNo = 999999999;

  // The second and the running number of the last NowString.
  std::string lastnowstring;
  int nownum = 0;
};

/// The dialect of the connected database and the switches and figures of database work.
struct SessionDatabase {
  /// The names of the lower-case and the null-replacing function, the row-lock clause and a one-row statement.
  std::string SQLLower, SqlNull, forupdate, nullcds;
  /// A date literal, with the placeholder ":value".
  std::string DbDateString;
  std::string dbdateformat;
  std::string datemode = "8909mode";
  /// "qrnman" when the manager tool hosts the session.
  std::string dbmflag;
  std::string dbase, remotedbType, currencytable;
  /// The folder of the password files.
  std::string exepath;
  std::string MsSql_Unicode_Char;
  bool lowercase_tablenames = false;
  int defaultdbtimeout = 30;
  double OraErrFrom = 0, OraErrTo = 0;
  bool QrConstraintExist = false;

  /// The last statement that a dataset ran.
  std::string sql_query;
  int sqltimetaken = 0, dbtimetaken = 0, dbconnectiontime = 0;
  /// The server's date has passed the login day.
  bool SysCrossDate = false;
  /// A lost connection may be re-established.
  bool ReConnectDB = true;
  bool ServiceReconnected = false;
  bool RemoteLogin = false;
  /// Nobody is at the desk: no questions and no recovery.
  bool IsService = false;
  /// The action under way, for the error log.
  std::string execActName;
  int pagination_pageno = 0, pagination_pagesize = 0, pagination_totalrows = 0;
};

/// 1 January 1900 in the order of the short date pattern of `settings`, with their separator.
std::string DummyDateOf(const TFormatSettings& settings);

/// How the session writes numbers, dates and money.
struct SessionFormats {
  std::string LocDecimalSeparator = ".";
  std::string LocThousandSeparator = ",";
  /// The thousand separator that the application demands; empty for the locale's.
  std::string CurrencySeparator;
  /// 1,234,567 when true, 12,34,567 when false.
  bool Millions = false;
  /// All the locale's rules, not only its date pattern.
  TFormatSettings ShortDateFormat = LocaleFormatSettings();
  /// Stands for an empty date.
  std::string DummyDate = DummyDateOf(ShortDateFormat);
  /// The characters that Isnumeral accepts.
  std::string numbers = "0123456789";
  /// The lengths of the three parts of the short date pattern, as GetAutoFilledDate last found them.
  int DayLen = 0, MonLen = 0, YearLen = 0;

  /// The financial year.
  TDateTime finyrst = 0, finyred = 0, afinyrst = 0, afinyred = 0;
  std::string _MainCurr, _SubCurr, _Millions, currencyname;
  int _CurrDecimal = 0;
  double BaseCurrencyId = 0;
};

/// Who is signed in, and what they may do.
struct SessionUser {
  std::string SessionId, d_sessionid, connectionname, projectname;
  std::string username, usergroup, userroles, inuserroles, team, usercategory, userdepartment, usergroupno, pageaccess,
      companyname, UserType, proj_usergroup_cond, lastlogintime, WinUserName, LoginSysIP, DomainName;
  int usercategoryid = 0, userid = 0, LoginLevel = 0, UserLevel = 0;
  bool AcsBuild = false, AcsManage = false, AcsTools = false, AcsWorkFlow = false, AcsSend = false,
       AcsImportStruct = false, AcsLanguage = false, AcsExportStruct = false, AcsAppParams = false,
       AcsAppManager = false;

  bool ShowChangePwd = false, pwdalphanum = false;
  int pwdmaxlogintry = 0, pwdexpdays = 0, pwdalterdays = 0, pwdminchars = 0, pwdprevnos = 0, pwdexpdayswithin = 0;

  std::string RecordLockedBy;
  std::string ErrorInActionExecution;
  /// Stands before every log line.
  std::string Qrn_logstr;
};

class NetworkDrives;

/// The mapping of a network share to a drive letter.
struct SessionShare {
  std::string sMapUserName, sMapPassword;
  /// True while a mapping is being attempted.
  bool IsConnectMap = false;
  std::string Qrn_MapDriveLetter;
  /// Not owned. The system's drives when null.
  NetworkDrives* drives = nullptr;
};

/// Where the application lives and which version it is.
struct SessionIdentity {
  /// Ends with a separator.
  std::string StartPath;
  std::string AppName, AppTitle, Applanguage, currlang, dbrep, crrep, tallowpath, QuarnePath, PktFolder;
  std::string fileverno, appverno, verno;
  /// Both are set by GetVersion.
  std::string exeverno, AppVarComments;
};

/// The settings, the application's properties and its variables.
struct SessionSettings {
  /// The settings file and its root, whose children are the settings.
  XmlDocument QrProps;
  XmlNode LocalProps;
  std::string structGetFrom, structSetTo;

  /// The application properties, their root and their mail element.
  XmlDocument AppXML;
  XmlNode GlobalProps, mailprops;
  std::string MailHost, MailPort, MailUserId, MailPassword, MailFrom;
  std::string URL, wsdl, qrnservice, qrnport, structURL, dataURL, qrcloudid, qrurl;
  bool qrpublish = false, PublishQrprops = false;

  /// "name=value" lines.
  std::optional<StringList> AppVars, UserVars;
  /// A type letter for each line of AppVars.
  std::string AppVarTypes;
  TDateTime AppVarsLoadDateTime = 0;
  StringList SQLValuePair;
  bool multilingual = false, qrndataexchange = false;

  bool PostAutoGen = false;
  int AutoMemNo = 0;
  std::vector<TAutoGenRec> AutoGenData;
};

/// The modes of the platform's other programs.
struct SessionFlags {
  bool KioskLogin = false, TraceAppLoad = false, AppTerminate = false, FillAllFields = false, RunMode = false,
       FromTqx = false, NewTrans = false, IViewSQLPagination = false, Qrn_LockOnRead = false, Qrhelp = false,
       trace_servicesql = false, GetTotalRowsForWeb = false, Qrn_Quarnelog = false, chkdebug = false,
       chkbeforlogin = false, FastDataFlag = false, RapidServices = false, RapidDbConnection = false,
       UsedQuotedStr = false, MutexFlag = false, ConnectRestDll = false, validatedtopsession = false, updatepid = false,
       PerfIview = false, IsRapidPost = false;
  bool DisplayTotRows = true;
  int Qrn_Timeout = 0;
};

}  // namespace rvx
