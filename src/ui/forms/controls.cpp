#include "ui/forms/controls.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QPalette>
#include <QVariant>
#include <algorithm>
#include <typeinfo>
#include <utility>

#include "foundation/forms/component_settings.h"
#include "platform/sql/memory_table.h"

namespace rvx {
namespace {

struct PaletteRole {
  TColor color;
  QPalette::ColorRole role;
  QPalette::ColorGroup group = QPalette::Active;
};

constexpr PaletteRole kPaletteRoles[] = {
    {clWindow, QPalette::Base},
    {clWindowText, QPalette::Text},
    {clHighlight, QPalette::Highlight},
    {clHighlightText, QPalette::HighlightedText},
    {clBtnFace, QPalette::Button},
    {clBtnShadow, QPalette::Dark},
    {clBtnText, QPalette::ButtonText},
    {clInfoText, QPalette::ToolTipText},
    {clInfoBk, QPalette::ToolTipBase},
    {clBtnHighlight, QPalette::Light},
    {cl3DLight, QPalette::Midlight},
    {cl3DDkShadow, QPalette::Shadow},
    {clGrayText, QPalette::Text, QPalette::Disabled},
    // Menus are drawn in the colours of windows.
    {clMenu, QPalette::Window},
    {clMenuText, QPalette::WindowText},
    {clHotLight, QPalette::Link},
};

constexpr int kBorderTag = 500;

/// A line that keeps to one edge of its panel, which owns it.
class EdgeLine : public QWidget {
 public:
  EdgeLine(QWidget& panel, char edge, const QColor& color) : QWidget(&panel), edge_(edge) {
    setProperty("tag", kBorderTag);
    setPalette(QPalette(color, color));
    setAutoFillBackground(true);
    panel.installEventFilter(this);
    Align();
    show();
  }

 private:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) Align();
    return false;
  }

  void Align() {
    const QSize panel = parentWidget()->size();
    const bool upright = edge_ == 'l' || edge_ == 'r';
    setGeometry(edge_ == 'r' ? panel.width() - 1 : 0, edge_ == 'b' ? panel.height() - 1 : 0,
                upright ? 1 : panel.width(), upright ? panel.height() : 1);
  }

  char edge_;
};

void SetCaption(QWidget& control, const QString& caption) {
  for (const char* property : {"text", "title", "plainText", "currentText", "windowTitle"}) {
    if (control.metaObject()->indexOfProperty(property) >= 0 && control.setProperty(property, caption)) return;
  }
}

bool IsOrLiesIn(const QObject* object, const std::type_info& type) {
  while (object != nullptr && typeid(*object) != type) object = object->parent();
  return object != nullptr;
}

}  // namespace

Rgb CurrentRGB(TColor color) {
  for (const auto& [desktop_color, role, group] : kPaletteRoles) {
    if (desktop_color != color) continue;
    const QColor current = QApplication::palette().color(group, role);
    return {current.red(), current.green(), current.blue()};
  }
  return ColorToRGB(color);
}

QColor ToQColor(TColor color) {
  const Rgb rgb = CurrentRGB(color);
  return {rgb.red, rgb.green, rgb.blue};
}

void SetAppFont(const InterfaceState& state, QWidget& tfrm) {
  QFont font = tfrm.font();
  if (!IsBlank(state.AppFontCharSet)) tfrm.setProperty("charset", getcharacterset(state.AppFontCharSet));
  if (!IsBlank(state.AppFontName)) font.setFamily(QString::fromStdString(state.AppFontName));
  if (state.AppFontSize > 0) font.setPointSize(state.AppFontSize);
  tfrm.setFont(font);
}

void SetBiDiMode(const InterfaceState& state, QWidget& wc) {
  if (state.biDirectional) wc.setLayoutDirection(Qt::RightToLeft);
}

std::string setcompprop(std::string_view cname, MemoryTable& fontCDS, QWidget& cmp) {
  if (!FindComponent(cname, fontCDS)) return "";
  const auto text = [&](std::string_view field) {
    return QString::fromStdString(fontCDS.FieldByName(field).AsString());
  };
  cmp.setFont(QFont());
  if (const QString caption = text("compcaption"); !caption.isEmpty()) SetCaption(cmp, caption);
  if (const QString hint = text("comphint"); !hint.isEmpty()) cmp.setToolTip(hint);
  return "yes";
}

bool iswincontrol(const QObject* wc) { return IsOrLiesIn(wc, typeid(QWidget)); }

bool isframe(const QObject* wc) { return IsOrLiesIn(wc, typeid(QFrame)); }

void DrawBorder(QWidget& pnl, TColor clr, std::string_view Edges) {
  const auto is_line = [](const QObject* child) { return child->property("tag").toInt() == kBorderTag; };
  if (std::ranges::any_of(pnl.children(), is_line)) return;
  if (auto* frame = qobject_cast<QFrame*>(&pnl)) frame->setFrameStyle(QFrame::NoFrame);
  for (const char edge : {'l', 't', 'r', 'b'}) {
    if (Contains(Edges, {&edge, 1})) new EdgeLine(pnl, edge, ToQColor(edge == 'b' ? clSilver : clr));
  }
}

}  // namespace rvx
