#include "ui/forms/grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace rvx {
namespace {

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

class CellPainter : public QStyledItemDelegate {
 public:
  explicit CellPainter(TStringGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    if (index.row() < grid_.FixedRows) painter->fillRect(cell.rect, cell.palette.button());
    QStyledItemDelegate::paint(painter, cell, index);
    if (grid_.OnDrawCell) grid_.OnDrawCell(*painter, index.column(), index.row(), cell.rect);
  }

 private:
  const TStringGrid& grid_;
};

void CopyHeadings(const TStringGrid& source, TStringGrid& target) {
  for (int column = 0; column < source.columnCount(); ++column) {
    target.setColumnWidth(column, source.columnWidth(column));
    for (int row = 0; row < std::max(source.FixedRows, 1); ++row) target.SetCell(column, row, source.Cell(column, row));
  }
}

}  // namespace

TStringGrid::TStringGrid(int columns, int rows, int fixed_rows) : QTableWidget(rows, columns), FixedRows(fixed_rows) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setItemDelegate(new CellPainter(*this));
}

std::string TStringGrid::Cell(int column, int row) const {
  return model()->index(row, column).data().toString().toStdString();
}

void TStringGrid::SetCell(int column, int row, std::string_view text) {
  model()->setData(model()->index(row, column), ToQString(text));
}

std::unique_ptr<TStringGrid> GridConvert(const TStringGrid& sg) {
  auto result = std::make_unique<TStringGrid>(sg.columnCount(), sg.FixedRows + 1, sg.FixedRows);
  result->OnDrawCell = sg.OnDrawCell;
  CopyHeadings(sg, *result);

  int target = sg.FixedRows - 1;
  for (int row = sg.FixedRows; row < sg.rowCount(); ++row) {
    const bool continues = row > sg.FixedRows && sg.Cell(sg.columnCount() - 1, row).starts_with('1');
    if (!continues) result->setRowCount(++target + 1);
    for (int column = 1; column < sg.columnCount(); ++column) {
      result->SetCell(column, target, (continues ? result->Cell(column, target) : "") + sg.Cell(column, row));
    }
  }
  return result;
}

void AlignTextinGrid(QPainter& PCanvas, int PAlignment, const QRect& PRect, std::string_view ctxt) {
  constexpr int kMargin = 2;
  if (PAlignment != kAlignLeft && PAlignment != kAlignRight && PAlignment != kAlignCentre) return;
  const Qt::Alignment side = PAlignment == kAlignLeft    ? Qt::AlignLeft
                             : PAlignment == kAlignRight ? Qt::AlignRight
                                                         : Qt::AlignHCenter;
  PCanvas.save();
  PCanvas.setClipRect(PRect, Qt::IntersectClip);
  PCanvas.drawText(PRect.adjusted(kMargin, kMargin, -kMargin, 0),
                   static_cast<int>(side) | Qt::AlignAbsolute | Qt::TextSingleLine | Qt::TextDontClip, ToQString(ctxt));
  PCanvas.restore();
}

}  // namespace rvx
