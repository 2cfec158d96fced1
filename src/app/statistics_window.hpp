// The "Статистика" window: the events of the journal or report table per
// day, or per partition, as stacked bars by kind, for a period chosen with
// two dates, and "Сохранить как PNG". The window's title and the picture
// name the journal file the table came from (or say it was read from the
// panel), and the PNG's proposed name is made from it. The counts come
// from the command layer; the picture is our own QPainter widget.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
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

  // `journal_file`: where the journal table came from; empty for a journal
  // read from the panel.
  StatisticsWindow(Commands& commands, Dialogs& dialogs, TableChoice table,
                   const std::filesystem::path& journal_file, QWidget* parent);

  // The name "Сохранить как PNG" proposes (Windows-1251), e.g.
  // "J - статистика по дням".
  std::string ProposedPictureName() const;

  StatisticsChart* Chart() const { return chart_; }
  // Offers the view "по объектам", counted by `counter`.
  void AddSiteView(SiteCounter counter);
  // Names what is counted when it is not a journal file (a site, every
  // site; Windows-1251): the proposed picture's name begins with it.
  void SetSourceName(std::string name) { source_name_ = std::move(name); }
  // Counts again for the dates and view chosen.
  void Recount();
  // Asks where to and saves the picture as PNG through the safe writer.
  void SavePicture();

 private:
  Commands& commands_;
  Dialogs& dialogs_;
  TableChoice table_;
  std::filesystem::path journal_file_;
  std::string source_name_;
  QComboBox* view_ = nullptr;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  StatisticsChart* chart_ = nullptr;
  SiteCounter per_site_;
  bool filling_ = false;  // the dates are being set by the window itself
};

}  // namespace journex::app
