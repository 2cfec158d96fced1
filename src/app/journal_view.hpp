// The look of the journal and report grids: one fixed header row, the
// number column drawn like the header, cells that cannot be edited, and
// columns in the journal's order and proportions, each at least as wide
// as the widest text that can stand in it at the grid's font. The user
// can widen a column by dragging its header edge; a cell whose text is
// still cut shows the whole text as its tooltip.
#pragma once

#include <QStyledItemDelegate>
#include <array>

#include "journal/journal_table.hpp"

class QAbstractItemModel;
class QTableView;

namespace journex::app {


// The column widths for the grid's font: the journal's widths scaled by
// `width_scale`, widened to the header and to every text the program can
// write into the column.
std::array<int, kColumns> JournalColumnWidths(const QTableView& view, double width_scale);

// Sets up `view` over `model` (the widths above, rows of `row_height`).
void SetUpJournalView(QTableView& view, QAbstractItemModel& model, double width_scale, int row_height,
                      const QString& accessible_name);

// Draws cells cut with an ellipsis and shows a cut cell's whole text as
// its tooltip.
class CellTextDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Whether the text of `index` does not fit the width `option` gives it.
  bool TextCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

}  // namespace journex::app
