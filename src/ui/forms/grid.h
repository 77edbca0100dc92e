#pragma once

#include <QTableWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QPainter;

namespace rvx {

/// A table of texts whose headings are its own first rows.
class TStringGrid : public QTableWidget {
 public:
  TStringGrid(int columns, int rows, int fixed_rows);

  std::string Cell(int column, int row) const;
  void SetCell(int column, int row, std::string_view text);

  /// The number of heading rows.
  int FixedRows;
  /// Draws over a cell after the grid has.
  std::function<void(QPainter&, int column, int row, const QRect&)> OnDrawCell;
};

/// A copy in which every row whose last column begins with "1" is joined to the row above it. Column 0 of the data
/// rows stays empty.
std::unique_ptr<TStringGrid> GridConvert(const TStringGrid& sg);

// The stored alignment codes.
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 2;
constexpr int kAlignCentre = 6;

/// Draws one line of text inside a cell. An unknown alignment draws nothing.
void AlignTextinGrid(QPainter& PCanvas, int PAlignment, const QRect& PRect, std::string_view ctxt);

}  // namespace rvx
