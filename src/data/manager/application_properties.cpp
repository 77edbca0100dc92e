#include "data/manager/steps.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

XmlNode CopyOf(const XmlNode& node) { return XmlDocument::WithRoot("copy").Root().AddCopy(node); }

std::string OrDefault(const std::string& text, const char* otherwise) { return IsBlank(text) ? otherwise : text; }

/// Reads day, month and year, or else month, day and year. A date that is neither leaves `field` as it is.
void ReadFinancialDate(TDBManager& dbm, const std::string& text, const char* label, TDateTime& field) {
  if (text.empty()) {
    field = dbm.ServerDateTime;
    return;
  }
  const int first = StrToInt(CopyChars(text, 1, 2));
  const int second = StrToInt(CopyChars(text, 4, 2));
  const int year = StrToInt(CopyChars(text, 7, 4));
  dbm.gf->DoDebug.Msg(label + text);
  dbm.gf->DoDebug.Msg("ft : " + dbm.gf->ShortDateFormat.ShortDateFormat);
  field = TryEncodeDate(year, second, first).value_or(TryEncodeDate(year, first, second).value_or(field));
}

void ReadEnvironment(TDBManager& dbm, const XmlNode& envvar) {
  TGeneralFunctions& gf = *dbm.gf;
  const auto text = [&](std::string_view name) { return envvar.Child(name).Text(); };
  gf.SiteNo = dbm.Connection->SiteNo = StrToInt(Trim(OrDefault(text("siteno"), "1")));
  gf._MainCurr = text("currency");
  gf._Millions = text("millions");
  gf.Millions = SameText(gf._Millions, "t");
  gf.PostAutoGen = SameText(text("postauto"), "t");
  gf.ShortDateFormat.DecimalSeparator = '.';
  ReadFinancialDate(dbm, text("finyrst"), "fs : ", gf.finyrst);
  ReadFinancialDate(dbm, text("finyred"), "fe : ", gf.finyred);
  gf.SetConnectVariables();
  gf.OraErrFrom = StrToFloat(OrDefault(text("oraerrfrom"), "0"));
  gf.OraErrTo = StrToFloat(OrDefault(text("oraerrto"), "0"));
  if (text("cursep") == ".") gf.CurrencySeparator = ".";
  gf.QrnGetLocaleInfo();
}

void ReadPasswordRules(TGeneralFunctions& gf, const XmlNode& rules) {
  const std::pair<const char*, int&> numbers[] = {{"maxlogintry", gf.pwdmaxlogintry},
                                                  {"pwdexpdays", gf.pwdexpdays},
                                                  {"pwdalertdays", gf.pwdalterdays},
                                                  {"pwdminchars", gf.pwdminchars},
                                                  {"pwdprevnos", gf.pwdprevnos}};
  for (const auto& [name, field] : numbers) {
    if (const std::string text = Trim(rules.Child(name).Text()); !text.empty()) field = StrToInt(text);
  }
  if (SameText(rules.Child("ispwdalphanum").Text(), "t")) gf.pwdalphanum = true;
}

bool HasConstraintMessages(TDBManager& dbm) {
  try {
    TXDS probe("control", dbm.Connection, *dbm.gf);
    probe.SetSqlText("SELECT Constraint_Name FROM QRCONSTRAINTS where 1=2");
    probe.open();
    return true;
  } catch (const Exception& failure) {
    LogFailure(dbm, "SetDefaults", failure.what());
    return false;
  }
}

}  // namespace

void SetDefaults(TDBManager& dbm) {
  TGeneralFunctions& gf = *dbm.gf;
  if (IsManagerTool(gf) || gf.RapidDbConnection) return;
  gf.AppXML =
      XmlDocument::Parse(Trim(OrDefault(dbm.ReadMemo("props", "qrprops", gf.SQLLower + "(name)='app'"), "<root/>")));
  const XmlNode root = gf.AppXML.Root();
  if (const XmlNode first = root.FirstChild()) gf.GlobalProps = CopyOf(first);
  if (const XmlNode mail = root.FirstChild().Child("mail")) gf.mailprops = CopyOf(mail);
  if (dbm.Connection->DbType == "ms sql" && root.HasAttribute("unicode")) {
    gf.MsSql_Unicode_Char = SameText(root.Attribute("unicode"), "yes") ? "N" : "";
  }

  const XmlNode props = root.Child("props");
  if (!props) return;
  gf.ReadOnly_FontColor = OrDefault(props.Child("readonlyprops").Attribute("readonly_fontcolor"), "clBlack");
  gf.ReadOnly_BgColor = OrDefault(props.Child("readonlyprops").Attribute("readonly_bgcolor"), "clWindow");
  gf.ShowChangePwd = props.Child("showchngpwd").Text() != "F";
  ReadEnvironment(dbm, props.Child("envvar"));
  ReadPasswordRules(gf, props.Child("pwdsetting"));
  gf.GlobalSerialNo = 1;
  gf.QrConstraintExist = HasConstraintMessages(dbm);
}

}  // namespace rvx
