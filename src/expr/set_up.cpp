// What an evaluator takes from the session when it is made, and what it gives back.

#include "data/db_manager.h"
#include "expr/evaluator.h"
#include "foundation/session.h"
#include "platform/numbers.h"
#include "provider/provider.h"

namespace rvx {

TEVAL::TEVAL(TQrProvider& QrPro) : TEVAL(*QrPro.dbm.gf) { qrn = &QrPro; }

TEVAL::TEVAL(TGeneralFunctions& session) : gf(session), numeral_point_(gf.LocDecimalSeparator == "." ? '.' : ',') {
  RegisterSystemVariables();
  for (const BuiltInFunction& function : BuiltInFunctions()) RegisterFnc(function.name, function.type);
  RegisterApplicationVariables();
  SetSessionFlags();
}

TEVAL::~TEVAL() = default;

void TEVAL::RegisterSystemVariables() {
  const Variable system_variables[] = {
      {"ApprovalNo", 'n', "0"},
      {"Recordid", 'n', "0"},
      {"ApprovalStatus", 'c', ""},
      {"CompanyName", 'c', gf.companyname},
      {"UserName", 'c', gf.username},
      {"UserGroup", 'c', gf.usergroup},
      {"UserGroupNo", 'c', gf.usergroupno},
      {"UserRoles", 'c', gf.userroles},
      {"UserCategory", 'c', gf.usercategory},
      {"UserDepartment", 'c', gf.userdepartment},
      {"DbRep", 'c', gf.dbrep},
      {"CrRep", 'c', gf.crrep},
      {"TallowPath", 'c', gf.tallowpath},
      {"QuarnePath", 'c', gf.QuarnePath},
      {"ConnectionName", 'c', gf.connectionname},
      {"_MainCurr", 'c', gf._MainCurr},
      {"_SubCurr", 'c', gf._SubCurr},
      {"_currdecimal", 'n', std::to_string(gf._CurrDecimal)},
      {"finyrst", 'd', DateTimeToStr(gf.finyrst)},
      {"finyred", 'd', DateTimeToStr(gf.finyred)},
      {"afinyrst", 'd', DateTimeToStr(gf.afinyrst)},
      {"afinyred", 'd', DateTimeToStr(gf.afinyred)},
      {"basecurrencyid", 'n', FloatToStr(gf.BaseCurrencyId)},
      {"_millions", 'c', gf.Millions ? "T" : "F"},
      {"_ConnectNo", 'c', gf.RemoteLogin ? gf.SessionId : std::to_string(gf.SesCount)},
      {"SiteNo", 'n', std::to_string(gf.SiteNo)},
      {"qrn_timezone", 'n', "0"},
      {"qrn_language", 'c', gf.Applanguage},
      {"qrn_datemode", 'n', "0"},
      {"qrn_service", 'c', gf.IsService ? "T" : "F"},
  };
  for (const Variable& variable : system_variables) RegisterVar(variable.name, variable.type, variable.value);
}

void TEVAL::RegisterApplicationVariables() {
  if (!gf.AppVars) return;
  const StringList& lines = *gf.AppVars;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t equals = lines[i].find('=');
    if (equals == std::string::npos) continue;
    const std::string name = lines[i].substr(0, equals);
    const char type = i < gf.AppVarTypes.size() ? gf.AppVarTypes[i] : kCharacterType;
    RegisterVar(name, type, ValueOfName(lines, name).value_or(""));
  }
}

void TEVAL::SetSessionFlags() {
  gf.qrndataexchange = SameText(GetVarValue("qrn_dataexchange"), "yes");
  if (SameText(GetVarValue("qrn_multilanguage"), "yes")) gf.multilingual = true;
  gf.datemode = GetVarValue("qrn_datemode") == "1" ? "8907mode" : "8909mode";
}

}  // namespace rvx
