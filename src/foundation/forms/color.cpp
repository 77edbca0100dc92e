#include "foundation/forms/color.h"

#include <fmt/core.h>

#include <algorithm>
#include <limits>

#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/strings.h"

namespace rvx {
namespace {

struct NamedColor {
  std::string_view name;
  TColor color;
  /// What it looks like; this differs only for the desktop's colours.
  TColor shown = color;
};

constexpr NamedColor kNamedColors[] = {
    {"clBlack", clBlack},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", clSilver},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", 0xFF000000, 0xC8C8C8},
    {"clBackground", 0xFF000001, 0x000000},
    {"clActiveCaption", 0xFF000002, 0xD1B499},
    {"clInactiveCaption", 0xFF000003, 0xDBCDBF},
    {"clMenu", clMenu, 0xF0F0F0},
    {"clWindow", clWindow, 0xFFFFFF},
    {"clWindowFrame", 0xFF000006, 0x646464},
    {"clMenuText", clMenuText, 0x000000},
    {"clWindowText", clWindowText, 0x000000},
    {"clCaptionText", 0xFF000009, 0x000000},
    {"clActiveBorder", 0xFF00000A, 0xB4B4B4},
    {"clInactiveBorder", 0xFF00000B, 0xFCF7F4},
    {"clAppWorkSpace", 0xFF00000C, 0xABABAB},
    {"clHighlight", clHighlight, 0xD77800},
    {"clHighlightText", clHighlightText, 0xFFFFFF},
    {"clBtnFace", clBtnFace, 0xF0F0F0},
    {"clBtnShadow", clBtnShadow, 0xA0A0A0},
    {"clGrayText", clGrayText, 0x6D6D6D},
    {"clBtnText", clBtnText, 0x000000},
    {"clInactiveCaptionText", 0xFF000013, 0x000000},
    {"clBtnHighlight", clBtnHighlight, 0xFFFFFF},
    {"cl3DDkShadow", cl3DDkShadow, 0x696969},
    {"cl3DLight", cl3DLight, 0xE3E3E3},
    {"clInfoText", clInfoText, 0x000000},
    {"clInfoBk", clInfoBk, 0xE1FFFF},
    {"clHotLight", clHotLight, 0xCC6600},
    {"clGradientActiveCaption", 0xFF00001B, 0xEAD1B9},
    {"clGradientInactiveCaption", 0xFF00001C, 0xF2E4D7},
    {"clMenuHighlight", 0xFF00001D, 0xD77800},
    {"clMenuBar", 0xFF00001E, 0xF0F0F0},
};

const NamedColor* FindNamed(TColor color) {
  const NamedColor* found = std::ranges::find(kNamedColors, color, &NamedColor::color);
  return found == std::end(kNamedColors) ? nullptr : found;
}

}  // namespace

TColor StringToColor(std::string_view text) {
  for (const NamedColor& named : kNamedColors) {
    if (SameText(named.name, text)) return named.color;
  }
  const auto number = TryStrToInt64(text);
  if (!number || *number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<TColor>::max()) {
    throw EConvertError(fmt::format("'{}' is not a valid colour", text));
  }
  return static_cast<TColor>(*number);
}

std::string ColorToString(TColor color) {
  const NamedColor* named = FindNamed(color);
  return named != nullptr ? std::string(named->name) : fmt::format("${:08X}", color);
}

Rgb ColorToRGB(TColor color) {
  if (const NamedColor* named = FindNamed(color)) color = named->shown;
  const auto byte = [color](int index) { return static_cast<int>(color >> 8 * index & 0xFF); };
  return {byte(0), byte(1), byte(2)};
}

std::string ColorToHtml(TColor DColor, Rgb (*to_rgb)(TColor)) {
  const Rgb rgb = to_rgb(DColor);
  return fmt::format("#{:02X}{:02X}{:02X}", rgb.red, rgb.green, rgb.blue);
}

std::string SubTotalColour(std::string_view FStr) {
  const auto opening = FindText(FStr, "[tc");
  if (opening == std::string_view::npos) return "clMaroon";
  const auto start = opening + 3;
  const auto end = FindText(FStr, "tc]", start);
  return end == std::string_view::npos ? "" : Trim(FStr.substr(start, end - start));
}

}  // namespace rvx
