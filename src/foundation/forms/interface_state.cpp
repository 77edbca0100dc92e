#include "foundation/forms/interface_state.h"

#include <algorithm>
#include <utility>

#include "platform/files.h"

namespace rvx {
namespace {

constexpr std::pair<std::string_view, std::string SkinState::*> kSkinTexts[] = {
    {"Skin=", &SkinState::Skinname},
    {"Fonttype=", &SkinState::Fonttype},
    {"Background=", &SkinState::Background},
    {"Forecolor=", &SkinState::ForeColor},
    {"Toolbarcolor=", &SkinState::Toolbarcolor},
    {"Tstartcolor=", &SkinState::TBStartcolor},
    {"TEndcolor=", &SkinState::TBEndColor},
    {"BorderColor=", &SkinState::Bordercolor},
    {"GridOddRowColor=", &SkinState::GridOddRowColor},
    {"GridEvenRowColor=", &SkinState::GridEvenRowColor},
    {"PaginationPanelColor=", &SkinState::PaginationPanelColor},
    {"GridHeadColor=", &SkinState::GridHead},
    {"Buttoncaption=", &SkinState::ButCaps},
};

constexpr std::pair<std::string_view, std::optional<TFont> SkinState::*> kSkinFonts[] = {
    {"AppTitleFont=", &SkinState::AppTitleFont}, {"ToplinkFont=", &SkinState::Toplinkfont},
    {"TitleFont=", &SkinState::Titlefont},       {"ToolbarFont=", &SkinState::ToolbarFont},
    {"Textfont=", &SkinState::Textfont},         {"GridFont=", &SkinState::Gridfont},
    {"RibbonFont=", &SkinState::RibbonFont},
};

void ApplySkinLine(SkinState& skin, std::string_view line) {
  for (const auto& [start, text] : kSkinTexts) {
    if (line.starts_with(start)) skin.*text = Trim(line.substr(start.size()));
  }
  for (const auto& [start, font] : kSkinFonts) {
    if (line.starts_with(start)) StringToFont(line.substr(start.size()), (skin.*font).emplace());
  }
}

}  // namespace

void SkinState::Applyskin(std::string_view color) {
  for (const auto& [start, font] : kSkinFonts) this->*font = TFont();
  if (color.empty()) return;
  const std::string text = ReadFile(LocalPath(color));
  for (const std::string& line : SplitLines(WithoutByteOrderMark(text))) ApplySkinLine(*this, line);
}

void InterfaceState::LoadFont(TFont& f, std::string_view fontstr, std::string_view lf) const {
  ApplyFontText(f, fontstr);
  if (lf.empty() || AppFontCharSet.empty()) return;
  f.Charset = getcharacterset(AppFontCharSet);
  f.Name = AppFontName;
}

std::string InterfaceState::GetSearchValue(TPickListMode plmode, std::string_view SrchVal) const {
  if (plmode == plmNone) plmode = FormLevelPickListMode;
  if (plmode == plmNone) plmode = PickListMode;
  return (plmode == plmStartwith ? "" : "%") + std::string(SrchVal) + (plmode == plmEndsWith ? "" : "%");
}

int InterfaceState::ButtonRegister(std::string_view cap, std::string_view act) {
  Registered.emplace_back(cap);
  BtnActions.emplace_back(act);
  return static_cast<int>(BtnActions.size()) - 1;
}

void InterfaceState::ButtonUnRegister(std::string_view cap) {
  const auto found = std::ranges::find_if(Registered, [cap](const std::string& entry) { return SameText(entry, cap); });
  if (found == Registered.end()) return;
  BtnActions.erase(BtnActions.begin() + (found - Registered.begin()));
  Registered.erase(found);
}

}  // namespace rvx
