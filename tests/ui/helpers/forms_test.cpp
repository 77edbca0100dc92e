#include <gmock/gmock.h>

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include "platform/format_settings.h"
#include "platform/sql/memory_table.h"
#include "support/errors.h"
#include "ui/forms/controls.h"
#include "ui/forms/grid.h"
#include "ui/forms/positions.h"
#include "ui/helpers/offscreen.h"

namespace rvx {
namespace {

using testing::HasSubstr;
using Forms = test::Offscreen;

TEST_F(Forms, PositionsArePercentagesWithAPointInEveryLocale) {
  QFrame parent;
  parent.resize(300, 200);
  QWidget control(&parent);
  const XmlNode node = XmlDocument::WithRoot("control").Root();
  FormatSettings().DecimalSeparator = ',';
  StoreInPercentage(node, "5,100,50,200", control);
  const std::string pixels = GetTlhw(node.Attribute("ptlhw"), control);
  FormatSettings().DecimalSeparator = '.';
  EXPECT_EQ(node.Attribute("ptlhw"), "2.5,33.3333,25,66.6667");
  EXPECT_EQ(pixels, "5,100,50,200");

  parent.setContentsMargins(100, 50, 100, 50);
  EXPECT_EQ(GetTlhw("2.5,3.5,100,100", control), "2,4,100,100");
  EXPECT_EQ(GetTlhw("", control), "");
  EXPECT_THROW(GetTlhw("1,2,x,4", control), EConvertError);
  EXPECT_THROW(GetTlhw("1,2,3,1e300", control), EConvertError);
  EXPECT_THAT(test::ErrorOf([&] { GetTlhw("1,2,3,4", parent); }), HasSubstr("no parent"));
  parent.resize(0, 0);
  EXPECT_THAT(test::ErrorOf([&] { StoreInPercentage(node, "1,2,3,4", control); }), HasSubstr("no size"));
}

TEST_F(Forms, MenusOpenBelowOrAboveTheirButton) {
  QWidget window;
  window.setGeometry(100, 100, 300, 300);
  QPushButton button(&window);
  button.setGeometry(20, 150, 80, 30);
  window.show();
  QMenu menu;
  menu.addAction("One");
  menu.addAction("Two");
  ShowPopupMenu(button, menu);
  EXPECT_EQ(menu.geometry().topLeft(), window.mapToGlobal(QPoint(22, 183)));
  menu.hide();
  ShowPopupMenuUp(button, menu);
  EXPECT_EQ(menu.geometry().topLeft(), window.mapToGlobal(QPoint(22, 110)));
}

TEST_F(Forms, BordersAreDrawnOnceAndFollowThePanel) {
  QFrame panel;
  panel.setFrameStyle(QFrame::Box);
  DrawBorder(panel, StringToColor("clRed"), "rb");
  DrawBorder(panel, StringToColor("clBlue"), "ltrb");
  panel.resize(40, 30);
  const QImage picture = panel.grab().toImage();
  EXPECT_EQ(picture.pixelColor(39, 10), QColor(255, 0, 0));
  EXPECT_EQ(picture.pixelColor(10, 29), QColor(192, 192, 192));
  EXPECT_EQ(picture.pixelColor(0, 10), picture.pixelColor(20, 10));
  EXPECT_EQ(picture.pixelColor(38, 10), picture.pixelColor(20, 10));
}

TEST_F(Forms, GridsFoldContinuationRows) {
  const std::vector<StringList> rows = {{"#", "Text", "More"}, {"1", "A", "0"}, {"2", "B", "1"}, {"3", "C", "0"}};
  TStringGrid grid(3, 4, 1);
  for (int cell = 0; cell < 12; ++cell) grid.SetCell(cell % 3, cell / 3, rows[cell / 3][cell % 3]);
  grid.setColumnWidth(1, 77);
  int drawn = 0;
  grid.OnDrawCell = [&](QPainter&, int, int, const QRect&) { ++drawn; };

  const auto folded = GridConvert(grid);
  StringList cells;
  for (int cell = 0; cell < 3 * folded->rowCount(); ++cell) cells.push_back(folded->Cell(cell % 3, cell / 3));
  EXPECT_EQ(Join(cells, "|"), "#|Text|More||AB|01||C|0");
  EXPECT_EQ(folded->columnWidth(1), 77);
  folded->resize(400, 300);
  folded->grab();
  EXPECT_EQ(drawn, 9);
}

TEST_F(Forms, CellTextsAreAlignedAndClipped) {
  const QRect cell(20, 10, 100, 30);
  const auto inked = [&](int alignment, const std::string& text) {
    QImage image(140, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    AlignTextinGrid(painter, alignment, cell, text);
    QRect ink;
    for (int pixel = 0; pixel < 140 * 50; ++pixel) {
      if (image.pixelColor(pixel % 140, pixel / 140) != Qt::white) ink |= QRect(pixel % 140, pixel / 140, 1, 1);
    }
    return ink;
  };
  EXPECT_NEAR(inked(kAlignLeft, "HH").left(), 22, 2);
  EXPECT_NEAR(inked(kAlignCentre, "HH").center().x(), 70, 2);
  EXPECT_NEAR(inked(kAlignRight, "HH").right(), 117, 2);
  EXPECT_TRUE(cell.contains(inked(kAlignCentre, std::string(50, 'H'))));
  EXPECT_TRUE(inked(1, "HH").isNull());
}

TEST_F(Forms, ControlsTakeTheApplicationsFontAndTheirCaptions) {
  InterfaceState state;
  state.AppFontName = "DejaVu Serif";
  state.AppFontSize = 17;
  state.biDirectional = true;
  QFrame frame;
  QLabel label("old", &frame);
  label.setFont(QFont("DejaVu Sans", 5));
  SetAppFont(state, frame);
  SetBiDiMode(state, frame);

  MemoryTable settings({"compname", "compcaption", "comphint"}, {{"lblName", "Name", "Who it is"}});
  EXPECT_EQ(setcompprop("other", settings, label), "");
  EXPECT_EQ(setcompprop("LBLNAME", settings, label), "yes");
  EXPECT_EQ((label.text() + '|' + label.toolTip() + '|' + label.font().family()).toStdString(),
            "Name|Who it is|DejaVu Serif");
  EXPECT_EQ(label.font().pointSize(), 17);
  EXPECT_TRUE(label.isRightToLeft());

  EXPECT_TRUE(isframe(&label));
  EXPECT_FALSE(iswincontrol(&label));
  QLabel alone;
  EXPECT_FALSE(isframe(&alone));
}

TEST_F(Forms, DesktopColoursFollowThePalette) {
  QApplication::setPalette(QPalette(QColor(1, 2, 3)));
  EXPECT_EQ(ColorToHtml(clBtnFace, CurrentRGB), "#010203");

  const struct {
    TColor color;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
  } cases[] = {
      {clBtnHighlight, QPalette::Active, QPalette::Light}, {cl3DLight, QPalette::Active, QPalette::Midlight},
      {cl3DDkShadow, QPalette::Active, QPalette::Shadow},  {clGrayText, QPalette::Disabled, QPalette::Text},
      {clMenu, QPalette::Active, QPalette::Window},        {clMenuText, QPalette::Active, QPalette::WindowText},
      {clHotLight, QPalette::Active, QPalette::Link},
  };
  QPalette palette;
  for (int i = 0; const auto& each : cases) palette.setColor(each.group, each.role, QColor(10, 20, ++i));
  QApplication::setPalette(palette);
  for (int i = 0; const auto& each : cases)
    EXPECT_EQ(ColorToHtml(each.color, CurrentRGB), "#0A14" + ToHex(std::string(1, char(++i))));
}

}  // namespace
}  // namespace rvx
