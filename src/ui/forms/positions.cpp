#include "ui/forms/positions.h"

#include <fmt/core.h>

#include <QMenu>
#include <QWidget>
#include <cmath>
#include <limits>

#include "platform/numbers.h"
#include "platform/strings.h"

namespace rvx {
namespace {

const QWidget& ParentOf(const QWidget& control) {
  if (control.parentWidget() == nullptr) throw Exception("The control has no parent to take its position from");
  return *control.parentWidget();
}

/// Replaces each field by `convert` of it and the parent's extent in its direction.
template <typename Convert>
std::string ConvertPosition(std::string_view position, QSize parent, Convert convert) {
  if (parent.isEmpty()) throw Exception("The control's parent has no size to take its position from");
  StringList fields = Split(position, ",");
  fields.resize(4);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i] =
        FloatToStr(convert(fields[i], i % 2 == 0 ? parent.height() : parent.width()), InvariantFormatSettings());
  }
  return Join(fields, ",");
}

}  // namespace

void StoreInPercentage(const XmlNode& n, std::string_view tlhwstr, const QWidget& wc) {
  const auto to_percent = [](std::string_view pixels, int extent) {
    return RoundDecimal(100.0 * StrToInt(pixels) / extent, 4);
  };
  n.SetAttribute("ptlhw", ConvertPosition(tlhwstr, ParentOf(wc).frameSize(), to_percent));
}

std::string GetTlhw(std::string_view tlhwstr, const QWidget& wc) {
  if (tlhwstr.empty()) return "";
  const auto to_pixels = [](std::string_view percent, int extent) {
    const double pixels = std::nearbyint(StrToFloat(percent, InvariantFormatSettings()) * extent / 100);
    // A result that is no number fails the test as well.
    if (!(std::abs(pixels) <= std::numeric_limits<int>::max())) {
      throw EConvertError(fmt::format("'{}' is not a position in percent", percent));
    }
    return pixels;
  };
  return ConvertPosition(tlhwstr, ParentOf(wc).contentsRect().size(), to_pixels);
}

void ShowPopupMenu(const QWidget& Btn, QMenu& PopMenu) { PopMenu.popup(Btn.mapToGlobal(QPoint(2, Btn.height() + 3))); }

void ShowPopupMenuUp(const QWidget& Btn, QMenu& PopMenu) {
  constexpr int kItemHeight = 15;
  PopMenu.popup(Btn.mapToGlobal(QPoint(2, -10 - kItemHeight * static_cast<int>(PopMenu.actions().size()))));
}

}  // namespace rvx
