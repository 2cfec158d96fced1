// The "Статистика" window: the events of the journal or report table per
// day, or per partition, as stacked bars by kind, for a period chosen with
// two dates, and "Сохранить как PNG". The counts come from the command
// layer; the picture is our own QPainter widget.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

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
  enum View { kByDay = 0, kByPartition = 1, kBySite = 2 };
  // The counts per site within a period, for the view by site.
  using SiteCounter =
      std::function<std::vector<std::pair<QString, KindCounts>>(const DayPeriod& period)>;

  StatisticsWindow(Commands& commands, Dialogs& dialogs, TableChoice table, QWidget* parent);

  StatisticsChart* Chart() const { return chart_; }
  // Offers the view "по объектам", counted by `counter`.
  void AddSiteView(SiteCounter counter);
  // Counts again for the dates and view chosen.
  void Recount();
  // Asks where to and saves the picture as PNG through the safe writer.
  void SavePicture();

 private:
  Commands& commands_;
  Dialogs& dialogs_;
  TableChoice table_;
  QComboBox* view_ = nullptr;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  StatisticsChart* chart_ = nullptr;
  SiteCounter per_site_;
  bool filling_ = false;  // the dates are being set by the window itself
};

}  // namespace journex::app
