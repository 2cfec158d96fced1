// A history window: one site's history, or every site's ("все объекты"),
// drawn as the journal tab draws a journal (a site column when several
// sites are shown), with the filter panel on a tab of its own whose search
// runs over the histories, the exports of the journal (CSV, PDF, printing),
// the statistics with a view by site, and, for one site, its archive file
// written on demand. Its commands run on a session of its own.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "commands/journal_commands.hpp"
#include "commands/session.hpp"
#include "commands/site_commands.hpp"
#include "qt_dialogs.hpp"
#include "store/site_book.hpp"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace journex::app {

class FilterTab;
class HistoryModel;
class StatisticsWindow;

class HistoryWindow final : public QDialog {
  Q_OBJECT

 public:
  struct Options {
    CalendarDate today;
    std::function<CalendarDate()> clock;
    FilterPanel panel;  // the criteria the filter tab starts with
    int archive_days = 366;
    bool report_as_doc = true;
  };
  // `sites` empty: every site of the book. `answers` as the main window's.
  HistoryWindow(SiteBook& book, std::vector<std::string> sites, const Options& options,
                Dialogs* answers, QWidget* parent);
  ~HistoryWindow() override;

  HistoryModel* Model() const { return model_; }
  QTableView* View() const { return view_; }
  QString StatusText() const;
  // Scrolls to and selects the rows of `site` from `position` on.
  void ShowFrom(SiteId site, LinePosition position, long long rows);

  void ShowWholeHistory();
  // Sites were added, renamed or removed: a window of every site shows
  // them as they are now.
  void SitesChanged();
  void RunSearch();
  void ExportCsv();
  void SavePdf();
  void Print();
  StatisticsWindow* ShowStatistics();
  void ExportArchive();

 private:
  // The rows shown as the session's report table (the histories read
  // whole when no search has run), for the exports and the statistics.
  bool TakeShownRows();
  void ShowStatus(const std::string& text);
  void SetBusy(bool busy);

  SiteBook& book_;
  std::vector<std::string> names_;  // empty: every site
  std::vector<Site> sites_;
  Options options_;
  Session session_;
  QtDialogs dialogs_;
  Commands commands_;
  SiteCommands::Found found_;
  bool found_current_ = false;  // found_ holds what the view shows

  QTabWidget* tabs_ = nullptr;
  QTableView* view_ = nullptr;
  HistoryModel* model_ = nullptr;
  FilterTab* filter_tab_ = nullptr;
  QPushButton* whole_ = nullptr;
  QPushButton* archive_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
};

}  // namespace journex::app
