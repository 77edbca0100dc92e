#include "expr/function_table.h"

#include <unordered_map>

#include "expr/evaluator.h"
#include "expr/functions/bodies.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace rvx {
namespace {

// Stored expressions rely on the type letters, odd ones such as that of Stuff included.
constexpr BuiltInFunction kFunctions[] = {
    {"Power", 'n', builtin::EvaluatePower},
    {"abs", 'n', builtin::AbsValue},
    {"IsEmpty", 'c', builtin::IsEmpty},
    {"IsEmptyValue", 'c', builtin::IsEmptyValue},
    {"Upper", 'c', builtin::Upper},
    {"Lower", 'c', builtin::Lower},
    {"DTOC", 'c', builtin::DTOC},
    {"CMonthYear", 'c', builtin::CMonthYear},
    {"CTOD", 'd', builtin::CTOD},
    {"MakeDate", 'd', builtin::MakeDate},
    {"Rnd", 'n', builtin::Rnd},
    {"Stuff", 'n', builtin::Stuff},
    {"Round", 'n', builtin::Round},
    {"IIF", 'v', builtin::IIF},
    {"AmtWord", 'c', builtin::AmtWord},
    {"CurrAmtWord", 'c', builtin::CurrAmtWord},
    {"Val", 'n', builtin::Val},
    {"Str", 'c', builtin::Str},
    {"SubStr", 'c', builtin::SubStr},
    {"AddToDate", 'd', builtin::AddToDate},
    {"Date", 'd', builtin::Date},
    {"Time", 's', builtin::Time},
    {"dayofdate", 'n', builtin::DayOfDate},
    {"monthofdate", 'n', builtin::MonthOfDate},
    {"yearofdate", 'n', builtin::YearOfDate},
    {"MandY", 'c', builtin::MandY},
    {"DaysElapsed", 'n', builtin::DaysElapsed},
    {"TimeElapsed", 'n', builtin::TimeElapsed},
    {"GetLength", 'n', builtin::GetLength},
    {"AddToTime", 'c', builtin::AddToTime},
    {"FormatDateTime", 'c', builtin::FormatDateTime},
    {"AddToMonth", 'd', builtin::AddToMonth},
    {"LastDayOfMonth", 'd', builtin::LastDayOfMonth},
    {"ValidEncodeDate", 'd', builtin::ValidEncodeDate},
    {"Eval", 's', builtin::Eval},
    {"Trim", 's', builtin::Trim},
    {"RegVar", 's', builtin::RegVar},
    {"IsVarEmpty", 's', builtin::IsVarEmpty},
    {"sqlget", 's', builtin::SQLGet},
    {"findrecord", 's', builtin::FindRecord},
    {"firesql", 's', builtin::FireSQL},
    {"getdelimitedstr", 's', builtin::GetDelimitedStr},
    {"extractnum", 's', builtin::ExtractNum},
    {"trimspace", 's', builtin::TrimSpace},
    {"findandreplace", 's', builtin::DoFindAndReplace},
    {"domrp", 's', builtin::DoMRP},
    {"mod", 'n', builtin::ModValue},
    {"verifytree", 's', builtin::VerifyTree},
    {"buildtreelink", 's', builtin::Nothing},
    {"convertmd5", 's', builtin::ConvertMD5},
    {"bulkexecute", 's', builtin::BulkExecute},
    {"constructtable", 's', builtin::ConstructTable},
    {"posttotable", 's', builtin::PostToTable},
    {"savesqlresult", 's', builtin::SaveSqlResult},
    {"setdeps", 's', builtin::SetDeps},
    {"doStoredProc", 's', builtin::DoStoredProc},
    {"sqlpost", 's', builtin::SQLPost},
    {"nowstring", 's', builtin::NowString},
    {"exportsql", 's', builtin::ExportSQL},
    {"postfromiview", 's', builtin::PostFromIview},
    {"downloadattachment", 's', builtin::DownloadAttachment},
    {"QrnCeil", 'n', builtin::QrnCeil},
    {"QrnFloor", 'n', builtin::QrnFloor},
    {"Days360", 'n', builtin::Days360},
    {"NetWorkDays", 'n', builtin::NetWorkDays},
    {"SQLRegVar", 'n', builtin::SQLRegVar},
    {"encryptstr", 's', builtin::EncryptStr},
    {"decryptstr", 's', builtin::DecryptStr},
    {"clonedir", 's', builtin::CloneDir},
    {"clonefile", 's', builtin::CloneFile},
    {"createfile", 's', builtin::CreateFile},
    {"removefile", 's', builtin::RemoveFile},
    {"xcopydir", 's', builtin::XCopyDir},
    {"xcopyfile", 's', builtin::XCopy},
    {"deletedir", 's', builtin::DeleteDir},
};

}  // namespace

std::span<const BuiltInFunction> BuiltInFunctions() { return kFunctions; }

const BuiltInFunction* FindBuiltInFunction(std::string_view name) {
  static const auto kByName = [] {
    std::unordered_map<std::string, const BuiltInFunction*> by_name;
    for (const BuiltInFunction& function : kFunctions) by_name.emplace(LowerCase(function.name), &function);
    return by_name;
  }();
  const auto found = kByName.find(LowerCase(name));
  return found == kByName.end() ? nullptr : found->second;
}

const std::string& FunctionCall::Text(std::size_t index) const {
  static const std::string kEmpty;
  const std::string& text = arguments_.at(index);
  return text == kEmptyMarker ? kEmpty : text;
}

std::string FunctionCall::TextOrVariable(std::size_t index) const {
  const std::string& text = Text(index);
  return text.starts_with(':') ? eval.GetVarValue(text.substr(1)) : text;
}

int FunctionCall::WholeNumber(std::size_t index) const { return StrToInt(Text(index)); }

double FunctionCall::Number(std::size_t index) const { return StrToFloat(Text(index)); }

TDateTime FunctionCall::Date(std::size_t index) const { return StrToDate(Text(index)); }

TDateTime FunctionCall::DateTime(std::size_t index) const { return StrToDateTime(Text(index)); }

}  // namespace rvx
