// A table model over one of the core's journal tables (the journal or the
// report table): the view shows the table's data rows below its header row,
// reading every cell from the table when it is drawn. Nothing is copied, so
// a table of any size opens at once.
#pragma once

#include <QAbstractTableModel>

#include "journal/journal_table.hpp"

namespace journex::app {

class JournalModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  JournalModel(const JournalTable& table, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Wrap every change of the table: the views forget what they showed and
  // read the table again.
  void BeginChange() { beginResetModel(); }
  void EndChange() { endResetModel(); }

 private:
  const JournalTable& table_;
};

}  // namespace journex::app
