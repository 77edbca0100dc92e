#pragma once

#include <string>
#include <string_view>

namespace rvx {

/// Where in an entry a pick list looks for what the user typed. `plmNone` leaves it to the next wider setting.
enum TPickListMode { plmStartwith, plmAnywhere, plmEndsWith, plmNone };

/// The stored letter: "s", "e" or "c".
std::string GetPickListModeValue(TPickListMode plMode);
TPickListMode GetPickListMode(std::string_view smode);
/// The caption of a stored letter.
std::string GetPickListModeItem(std::string_view smode);

}  // namespace rvx
