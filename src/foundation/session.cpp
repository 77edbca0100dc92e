#include "foundation/session.h"

#include <fmt/core.h>

#include "foundation/xml_nodes.h"
#include "platform/files.h"

namespace rvx {

// Out of line, so that the code for several hundred members is compiled once.
TGeneralFunctions::TGeneralFunctions() = default;
TGeneralFunctions::~TGeneralFunctions() = default;

void TGeneralFunctions::LogFailure(std::string_view unit, std::string_view method, std::string_view message) {
  DoDebug.Log(fmt::format("{}\\{}\\{} - {}", Qrn_logstr, unit, method, message));
}

std::string TGeneralFunctions::GetRegistry(std::string_view name) const { return LocalProps.Child(name).Text(); }

void TGeneralFunctions::SetRegistry(std::string_view name, std::string_view value) {
  writenode(LocalProps, LowerCase(name), value);
  QrProps.Save(LocalPath(StartPath) / "qrprops.xml");
}

std::string TGeneralFunctions::GetGlobalProperty(std::string_view name) const { return GlobalProps.Child(name).Text(); }

bool TGeneralFunctions::IsAppVar(std::string_view name) const { return !AppVars || ValueOfName(*AppVars, name); }

void TGeneralFunctions::ClearAutoGenData(bool DelModRec) {
  std::erase_if(AutoGenData, [&](const TAutoGenRec& record) { return DelModRec || record.RType != "mod"; });
}

}  // namespace rvx
