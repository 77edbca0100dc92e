#include "foundation/forms/font.h"

#include <utility>

#include "platform/numbers.h"
#include "platform/strings.h"

namespace rvx {
namespace {

constexpr std::pair<std::string_view, int> kCharacterSets[] = {
    {"ansi", 0},      {"default", 1},      {"symbol", 2},       {"mac", 77},          {"shiftjis", 128},
    {"hangeul", 129}, {"johab", 130},      {"gb2312", 134},     {"chinesebig5", 136}, {"greek", 161},
    {"turkish", 162}, {"vietnamese", 163}, {"hebrew", 177},     {"arabic", 178},      {"baltic", 186},
    {"russian", 204}, {"thai", 222},       {"easteurope", 238}, {"oem", 255},
};

constexpr std::size_t kFieldCount = 4;
constexpr std::size_t kStyleLength = 4;

StringList FieldsOf(std::string_view text) {
  StringList fields = Split(text, ",");
  fields.resize(kFieldCount);
  return fields;
}

StringList FieldsOf(const TFont& font) {
  const auto flag = [](bool set) { return set ? 't' : 'f'; };
  const TFontStyles& style = font.Style;
  return {font.Name, std::to_string(font.Size),
          std::string{flag(style.bold), flag(style.italic), flag(style.underline), flag(style.strikeout)},
          ColorToString(font.Color)};
}

TFontStyles StyleOfFlags(std::string flags) {
  flags.resize(kStyleLength, 'f');
  return {flags[0] == 't', flags[1] == 't', flags[2] == 't', flags[3] == 't'};
}

}  // namespace

void ApplyFontText(TFont& f, std::string_view fontstr) {
  if (IsBlank(fontstr)) {
    f = {.Color = clBlack, .Charset = f.Charset};
    return;
  }
  const StringList fields = FieldsOf(fontstr);
  if (!fields[0].empty()) f.Name = fields[0];
  if (!fields[1].empty()) f.Size = StrToInt(fields[1]);

  // Stored texts hold the style and the colour in either order. Only their lengths tell them apart.
  std::string_view style = fields[2];
  std::string_view color = fields[3];
  if (color.size() <= kStyleLength && style.size() != kStyleLength) std::swap(style, color);
  if (color.size() > kStyleLength) f.Color = StringToColor(color);
  if (!style.empty()) f.Style = StyleOfFlags(std::string(style));
}

void LoadFont(TFont& tf, const TFont& sf) { tf = sf; }

void SaveFont(const TFont& f, const XmlNode& n, std::string_view Att) { n.SetAttribute(Att, Join(FieldsOf(f), ",")); }

void SaveFont(const TFont& f, const TFont& pf, const XmlNode& n) {
  StringList fields = FieldsOf(f);
  const StringList reference = FieldsOf(pf);
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (fields[i] == reference[i]) fields[i].clear();
  }
  n.SetAttribute("font", Join(fields, ","));
}

void StringToFont(std::string_view sFont, TFont& Font) {
  const StringList fields = FieldsOf(sFont);
  const auto has = [&](std::string_view name) { return Contains(fields[2], name); };
  Font.Name = fields[0];
  Font.Size = StrToInt(fields[1]);
  Font.Color = StringToColor(fields[3]);
  Font.Style = {has("|Bold"), has("|Italic"), has("|Underline"), has("|Strikeout")};
}

TFont GetFontProp(const XmlNode& xnode) {
  TFont font;
  if (const std::string name = xnode.Child("name").Text(); !name.empty()) font.Name = name;
  if (const std::string size = xnode.Child("size").Text(); !size.empty()) font.Size = StrToInt(size);
  if (const std::string charset = xnode.Child("charset").Text(); !charset.empty()) {
    font.Charset = getcharacterset(charset);
  }
  const std::string style = xnode.Child("style").Text();
  font.Style = {Contains(style, "b"), Contains(style, "i"), Contains(style, "u"), Contains(style, "s")};
  return font;
}

int getcharacterset(std::string_view s) {
  for (const auto& [name, number] : kCharacterSets) {
    if (SameText(name, s)) return number;
  }
  return 0;
}

}  // namespace rvx
