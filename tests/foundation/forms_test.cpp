#include <gtest/gtest.h>

#include "foundation/forms/component_settings.h"
#include "foundation/forms/interface_state.h"
#include "foundation/forms/option_names.h"
#include "platform/files.h"
#include "platform/sql/memory_table.h"
#include "support/errors.h"
#include "support/temp_folder.h"

namespace rvx {
namespace {

std::string TextOf(const TFont& font) {
  const XmlNode node = XmlDocument::WithRoot("control").Root();
  SaveFont(font, node);
  return node.Attribute("font");
}

TEST(Fonts, TextsChangeOnlyWhatTheyName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Arial,10,ttff,clRed", "Arial,10,ttff,clRed"},
      {"Arial,10,clred,ttff", "Arial,10,ttff,clRed"},
      {"Arial,,,", "Arial,12,ffft,clBlue"},
      {",,,$00336699", "Serif,12,ffft,$00336699"},
      {",,fftf", "Serif,12,fftf,clBlue"},
      {",,,tfff", "Serif,12,tfff,clBlue"},
      {",,t,$FF000008", "Serif,12,tfff,clWindowText"},
      {" ", "Tahoma,8,ffff,clBlack"},
  };
  for (const auto& [text, expected] : cases) {
    TFont font{"Serif", 12, {.strikeout = true}, StringToColor("clBlue")};
    InterfaceState().LoadFont(font, text, "");
    EXPECT_EQ(TextOf(font), expected) << text;
  }
  TFont font;
  EXPECT_EQ(test::ErrorOf([&] { ApplyFontText(font, "Arial,big"); }), "'big' is not a valid integer value");
  EXPECT_EQ(test::ErrorOf([&] { ApplyFontText(font, ",,ffff,reddish"); }), "'reddish' is not a valid colour");
}

TEST(Fonts, TheApplicationsCharacterSetBringsItsFont) {
  InterfaceState state;
  state.AppFontCharSet = "Greek";
  state.AppFontName = "Hellas";
  TFont font;
  state.LoadFont(font, "Arial,10", "el");
  EXPECT_EQ(font, (TFont{.Name = "Hellas", .Size = 10, .Charset = 161}));
}

TEST(Fonts, XmlForms) {
  const XmlNode node = XmlDocument::Parse("<f><size>9</size><charset>OEM</charset><style>ub</style></f>").Root();
  const TFont font = GetFontProp(node);
  EXPECT_EQ(font, (TFont{.Size = 9, .Style = {.bold = true, .underline = true}, .Charset = 255}));
  SaveFont(font, TFont(), node);
  EXPECT_EQ(node.Attribute("font"), ",9,tftf,");
  SaveFont(font, font, node);
  EXPECT_EQ(node.Attribute("font"), ",,,");
}

TEST(Skins, ApplyKnownLinesByExactName) {
  const test::WorkingFolder folder;
  WriteFile("a.skin",
            "Skin=Old\r\nSkin= Sea \r\nskin=no\r\nGridHeadColor=clTeal\r\nGridFont=Arial,9,|Bold|Italic,clNavy\r\n");
  SkinState skin;
  skin.Applyskin("a.skin");
  EXPECT_EQ(skin.Skinname, "Sea");
  EXPECT_EQ(skin.GridHead, "clTeal");
  EXPECT_EQ(TextOf(skin.Gridfont.value()), "Arial,9,ttff,clNavy");

  EXPECT_EQ(test::ErrorOf([&] { skin.Applyskin("b.skin"); }), "Cannot open file \"b.skin\": No such file or directory");
  EXPECT_EQ(skin.Gridfont, TFont());
}

TEST(FormTexts, NamesAndColours) {
  const std::pair<std::string, const char*> cases[] = {
      {std::to_string(GetKeyCode(" F12 ")), "123"},
      {std::to_string(GetKeyCode("f11")), "0"},
      {std::to_string(GetDefaultImages("Save As")), "3"},
      {std::to_string(GetDefaultImages("other")), "-1"},
      {GetOptionNamePrefix("sendxl"), "S_X"},
      {GetOptionNamePrefix("SendXL"), "ASB"},
      {GetPickListModeValue(GetPickListMode("E")), "e"},
      {GetPickListModeValue(plmNone), "c"},
      {GetPickListModeItem("S"), "Starts with"},
      {SubTotalColour("Total [TC clBlue tc]"), "clBlue"},
      {SubTotalColour("Total"), "clMaroon"},
      {SubTotalColour("Total [tc]"), ""},
      {ColorToHtml(StringToColor("$00336699")), "#996633"},
      {ColorToHtml(clWindow), "#FFFFFF"},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(FormState, PickListModesFallBackAndButtonsStayPaired) {
  InterfaceState state;
  EXPECT_EQ(state.GetSearchValue(plmNone, "ab"), "%ab%");
  state.PickListMode = plmStartwith;
  state.FormLevelPickListMode = plmEndsWith;
  EXPECT_EQ(state.GetSearchValue(plmNone, "ab"), "%ab");
  state.FormLevelPickListMode = plmNone;
  EXPECT_EQ(state.GetSearchValue(plmNone, "ab"), "ab%");

  state.ButtonRegister("Save", "save");
  EXPECT_EQ(state.ButtonRegister("Print", "print"), 1);
  state.ButtonUnRegister("SAVE");
  state.ButtonUnRegister("unknown");
  EXPECT_EQ(state.BtnActions, StringList{"print"});
}

TEST(ComponentSettings, AreFoundInAnyCase) {
  MemoryTable settings({"name", "compname", "compcaption"}, {{"orders", "btnOk", "Fine"}, {"stock", "btnNo", "Never"}});
  EXPECT_EQ(setColHeadings("BTNNO", settings), "Never");
  EXPECT_EQ(GetDefName("btnok", settings), "orders");
  EXPECT_EQ(GetDefName("other", settings), "");
  EXPECT_TRUE(UserAccess("Stock", settings));
  EXPECT_FALSE(UserAccess("payroll", settings));
  settings.Close();
  EXPECT_EQ(setColHeadings("btnOk", settings), "");
  EXPECT_TRUE(UserAccess("Inbox", settings));
}

}  // namespace
}  // namespace rvx
