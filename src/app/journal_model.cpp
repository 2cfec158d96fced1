/*
 * Translates between a view's coordinates and those of a JournalTable. Row r of the view is row r
 * + 1 of the table, and the table's row 0 supplies the column titles, so rowCount, data and
 * headerData have to agree on that shift of one. Cell texts are decoded from CP1251 at each
 * request, and a role without an answer gets an empty QVariant, which leaves the view its default.
 */
#include "journal_model.hpp"

#include <QApplication>
#include <QPalette>
#include <string_view>

#include "qt_text.hpp"

namespace journex::app {

JournalModel::JournalModel(const JournalTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

int JournalModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children. A table of 1 row, the
  // header alone, gives 0 rows here.
  if (parent.isValid())
    return 0;
  // Row 0 of the table is the header row.
  return table_.RowCount() > 1 ? table_.RowCount() - 1 : 0;
}

int JournalModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid())
    return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
      const std::string_view cell = table_.Cell(index.column(), index.row() + 1);
      return FromCp1251(cell);
    }
    case Qt::BackgroundRole:
      // The number column is fixed, drawn like the header.
      if (index.column() == kNumberColumn)
        return QApplication::palette().button();
      return {};
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // Section 0 is labelled 1, matching the table's own row index.
    if (role == Qt::DisplayRole)
      return section + 1;
    return {};
  }
  if (section < 0 || section >= kColumns)
    return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
      const std::string_view header = table_.Cell(section, 0);
      return FromCp1251(header);
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

Qt::ItemFlags JournalModel::flags(const QModelIndex& index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace journex::app
