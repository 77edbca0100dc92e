#include "provider/role_filter.h"

#include <fmt/core.h>

#include <algorithm>

#include "provider/definition_names.h"
#include "provider/provider_state.h"

namespace rvx {

bool HasDefaultRole(std::string_view userroles) { return std::ranges::count(Split(userroles, ","), kDefaultRole) > 0; }

std::string IsGranted(const ProviderState& state, std::string_view expression, std::string_view stype) {
  return ExactlyIn(state, expression,
                   fmt::format("(SELECT SNAME FROM QRUSERACCESS WHERE STYPE = {} AND RNAME IN ({}))",
                               state.Literal(stype), IsBlank(state.gf.inuserroles) ? "null" : state.gf.inuserroles));
}

}  // namespace rvx
