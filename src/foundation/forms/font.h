#pragma once

// Fonts and their stored forms. A size or colour that cannot be read throws EConvertError.

#include <string>
#include <string_view>

#include "foundation/forms/color.h"
#include "platform/xml.h"

namespace rvx {

struct TFontStyles {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;

  bool operator==(const TFontStyles&) const = default;
};

struct TFont {
  std::string Name = "Tahoma";
  /// In points.
  int Size = 8;
  TFontStyles Style;
  TColor Color = clWindowText;
  /// A number of getcharacterset.
  int Charset = 1;

  bool operator==(const TFont&) const = default;
};

/// Applies a font text such as "Arial,10,tfff,clRed", whose empty fields change nothing. A blank text gives the
/// standard font. InterfaceState::LoadFont adds the application's character set.
void ApplyFontText(TFont& f, std::string_view fontstr);
void LoadFont(TFont& tf, const TFont& sf);

/// Writes the font text into an attribute of `n`.
void SaveFont(const TFont& f, const XmlNode& n, std::string_view Att = "font");
/// Writes only the fields in which `f` differs from `pf`.
void SaveFont(const TFont& f, const TFont& pf, const XmlNode& n);

/// Applies the skin file's form, such as "Arial,10,|Bold|Italic,clRed".
void StringToFont(std::string_view sFont, TFont& Font);
/// The font that the children "name", "size", "charset" and "style" describe.
TFont GetFontProp(const XmlNode& xnode);

/// The stored number of a character set; 0 for an unknown name.
int getcharacterset(std::string_view s);

}  // namespace rvx
