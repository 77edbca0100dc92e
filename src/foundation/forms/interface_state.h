#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/forms/font.h"
#include "foundation/forms/pick_list.h"
#include "platform/strings.h"

namespace rvx {

class MemoryTable;

/// The look of the platform's interactive forms, as a skin file sets it.
struct SkinState {
  /// Starts the seven fonts afresh, then applies the name=value lines of the file `color`, if one is named.
  /// Throws when the file or one of its fonts cannot be read.
  void Applyskin(std::string_view color);

  std::string Skinname, Fonttype, Background, ForeColor, Toolbarcolor, TBStartcolor, TBEndColor, Bordercolor,
      GridOddRowColor, GridEvenRowColor, PaginationPanelColor, GridHead, ButCaps;
  std::optional<TFont> AppTitleFont, Toplinkfont, Titlefont, ToolbarFont, Textfont, RibbonFont, Gridfont;
};

/// What the session context holds for the platform's interactive forms. The agent leaves all of it alone.
struct InterfaceState : SkinState {
  /// ApplyFontText, and then, unless `lf` is empty, the application's character set with its font.
  void LoadFont(TFont& f, std::string_view fontstr, std::string_view lf) const;

  /// The LIKE pattern that finds `SrchVal` in that mode.
  std::string GetSearchValue(TPickListMode plmode, std::string_view SrchVal) const;

  /// Answers the index of the new entry.
  int ButtonRegister(std::string_view cap, std::string_view act);
  void ButtonUnRegister(std::string_view cap);

  int Zoomvalue = 0, AppFontSize = 0, menu_pnl_width = 0, totalmsg = 0, readmsg = 0;
  std::string ReadOnly_FontColor, ReadOnly_BgColor, AppFontCharSet, AppFontName, HeadColor, GridHeadColor, HeadFont,
      GridHeadFont, ContainerColor, defbackcolor, selectTable, listvieworderby, GridColorfromGUI, GFontProps;
  /// Button captions and their actions, in step.
  StringList Registered, BtnActions;
  std::shared_ptr<MemoryTable> AppfontCDS;
  TPickListMode PickListMode = plmAnywhere, FormLevelPickListMode = plmAnywhere, CompLevelPickListMode = plmAnywhere;
  bool biDirectional = false, DFont = false, IcompChanged = false, TcompChanged = false;
};

}  // namespace rvx
