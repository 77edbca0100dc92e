#pragma once

// Positions are texts of top, left, height and width. A field that is no number throws EConvertError; a control
// without a parent, or with one that has no size, throws Exception.

#include <string>
#include <string_view>

#include "platform/xml.h"

class QMenu;
class QWidget;

namespace rvx {

/// Stores a position in pixels as percentages of the parent's outer size, in the attribute "ptlhw".
void StoreInPercentage(const XmlNode& n, std::string_view tlhwstr, const QWidget& wc);
/// Turns percentages of the parent's inner size into pixels.
std::string GetTlhw(std::string_view tlhwstr, const QWidget& wc);

// These open the menu below or above the button, and return at once.
void ShowPopupMenu(const QWidget& Btn, QMenu& PopMenu);
inline void ShowPopupMenuB(const QWidget& Btn, QMenu& PopMenu) { ShowPopupMenu(Btn, PopMenu); }
void ShowPopupMenuUp(const QWidget& Btn, QMenu& PopMenu);

}  // namespace rvx
