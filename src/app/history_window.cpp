/*
 * Builds the history window and runs its commands over the histories in the book. RunSearch stores
 * its result in found_ and gives the model a copy, while ShowWholeHistory sends the model back to
 * the book. Exports, printing and statistics first call TakeShownRows, which searches without
 * criteria if found_ does not match the view, then copies the table to the session's report. The
 * flag found_current_ links these paths: a successful search sets it and ShowWholeHistory clears
 * it. Status and progress return through the callbacks given to dialogs_.
 */
#include "history_window.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "base/error.hpp"
#include "base/text.hpp"
#include "export/csv_export.hpp"
#include "export/event_stats.hpp"
#include "files/save_open.hpp"
#include "filter_tab.hpp"
#include "history_model.hpp"
#include "journal_view.hpp"
#include "print_report.hpp"
#include "qt_text.hpp"
#include "qt_widgets.hpp"
#include "statistics_window.hpp"

namespace journex::app {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Must match the order of the addTab calls: the history page is added first.
constexpr int kHistoryTab = 0;

}  // namespace

// The status and progress callbacks use widgets created further down, so nothing may report
// through dialogs_ before status_ and progress_ exist.
HistoryWindow::HistoryWindow(SiteBook& book, std::vector<std::string> sites,
                             const Options& options, Dialogs* answers, QWidget* parent)
    : QDialog(parent),
      book_(book),
      names_(std::move(sites)),
      options_(options),
      session_(options.today),
      dialogs_(this,
               {.status = [this](const std::string& text) { ShowStatus(text); },
                .progress = [this](int percent) { progress_->setValue(percent); },
                .settings = [] {}},
               answers),
      commands_(session_, dialogs_, nullptr,
                options.clock ? options.clock : std::function<CalendarDate()>(&LocalToday)) {
  setObjectName(QStringLiteral("HistoryWindow"));
  // Qt deletes the window once it closes, so it must be created with new, and a pointer kept
  // elsewhere dangles after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  session_.panel = options.panel;
  SettingsState settings;
  settings.archive_days = options.archive_days;
  settings.report_as_doc = options.report_as_doc;
  session_.settings = SettingsDialogModel(settings);

  if (names_.empty()) {
    sites_ = book_.Sites();
    setWindowTitle(Text("История событий: все объекты"));
  } else {
    // Names the book does not know are skipped, so sites_ can be shorter than names_. An empty
    // names_ keeps meaning every site, which is why later code tests names_ and not sites_.
    for (const std::string& name : names_)
      if (std::optional<Site> site = book_.FindSite(name))
        sites_.push_back(std::move(*site));
    setWindowTitle(Text("История объекта '%1'").arg(QString::fromStdString(names_.front())));
  }

  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("HistoryTabs"));
  tabs_->setAccessibleName(Text("История и фильтры"));
  model_ = new HistoryModel(book_, sites_, this);
  view_ = new QTableView;
  view_->setObjectName(QStringLiteral("HistoryGrid"));
  const QFontMetrics metrics = view_->fontMetrics();
  // Sizes grow with the font from a base of 5 pixels average width and 13 height, and do not
  // shrink below it: a font 26 pixels high gives rows of 40, one 10 high still gives 20.
  const double width_scale = std::max(1.0, metrics.averageCharWidth() / 5.0);
  const int row_height = static_cast<int>(20 * std::max(1.0, metrics.height() / 13.0));
  SetUpJournalView(*view_, *model_, width_scale, row_height, Text("История событий"));
  model_->ShowHistories();
  if (model_->SiteColumnShown())
    view_->setColumnWidth(HistoryModel::kSiteColumn, metrics.horizontalAdvance(QLatin1Char('x')) * 24);
  // Adds up frame, scroll bar and columns so the whole grid fits without sideways scrolling, up to
  // the 1400 pixel cap below.
  int width = 2 * view_->frameWidth() + view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (int c = 0; c < model_->columnCount(); ++c)
    width += view_->columnWidth(c);
  view_->setMinimumWidth(std::min(width + 4, 1400));
  view_->setMinimumHeight(metrics.height() * 24);
  // The filter panel is built when its tab is first shown: a window that
  // only shows a history opens without it.
  auto* filter_page = new QWidget;
  filter_page->setObjectName(QStringLiteral("HistoryFilterPage"));
  auto* filter_layout = new QVBoxLayout(filter_page);
  filter_layout->setContentsMargins(0, 0, 0, 0);
  tabs_->addTab(view_, Text(" История "));
  tabs_->addTab(filter_page, Text("  Фильтры   "));
  // The null check makes the panel once; later visits to the tab find it there with its choices
  // kept. It works directly on session_.panel, which RunSearch reads.
  connect(tabs_, &QTabWidget::currentChanged, this, [this, filter_page, filter_layout](int index) {
    if (index != 1 || filter_tab_ != nullptr)
      return;
    filter_tab_ = new FilterTab(session_.panel, filter_page);
    filter_tab_->setObjectName(QStringLiteral("HistoryFilters"));
    connect(filter_tab_, &FilterTab::RunSearchClicked, this, &HistoryWindow::RunSearch);
    filter_layout->addWidget(filter_tab_);
    filter_tab_->setFocus(Qt::TabFocusReason);
  });
  layout->addWidget(tabs_, 1);

  auto* buttons = new QHBoxLayout;
  whole_ = MakeButton("WholeHistory", "Вся &история", this);
  QPushButton* csv = MakeButton("HistoryCsv", "Экспорт в &CSV...", this);
  QPushButton* pdf = MakeButton("HistoryPdf", "Отчет в &PDF...", this);
  QPushButton* print = MakeButton("HistoryPrint", "П&ечать...", this);
  QPushButton* stats = MakeButton("HistoryStatistics", "С&татистика...", this);
  archive_ = MakeButton("ExportArchive", "Выгрузить &архив...", this);
  QPushButton* close = MakeButton("CloseHistory", "&Закрыть", this);
  for (QPushButton* button : {whole_, csv, pdf, print, stats, archive_})
    buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(whole_, &QPushButton::clicked, this, &HistoryWindow::ShowWholeHistory);
  connect(csv, &QPushButton::clicked, this, &HistoryWindow::ExportCsv);
  connect(pdf, &QPushButton::clicked, this, &HistoryWindow::SavePdf);
  connect(print, &QPushButton::clicked, this, &HistoryWindow::Print);
  connect(stats, &QPushButton::clicked, this, [this] { ShowStatistics(); });
  connect(archive_, &QPushButton::clicked, this, &HistoryWindow::ExportArchive);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // The whole history is already on show; RunSearch enables the button when a result replaces it.
  whole_->setEnabled(false);
  archive_->setEnabled(sites_.size() == 1);

  auto* status_row = new QHBoxLayout;
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("HistoryStatus"));
  status_->setTextFormat(Qt::PlainText);
  // Ignoring the label's width hint keeps a long status text from widening the window.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_->setAccessibleDescription(Text("Строка состояния"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("HistoryProgress"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setAccessibleName(Text("Ход выполнения"));
  progress_->setFixedWidth(200);
  status_row->addWidget(status_, 1);
  status_row->addWidget(progress_);
  layout->addLayout(status_row);

  const QString sites_text =
      sites_.size() == 1 ? QString() : Text(", объектов: %1").arg(sites_.size());
  status_->setText(Text("Событий в истории: %1").arg(model_->Rows()) + sites_text);
  status_->setAccessibleName(status_->text());
  view_->setFocus(Qt::OtherFocusReason);
  if (model_->Rows() > 0)
    view_->setCurrentIndex(model_->index(0, 1));
}

// Members are destroyed before the QDialog base deletes its child widgets, so without this the
// filter tab would outlive the panel it refers to.
HistoryWindow::~HistoryWindow() {
  // The filter tab shows the session's panel: it goes first.
  delete tabs_;
}

QString HistoryWindow::StatusText() const {
  return status_->text();
}

// Takes Windows-1251 text, as Dialogs does, and repeats it as the accessible name so screen
// readers get the current status.
void HistoryWindow::ShowStatus(const std::string& text) {
  status_->setText(FromCp1251(text));
  status_->setAccessibleName(status_->text());
}

// Qt stacks override cursors, so each call with true needs exactly one with false, also on early
// returns.
void HistoryWindow::SetBusy(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// Does nothing while a search result is shown, as RowOf then gives -1. At least one row is
// selected, and the range stops at the last row: from row 10, 5 rows of a 12-row history select
// rows 10 and 11.
void HistoryWindow::ShowFrom(SiteId site, LinePosition position, long long rows) {
  const long long row = model_->RowOf(site, position);
  if (row < 0)
    return;
  tabs_->setCurrentIndex(kHistoryTab);
  view_->clearSelection();
  const QModelIndex first = model_->index(static_cast<int>(row), 1);
  const QModelIndex last = model_->index(
      static_cast<int>(std::min(row + std::max(rows, 1LL), model_->Rows()) - 1),
      model_->columnCount() - 1);
  // Setting the current index can change the selection by itself, so the full range is added after
  // it.
  view_->setCurrentIndex(first);
  view_->selectionModel()->select(QItemSelection(first, last),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  view_->scrollTo(first, QAbstractItemView::PositionAtTop);
}

// A window opened for named sites ignores the change. If the book cannot be read, the error is
// reported and the old list stays.
void HistoryWindow::SitesChanged() {
  if (!names_.empty())
    return;
  try {
    sites_ = book_.Sites();
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());
    return;
  }
  model_->SetSites(sites_);
  // A search's result stays until the whole history is asked for.
  if (!model_->ShowsFound())
    ShowWholeHistory();
}

// Clearing found_current_ makes the next export read the histories again and not reuse the last
// search. If the site list cannot be read, the error is shown and the histories of the previous
// list are displayed.
void HistoryWindow::ShowWholeHistory() {
  found_current_ = false;
  if (names_.empty()) {
    // Every site, as the book holds them now (also those added since).
    try {
      sites_ = book_.Sites();
      model_->SetSites(sites_);
    } catch (const ErrorReport& error) {
      dialogs_.Error(error.Text());
    }
  }
  model_->ShowHistories();
  whole_->setEnabled(false);
  tabs_->setCurrentIndex(kHistoryTab);
  // ShowStatus expects Windows-1251, so the Unicode text is converted here and decoded again
  // there.
  ShowStatus(ToCp1251(Text("Событий в истории: %1").arg(model_->Rows())));
}

// With no filter chosen the criteria are empty and the search covers every event. Unless it ends
// with kDone, the view and the active tab stay as they were.
void HistoryWindow::RunSearch() {
  SetBusy(true);
  SiteCommands sites(session_, dialogs_, book_);
  const std::optional<FilterCriteria> criteria =
      session_.panel.AnyFilterChosen() ? std::optional(session_.panel.Criteria()) : std::nullopt;
  if (sites.Search(names_, criteria, found_) == Outcome::kDone) {
    found_current_ = true;
    // The model gets its own copy of the table, so a later search writing into found_ does not
    // alter rows being drawn.
    model_->ShowFound(std::make_shared<const JournalTable>(found_.table), found_.sites,
                      found_.site_of);
    // The site column may have just appeared with hardly any width. It is widened to 24 characters
    // if under 40 pixels; a wider setting is kept.
    if (model_->columnCount() > kColumns && view_->columnWidth(HistoryModel::kSiteColumn) < 40)
      view_->setColumnWidth(HistoryModel::kSiteColumn,
                            view_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 24);
    whole_->setEnabled(true);
    tabs_->setCurrentIndex(kHistoryTab);
  }
  SetBusy(false);
}

// Returns false when the search did not finish, and callers must then stop, since the report was
// not refreshed. After a success found_ is reused by later calls until ShowWholeHistory clears the
// flag, so several exports in a row read the histories once.
bool HistoryWindow::TakeShownRows() {
  if (!found_current_) {
    SiteCommands sites(session_, dialogs_, book_);
    if (sites.Search(names_, std::nullopt, found_) != Outcome::kDone)
      return false;
    found_current_ = true;
  }
  // The commands called with TableChoice::kReport work on the session's report, so the rows must
  // be there before they run.
  session_.report = found_.table;
  return true;
}

void HistoryWindow::ExportCsv() {
  SetBusy(true);
  if (TakeShownRows()) {
    // One site uses the journal's own CSV command. Otherwise the rows go through WriteFound, which
    // receives found_ whole and so also has the site of each row.
    if (sites_.size() == 1) {
      commands_.ExportCsv(TableChoice::kReport);
    } else if (ReportTableHasEvents(found_.table)) {
      const CalendarDate today = options_.clock ? options_.clock() : LocalToday();
      const auto path = dialogs_.ChooseFile({.purpose = FileDialogRequest::kExportFile,
                                             .mode = FileDialogRequest::kSave,
                                             .title = CsvExportDialogTitle(),
                                             .proposed_name =
                                                 ProposedSaveSelectedName(today.day, today.month),
                                             .default_suffix = "csv",
                                             .confirm_overwrite = true});
      if (path) {
        SiteCommands sites(session_, dialogs_, book_);
        sites.WriteFound(found_, *path);
      }
    } else {
      dialogs_.Message(NoEventsToSaveMessage());
    }
  }
  SetBusy(false);
}

void HistoryWindow::SavePdf() {
  SetBusy(true);
  if (TakeShownRows())
    SavePdfReport(commands_, session_, TableChoice::kReport);
  SetBusy(false);
}

void HistoryWindow::Print() {
  if (TakeShownRows())
    PrintReport(commands_, session_, TableChoice::kReport, this);
}

// Returns null when the rows could not be taken. The busy cursor is restored on that path as well.
StatisticsWindow* HistoryWindow::ShowStatistics() {
  SetBusy(true);
  if (!TakeShownRows()) {
    SetBusy(false);
    return nullptr;
  }
  auto* window = new StatisticsWindow(commands_, dialogs_, TableChoice::kReport, {}, this);
  window->setWindowTitle(Text("Статистика: ") + windowTitle());
  // An empty names_ or several names both get the label for all sites; a single name is converted
  // to Windows-1251 first.
  window->SetSourceName(names_.size() == 1 ? journex::ToCp1251(names_.front()) : Ru("все объекты"));
  // Per site, from the rows shown.
  window->AddSiteView([this](const DayPeriod& period) {
    // Every site of the window has its bar, one with no events shown too.
    std::vector<std::pair<QString, KindCounts>> bars;
    std::map<std::string, std::size_t> bar_of_name;
    // Gives the index of a name's bar, adding an empty bar for a new name. The size taken before
    // the insertion is the new bar's index, and a repeated name gets its existing one.
    const auto bar = [&bars, &bar_of_name](const std::string& name) {
      const auto [at, added] = bar_of_name.emplace(name, bars.size());
      if (added)
        bars.emplace_back(QString::fromStdString(name), KindCounts{});
      return at->second;
    };
    // The window's sites come first, so the bars follow their order.
    for (const Site& site : sites_)
      bar(site.fields.name);
    // Translates site numbers of the search into bar numbers. With sites A and B in the window and
    // only B in the result, B is 0 in found_.sites and bar 1, so this holds {1}. The row loop then
    // needs no lookup by name.
    std::vector<std::size_t> bar_of_found;
    for (const std::string& name : found_.sites)
      bar_of_found.push_back(bar(name));
    const JournalTable& table = found_.table;
    if (!ReportTableHasEvents(table))
      return bars;
    // Packs a date into a number that sorts like the date: 5 March 2024 becomes 20240305.
    const auto key = [](const CalendarDate& d) { return d.year * 10000 + d.month * 100 + d.day; };
    for (int r = 1; r < table.RowCount(); ++r) {
      const std::optional<CalendarDate> day = DayOfDateCell(table.Cell(kDateColumn, r));
      // Rows whose date cell gives no day are left out, and both ends of the period are included.
      if (!day || key(*day) < key(period.from) || key(*day) > key(period.to))
        continue;
      // Table row r belongs to entry r - 1 of site_of, because row 0 is the header.
      ++bars[bar_of_found[found_.site_of[static_cast<std::size_t>(r - 1)]]]
            .second[static_cast<std::size_t>(KindOfEvent(table.Cell(kEventColumn, r)))];
    }
    return bars;
  });
  SetBusy(false);
  window->show();
  return window;
}

// Checks the site count itself, since this is public and can be called without the button that is
// disabled for other counts.
void HistoryWindow::ExportArchive() {
  if (sites_.size() != 1)
    return;
  const auto path = dialogs_.ChooseFile({.purpose = FileDialogRequest::kSyncFile,
                                         .mode = FileDialogRequest::kSave,
                                         .title = Ru("Выгрузить архив объекта"),
                                         .proposed_name = "Archive_Journex-KUZ.mes",
                                         .default_suffix = "mes",
                                         .confirm_overwrite = true});
  if (!path)
    return;
  // The wait cursor starts after the dialog closes, so cancelling has nothing to restore.
  SetBusy(true);
  SiteCommands sites(session_, dialogs_, book_);
  sites.Export(sites_.front().fields.name, path->parent_path(), options_.archive_days,
               options_.report_as_doc);
  SetBusy(false);
}

}  // namespace journex::app
