// The "Статистика" window: the events of the journal or report table per
// day, or per partition, as stacked bars by kind, for a period chosen with
// two dates, and "Сохранить как PNG". The window's title and the picture
// name the journal file the table came from (or say it was read from the
// panel), and the PNG's proposed name is made from it. The counts come
// from the command layer; the picture is our own QPainter widget.
#pragma once

#include <QDialog>
#include <filesystem>
#include <optional>
#include <string>

#include "commands/journal_commands.hpp"
#include "statistics_chart.hpp"

class QComboBox;
class QDateEdit;
class QPushButton;

namespace journex::app {

class StatisticsWindow final : public QDialog {
  Q_OBJECT

 public:
  // The view list's positions.
  enum View { kByDay = 0, kByPartition = 1 };

  // `journal_file`: where the journal table came from; empty for a journal
  // read from the panel.
  StatisticsWindow(Commands& commands, Dialogs& dialogs, TableChoice table,
                   const std::filesystem::path& journal_file, QWidget* parent);

  // The name "Сохранить как PNG" proposes (Windows-1251), e.g.
  // "J - статистика по дням".
  std::string ProposedPictureName() const;

  StatisticsChart* Chart() const { return chart_; }
  // Counts again for the dates and view chosen.
  void Recount();
  // Asks where to and saves the picture as PNG through the safe writer.
  void SavePicture();

 private:
  Commands& commands_;
  Dialogs& dialogs_;
  TableChoice table_;
  std::filesystem::path journal_file_;
  QComboBox* view_ = nullptr;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  StatisticsChart* chart_ = nullptr;
  bool filling_ = false;  // the dates are being set by the window itself
};

}  // namespace journex::app
