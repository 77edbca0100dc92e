#include "foundation/forms/pick_list.h"

#include "platform/strings.h"

namespace rvx {

std::string GetPickListModeValue(TPickListMode plMode) {
  return plMode == plmStartwith ? "s" : plMode == plmEndsWith ? "e" : "c";
}

TPickListMode GetPickListMode(std::string_view smode) {
  return SameText(smode, "s") ? plmStartwith : SameText(smode, "e") ? plmEndsWith : plmAnywhere;
}

std::string GetPickListModeItem(std::string_view smode) {
  const TPickListMode mode = GetPickListMode(smode);
  return mode == plmStartwith ? "Starts with" : mode == plmEndsWith ? "Ends with" : "Contains";
}

}  // namespace rvx
