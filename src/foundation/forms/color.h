#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rvx {

/// 0x00BBGGRR, or 0xFF0000nn for the desktop's colour number nn.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clMenu = 0xFF000004;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clMenuText = 0xFF000007;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clHighlight = 0xFF00000D;
constexpr TColor clHighlightText = 0xFF00000E;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clBtnShadow = 0xFF000010;
constexpr TColor clGrayText = 0xFF000011;
constexpr TColor clBtnText = 0xFF000012;
constexpr TColor clBtnHighlight = 0xFF000014;
constexpr TColor cl3DDkShadow = 0xFF000015;
constexpr TColor cl3DLight = 0xFF000016;
constexpr TColor clInfoText = 0xFF000017;
constexpr TColor clInfoBk = 0xFF000018;
constexpr TColor clHotLight = 0xFF00001A;

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

/// Reads a colour name in any case, or a number such as "$00FF8000". Throws EConvertError for anything else.
TColor StringToColor(std::string_view text);
/// The colour's name, or "$" and eight hexadecimal digits.
std::string ColorToString(TColor color);

/// A desktop colour gets the value that it has on a plain light desktop; ToQColor of src/ui knows the current one.
Rgb ColorToRGB(TColor color);
/// "#RRGGBB".
std::string ColorToHtml(TColor DColor, Rgb (*to_rgb)(TColor) = ColorToRGB);

/// The colour text between "[tc" and "tc]", or "clMaroon" when `FStr` names none.
std::string SubTotalColour(std::string_view FStr);

}  // namespace rvx
