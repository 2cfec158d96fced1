// The main window: the journal, filter and report tabs on the left, the
// port, speed and command buttons in the right column, the status bar with
// its progress bar, and the menus. It builds the widgets, hands clicks to
// the commands, and shows what they leave behind. Every control's enabled
// state is decided in one place (UpdateControls).
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/journal_commands.hpp"
#include "commands/session.hpp"
#include "store/site_book.hpp"
#include "qt_dialogs.hpp"
#include "journal_model.hpp"
#include "transfer.hpp"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace journex::app {

class AboutDialog;
class BookOpening;
class FilterTab;
class HelpWindow;
class HistoryWindow;
class SettingsDialog;
class SitesWindow;

struct MainWindowOptions {
  // Serial devices added to the port list after the machine's own; the
  // last one is selected.
  std::vector<std::string> extra_ports;
  // Whether the machine's serial ports are listed (tests leave them out).
  bool list_machine_ports = true;
  // Today's date when a command starts; the local date when empty.
  std::function<CalendarDate()> clock;
  // The site book's file; when empty, the one the user chose last (or the
  // default place), and a book chosen in the window is remembered.
  std::filesystem::path site_book;
  // The same as a location (UTF-8: a file's path or a server's connection
  // URI); it wins over `site_book`.
  std::string book_location;
  // The book offered when the server cannot be reached; when empty,
  // sites.db in the user's data folder.
  std::filesystem::path local_book;
};

// What the last read into a site added to its history.
struct SiteReadNews {
  std::string site;  // UTF-8
  SiteId id = 0;
  std::int64_t events = 0;  // the history's events after the read
  // The new lines: at the history's end from `first_new`, `new_count` of
  // them (or at its start, for a journal older than the history).
  LinePosition first_new = 0;
  std::int64_t new_count = 0;
  std::int64_t alarms = 0;  // alarms and fires
  std::int64_t faults = 0;
  std::int64_t others = 0;
};

class MainWindow final : public QMainWindow, private TablesObserver {
  Q_OBJECT

 public:
  // `answers`, when given, answers every box and file dialog in place of
  // Qt's (tests).
  MainWindow(CalendarDate today, const MainWindowOptions& options, Dialogs* answers = nullptr);
  ~MainWindow() override;

  // Start-up after the window: the About dialog and the settings dialog,
  // then the settings loaded from "Settings.set" in `settings_dir`. Returns
  // the error report of a broken settings file (empty when there is none),
  // to be shown once the window is up.
  std::string CreateDialogs(const std::filesystem::path& settings_dir);

  Session& session() { return session_; }
  const Session& session() const { return session_; }
  QString StatusText() const;
  int HighlightedTab() const { return highlighted_tab_; }
  // From the read command until the window has shown the transfer's end
  // (or, when cancelled, until the transfer has let go of the port).
  bool TransferRunning() const { return transfer_ != nullptr; }
  SettingsDialog* Settings() const { return settings_dialog_; }
  AboutDialog* About() const { return about_dialog_; }

  // The site book in use (a file opened when first needed, made when
  // `create`), or null. A server's book is connected to from the start;
  // while the connection is being made it is null, and the user is told
  // so.
  SiteBook* Book(bool create);
  // Where the book in use is: a file's path or a server's location (UTF-8).
  const std::string& BookLocation() const { return book_location_; }
  std::filesystem::path BookPath() const;
  // Uses the book in `path` from now on (remembered unless the options
  // named one). False, with the error shown, when it cannot be opened.
  bool UseBook(const std::filesystem::path& path);
  // Connects to the book on a server (`location`, UTF-8); once connected it
  // is used from now on (and remembered, as UseBook). The window goes on
  // meanwhile; the end is told by BookConnectionEnded.
  void ConnectToServer(const std::string& location);
  bool ConnectingToServer() const { return opening_ != nullptr; }
  SitesWindow* Sites() const;
  const std::vector<QPointer<HistoryWindow>>& Histories() const { return histories_; }
  // The site chosen for reading, empty for none.
  std::string ChosenSite() const;
  void ChooseSite(const std::string& name);
  // The "Объект:" list read from the book again.
  void FillSiteList();
  const SiteReadNews& LastSiteRead() const { return news_; }

  // Help at a context: 1 the main window, 10 the settings dialog.
  void ShowHelp(int context, QWidget* caller);

 signals:
  // Every status text the window shows, in order (also a repeated one).
  void StatusTextShown(const QString& text);
  // A connection to a server's book has ended: the book is in use, or not.
  void BookConnectionEnded(bool opened);

 public slots:
  void StartRead();
  void CancelRead();
  void SaveAll();
  void OpenJournal();
  // Open of a named file, as the program does with the file it is started
  // with (a journal file opened from the file manager).
  void OpenJournalFile(const std::filesystem::path& path);
  void SaveSelected();
  void Synchronise();
  void RunSearch();
  // The current tab's table: the report table on the report tab, else the
  // journal table.
  void ExportCsv();
  // The report of the current tab's table: print preview and printing, or
  // a PDF file.
  void PrintReport();
  void SavePdfReport();
  // The "Статистика" window for the current tab's table.
  void ShowStatistics();
  void ShowMainHelp();
  void ShowSettingsDialog();
  void ShowAbout();
  void ChooseRussian();
  void ChooseEnglish();
  void ShowSites();
  void ShowBookChoice();
  void ImportIntoSite();
  HistoryWindow* OpenHistory(const std::vector<std::string>& sites);
  // The last read's new events in the site's history.
  void ShowNewEvents();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Building the window.
  QWidget* BuildTabs();
  QLayout* BuildRightColumn(const MainWindowOptions& options);
  QGroupBox* AddGroup(QVBoxLayout* column, const char* name, const char* caption);
  void BuildStatusBar();
  void BuildMenus();
  void SetKeyboardOrder();
  void SetUpTable(QTableView* view, JournalModel* model, const char* accessible_name);

  // Applies the control rule for the active tab and the transfer's state.
  void UpdateControls();
  void SetActiveTab(int index);  // by the program: the rule is applied by the caller
  void ShowReportTab();
  void SetBusyCursor(bool busy);
  void ShowStatus(const std::string& text);
  // The transfer has ended: the window shows its outcome and decodes.
  void EndRead();
  void WaitForTransferEnd();
  // The journal just read, into the chosen site.
  void SynchroniseIntoSite();
  void SiteChosen();
  void CloseSiteWindows();
  // The book at `location` in use from now on.
  void UseOpenedBook(const std::string& location, std::unique_ptr<SiteBook> book);
  void StartConnecting(const std::string& location, std::optional<std::string> password,
                       bool chosen);
  void ConnectionDone();

  // TablesObserver.
  void TablesAboutToChange() override;
  void TablesChanged() override;

  Session session_;
  QtDialogs dialogs_;
  Commands commands_;
  JournalModel* journal_model_ = nullptr;
  JournalModel* report_model_ = nullptr;
  std::unique_ptr<TransferThread> transfer_;
  bool reading_ = false;  // a read runs and has not been cancelled

  QTabWidget* tabs_ = nullptr;
  QTableView* journal_view_ = nullptr;
  QTableView* report_view_ = nullptr;
  FilterTab* filter_tab_ = nullptr;
  QComboBox* port_list_ = nullptr;
  QComboBox* speed_list_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
  QPushButton* read_button_ = nullptr;
  QPushButton* save_all_button_ = nullptr;
  QPushButton* open_button_ = nullptr;
  QPushButton* save_sync_button_ = nullptr;
  QPushButton* save_selected_button_ = nullptr;
  QPushButton* help_button_ = nullptr;
  QLabel* version_label_ = nullptr;
  QLabel* status_text_ = nullptr;
  QProgressBar* progress_ = nullptr;

  QComboBox* site_list_ = nullptr;
  QPushButton* news_button_ = nullptr;
  QAction* open_item_ = nullptr;
  QAction* save_all_item_ = nullptr;
  QAction* save_selected_item_ = nullptr;
  QAction* save_sync_item_ = nullptr;
  QAction* export_csv_item_ = nullptr;
  QAction* save_pdf_item_ = nullptr;
  QAction* print_item_ = nullptr;
  QAction* import_item_ = nullptr;
  QAction* russian_item_ = nullptr;
  QAction* english_item_ = nullptr;

  AboutDialog* about_dialog_ = nullptr;
  SettingsDialog* settings_dialog_ = nullptr;
  HelpWindow* help_window_ = nullptr;

  Dialogs* answers_ = nullptr;
  std::function<CalendarDate()> clock_;
  std::string book_location_;
  std::filesystem::path local_book_;
  bool remember_book_ = true;
  std::unique_ptr<SiteBook> book_;
  // The connection being made to a server's book, and whether the user
  // chose it in the book dialog (else it is the book the window started
  // with, and the local book is offered when it cannot be reached).
  BookOpening* opening_ = nullptr;
  bool opening_chosen_ = false;
  QPointer<SitesWindow> sites_window_;
  std::vector<QPointer<HistoryWindow>> histories_;
  SiteReadNews news_;

  int highlighted_tab_ = 0;
  bool busy_cursor_ = false;
  bool setting_tab_ = false;  // the program selects a page: no rule
};

}  // namespace journex::app
