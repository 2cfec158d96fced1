// The main window: the journal, filter and report tabs on the left, the
// port, speed and command buttons in the right column, the status bar with
// its progress bar, and the menus. It builds the widgets, forwards clicks
// to the commands, and shows the state the commands leave behind.
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands.hpp"
#include "dialogs.hpp"
#include "journal_model.hpp"
#include "transfer.hpp"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace journex::app {

class AboutDialog;
class FilterTab;
class HelpWindow;
class SettingsDialog;

struct MainWindowOptions {
  // Serial devices added to the port list after the machine's own; the
  // last one is selected.
  std::vector<std::string> extra_ports;
  // Whether the machine's serial ports are listed (tests leave them out).
  bool list_machine_ports = true;
  // Today's date when a command starts; the local date when empty.
  std::function<Date()> clock;
};

class MainWindow final : public QMainWindow, private CommandView, private TransferWindow {
  Q_OBJECT

 public:
  // `dialogs` answers every box and file dialog; the window's own QtDialogs
  // when null.
  MainWindow(Date today, const MainWindowOptions& options, Dialogs* dialogs = nullptr);
  ~MainWindow() override;

  // Start-up after the window: the About dialog, then the settings dialog,
  // whose creation loads "Settings.set" from `settings_dir`. Returns the
  // error report of a broken settings file (empty when there is none), to
  // be shown once the window is up.
  std::string CreateDialogs(const std::filesystem::path& settings_dir);

  AppData& Data() { return data_; }
  const AppData& Data() const { return data_; }
  AppCommands& Commands() { return commands_; }
  QString StatusText() const;
  int HighlightedTab() const { return highlighted_tab_; }
  bool TransferRunning() const;
  SettingsDialog* Settings() const { return settings_dialog_; }
  AboutDialog* About() const { return about_dialog_; }

  // Help at a context: 1 the main window, 10 the settings dialog.
  void ShowHelp(int context, QWidget* caller);

 signals:
  // Every status text the window shows, in order (also a repeated one).
  void StatusTextShown(const QString& text);

 public slots:
  // The handlers of the buttons and the menu items that forward to them.
  void ReadButtonClick();
  void CancelButtonClick();
  void SaveButtonClick();
  void LoadButtonClick();
  void SaveAsButtonClick();
  void SaveSyncButClick();
  void RunSearchClick();
  void HelpButClick();
  void ArchiveSetClick();
  void AboutClick();
  void RusLangClick();
  void EnglLangClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWidgets(const MainWindowOptions& options);
  void BuildMenus();
  void SetUpTable(QTableView* view, JournalModel* model);
  // The tab-change rule for the active tab.
  void PageControl1Change();
  void SetActiveTab(int index);  // without the rule
  void WaitForTransferEnd();

  // CommandView.
  void SetStatus(const std::string& text) override;
  void TablesAboutToChange() override;
  void TablesChanged() override;
  void ActivateJournalTab() override;
  void ShowReportTab() override;
  void SetBusyCursor(bool busy) override;
  void Repaint() override;
  void PanelChanged() override;
  void ShowSettingsDialog() override;

  // TransferWindow.
  void PerformTransferStep(const TransferAction& action) override;
  void DecodeReceived(const JournalImage& image) override;

  AppData data_;
  std::unique_ptr<QtDialogs> own_dialogs_;
  Dialogs& dialogs_;
  AppCommands commands_;
  JournalModel* journal_model_ = nullptr;
  JournalModel* report_model_ = nullptr;
  std::unique_ptr<TransferThread> transfer_;

  QTabWidget* page_control_ = nullptr;
  QTableView* journal_view_ = nullptr;
  QTableView* report_view_ = nullptr;
  FilterTab* filter_tab_ = nullptr;
  QComboBox* port_number_ = nullptr;
  QComboBox* speed_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
  QPushButton* read_button_ = nullptr;
  QPushButton* save_button_ = nullptr;
  QPushButton* load_button_ = nullptr;
  QPushButton* save_sync_button_ = nullptr;
  QPushButton* save_as_button_ = nullptr;
  QPushButton* help_button_ = nullptr;
  QLabel* status_text_ = nullptr;
  QProgressBar* progress_ = nullptr;

  QAction* open_item_ = nullptr;
  QAction* save_item_ = nullptr;
  QAction* save_chosen_item_ = nullptr;
  QAction* save_sync_item_ = nullptr;
  QAction* rus_lang_ = nullptr;
  QAction* engl_lang_ = nullptr;

  AboutDialog* about_dialog_ = nullptr;
  SettingsDialog* settings_dialog_ = nullptr;
  HelpWindow* help_window_ = nullptr;

  int highlighted_tab_ = 0;
  bool busy_cursor_ = false;
  bool setting_tab_ = false;  // the program selects a page: no rule
};

}  // namespace journex::app
