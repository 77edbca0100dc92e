#include "foundation/forms/option_names.h"

#include <utility>

#include "platform/strings.h"

namespace rvx {
namespace {

template <typename Value>
using Entry = std::pair<std::string_view, Value>;

// clang-format off
constexpr Entry<int> kKeyCodes[] = {
    {"f2", 113}, {"f3", 114}, {"f4", 115}, {"f5", 116}, {"f6", 117}, {"f7", 118}, {"f8", 119}, {"f9", 120},
    {"f10", 121}, {"f12", 123}};

constexpr Entry<const char*> kPrefixes[] = {
    {"fillgrid", "F_B"}, {"search", "S_B"}, {"docopen", "D_C"}, {"bulkpost", "B_P"}, {"exprset", "E_S"},
    {"newform", "N_F"}, {"openform", "O_F"}, {"previewreport", "P_R"}, {"printreport", "T_R"}, {"params", "P_M"},
    {"sendxl", "S_X"}, {"sendword", "S_W"}, {"sendmail", "S_M"}, {"savexml", "S_L"}, {"savehtml", "S_H"},
    {"savecsv", "S_C"}, {"saveprint", "S_F"}, {"graph", "T_G"}, {"nextview", "N_V"}, {"sort", "S_O"},
    {"filter", "F_I"}, {"group", "G_R"}};

constexpr Entry<int> kImages[] = {
    {"new", 0}, {"open", 1}, {"save", 2}, {"save as", 3}, {"preview", 4}, {"print", 5}, {"tasks", 6}, {"view", 7},
    {"find", 8}, {"analyze", 9}, {"refresh", 10}, {"delete", 11}, {"remove", 11}, {"search", 12},
    {"view attachment", 13}, {"attach", 13}, {"email", 14}, {"params", 15}, {"parameters", 15}, {"send", 16},
    {"pdf", 17}, {"to xl", 18}, {"to word", 19}, {"defpage", 20}, {"combo", 22}, {"cancel", 23}, {"print form", 24},
    {"preview form", 25}, {"autogen", 26}, {"calendar", 27}, {"undo", 28}, {"go", 29}, {"action", 30}, {"graph", 31},
    {"view history", 32}, {"page setup / printer setting", 33}, {"poptstruct", 34}, {"previous", 36}, {"next", 37},
    {"first", 38}, {"last", 39}, {"picklist", 40}, {"popgrid", 41}, {"add", 42}, {"download", 43},
    {"page refresh", 44}};
// clang-format on

template <typename Value, std::size_t Size>
Value LookUp(const Entry<Value> (&table)[Size], std::string_view name, Value otherwise) {
  for (const auto& [known, value] : table) {
    if (known == name) return value;
  }
  return otherwise;
}

}  // namespace

int GetKeyCode(std::string_view KeyString) { return LookUp(kKeyCodes, LowerCase(TrimView(KeyString)), 0); }

std::string GetOptionNamePrefix(std::string_view OptionType) { return LookUp(kPrefixes, OptionType, "ASB"); }

int GetDefaultImages(std::string_view iname) { return LookUp(kImages, LowerCase(iname), -1); }

}  // namespace rvx
