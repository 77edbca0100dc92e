#include "agent/site_database.h"
#include "data/db_manager.h"
#include "expr/evaluator.h"
#include "foundation/session.h"
#include "platform/numbers.h"
#include "provider/provider.h"

namespace rvx {
namespace {

constexpr int kDefaultMaxSiteNo = 999;

StringList ScriptOf(const XmlNode& variable) {
  StringList lines;
  if (const std::string text = variable.Text(); !IsBlank(text)) lines.push_back(text);
  for (const XmlNode& line : variable.Children()) lines.push_back(line.Text());
  return lines;
}

std::string ValueOf(const XmlNode& variable, TEVAL& evaluator) {
  if (std::string value = variable.Attribute("value"); !IsBlank(value)) return value;
  evaluator.EvalExps(ScriptOf(variable));
  return evaluator.GetVarValue(variable.Name());
}

void EvaluateAppVars(const XmlNode& appvars, TDBManager& dbm) {
  TGeneralFunctions& gf = *dbm.gf;
  if (appvars.Child("millions").Text() == "T") gf.Millions = true;

  TQrProvider provider(dbm);
  TEVAL evaluator(provider);
  for (const XmlNode& variable : appvars.Children()) {
    const std::string value = ValueOf(variable, evaluator);
    gf.AppVars->push_back(variable.Name() + "=" + value);
    evaluator.RegisterVar(variable.Name(), 'c', value);
  }

  const std::string largest = evaluator.GetVarValue("Qrn_MaxSiteNo");
  gf.MaxSiteNo = largest.empty() ? 0 : StrToInt(largest);
  if (gf.MaxSiteNo == 0) gf.MaxSiteNo = kDefaultMaxSiteNo;
  gf.SetConnectVariables();
}

}  // namespace

void LoadAppVars(TDBManager& dbm) {
  TGeneralFunctions& gf = *dbm.gf;
  gf.DoDebug.Msg("Loading application variables");
  gf.AppVars.emplace();
  if (const XmlNode appvars = gf.GlobalProps.Child("appvars")) EvaluateAppVars(appvars, dbm);
  if (gf.MaxSiteNo == 0) gf.MaxSiteNo = kDefaultMaxSiteNo;
  gf.AppVarsLoadDateTime = dbm.GetServerDateTime();
  gf.DoDebug.Msg("Loaded app vars");
}

}  // namespace rvx
