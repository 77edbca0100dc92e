#pragma once

// Fonts, colours, captions and layout direction of the controls of a form.

#include <QColor>
#include <string>
#include <string_view>

#include "foundation/forms/interface_state.h"

class QObject;
class QWidget;

namespace rvx {

/// A desktop colour comes from the application's palette where that has one for it. Suits ColorToHtml.
Rgb CurrentRGB(TColor color);
QColor ToQColor(TColor color);

/// Gives the frame the application's font name and size, where they are set. Qt picks glyphs by character, so the
/// character set is only recorded, in the frame's property "charset".
void SetAppFont(const InterfaceState& state, QWidget& tfrm);
void SetBiDiMode(const InterfaceState& state, QWidget& wc);

/// When the settings list `cname`: lets the control's font follow its parent, applies the caption and the hint, and
/// answers "yes".
std::string setcompprop(std::string_view cname, MemoryTable& fontCDS, QWidget& cmp);

/// Whether the object or one of its parents is a plain QWidget; derived classes do not count.
bool iswincontrol(const QObject* wc);
/// The same for a plain QFrame.
bool isframe(const QObject* wc);

/// Replaces the panel's frame by one-pixel lines on the edges that `Edges` names with "l", "t", "r" and "b". The
/// bottom line is always silver. A panel that has such lines is left alone.
void DrawBorder(QWidget& pnl, TColor clr, std::string_view Edges);

}  // namespace rvx
