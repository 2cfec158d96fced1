/*
 * Builds the main window around one session and turns its buttons and menu items into calls on
 * commands_, showing what comes back as tabs, control states and status text. A read runs in a
 * TransferThread; EndRead hands its result to commands_, and with a site chosen
 * SynchroniseIntoSite then adds the journal to that site's history and counts what was new. The
 * site book is opened when first needed, or by a BookOpening in the background when it lies on a
 * server, and the site and history windows borrow it, so they are deleted before it is replaced.
 * The flag reading_ and the current tab decide which controls are enabled, so UpdateControls
 * follows a change of either. CreateDialogs has to run after the constructor, since the settings
 * and About commands do nothing before it.
 */
#include "main_window.hpp"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "about_dialog.hpp"
#include "book_opening.hpp"
#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "commands/site_commands.hpp"
#include "store/postgres/postgres_book.hpp"
#include "export/event_stats.hpp"
#include "files/safe_writer.hpp"
#include "files/journal_file.hpp"
#include "history_model.hpp"
#include "history_window.hpp"
#include "site_book_place.hpp"
#include "sites_window.hpp"
#include "filter_tab.hpp"
#include "help_window.hpp"
#include "journal_view.hpp"
#include "link/port_name.hpp"
#include "link/transfer_texts.hpp"
#include "qt_text.hpp"
#include "print_report.hpp"
#include "settings_dialog.hpp"
#include "statistics_window.hpp"
#include "window_port.hpp"

namespace journex::app {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The sizes the window was drawn for belong to a font of 5 pixels average
// width and 13 pixels line height; the layout keeps their proportions at
// the machine's own font.
double WidthScale(const QFontMetrics& metrics) {
  // The floor of 1.0 means a small font never shrinks the layout: an average width of 4 gives 0.8
  // and is raised to 1.0. A width of 7 gives 1.4, so the 671 pixels of the tabs become Scaled(671,
  // 1.4) = 939. Dividing by 5.0 rather than 5 keeps the fraction.
  return std::max(1.0, metrics.averageCharWidth() / 5.0);
}
double HeightScale(const QFontMetrics& metrics) {
  return std::max(1.0, metrics.height() / 13.0);
}
int Scaled(int pixels, double scale) {
  return static_cast<int>(std::lround(pixels * scale));
}

// The captions carry padding spaces, so the accessible name is trimmed. An "&" in a caption is not
// removed, which is why ShowBookChoice sets the accessible names of its buttons again.
// Auto-default is switched off because in a dialog the Enter key, pressed in a text field, would
// otherwise click one of these buttons.
QPushButton* MakeButton(const char* name, const char* caption, const char* hint, QWidget* parent) {
  auto* button = new QPushButton(Text(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(Text(hint));
  button->setAccessibleName(Text(caption).trimmed());
  button->setAccessibleDescription(Text(hint).trimmed());
  button->setAutoDefault(false);
  return button;
}

QAction* MakeAction(const char* name, const char* caption, QObject* parent) {
  auto* action = new QAction(Text(caption), parent);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

// The callbacks given to dialogs_ read progress_ and status_text_ when they are called, not when
// they are made, so they can be passed on here although BuildStatusBar creates those widgets
// later. Nothing may report a status or progress before that point.
MainWindow::MainWindow(CalendarDate today, const MainWindowOptions& options, Dialogs* answers)
    : session_(today),
      dialogs_(this,
               {.status = [this](const std::string& text) { ShowStatus(text); },
                .progress = [this](int percent) { progress_->setValue(percent); },
                .settings = [this] { ShowSettingsDialog(); }},
               answers),
      commands_(session_, dialogs_, this,
                options.clock ? options.clock : std::function<CalendarDate()>(&LocalToday)) {
  // Kept for OpenHistory, which passes both answers_ and clock_ to the history windows. Keeping
  // the clock instead of the start date lets a window opened after midnight get the new day.
  answers_ = answers;
  clock_ = options.clock ? options.clock : std::function<CalendarDate()>(&LocalToday);
  // True when the options name no book at all. The location then comes from the remembered one,
  // and UseOpenedBook writes a newly chosen book back. A book given through the options is used
  // without touching the remembered choice; of the two options, book_location wins over site_book.
  remember_book_ = options.site_book.empty() && options.book_location.empty();
  if (!options.book_location.empty())
    book_location_ = options.book_location;
  else
    book_location_ = remember_book_ ? RememberedBookLocation() : Utf8FromPath(options.site_book);
  // The book ConnectionDone offers when the server's book cannot be opened at start-up.
  local_book_ =
      options.local_book.empty() ? PathFromUtf8(DefaultBookPath()) : options.local_book;
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(
      Text("Программа \"Журнал событий\" для Ортис-340-КУЗ (для версий ПО прибора 1_8 и выше, "
           "3_2 и выше) "));
  // CustomizeWindowHint switches off the default title bar set, so the wanted parts have to be
  // listed one by one. The maximise button is left out because the window gets a fixed size below.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  // The order of these steps matters. SetKeyboardOrder links widgets of the tabs and of the right
  // column, and Qt links only widgets of the same window, so both must already sit in the central
  // widget. BuildTabs comes before BuildRightColumn so that the tabs take the left side of the
  // row.
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("MainClient"));
  auto* columns = new QHBoxLayout(central);
  columns->addWidget(BuildTabs(), 1);
  columns->addLayout(BuildRightColumn(options));
  setCentralWidget(central);
  BuildStatusBar();
  BuildMenus();
  SetKeyboardOrder();

  // The start-up state: the report tab hidden, the journal tab active and
  // the controls it offers. The journal table's header and numbered rows
  // and the filter panel's start-up state come from the core.
  tabs_->setTabVisible(kReportTab, false);
  SetActiveTab(kJournalTab);
  // Called outright because SetActiveTab suppresses the update that a tab change normally brings.
  // It sets menu items as well as buttons, so it cannot run before BuildMenus.
  UpdateControls();
  // With a book in a file this opens the book if the file exists. With a server's book the list
  // holds just its empty first row until UseOpenedBook fills it again.
  FillSiteList();
  // A server's book: the window is there at once, the connection follows.
  if (IsServerLocation(book_location_))
    StartConnecting(book_location_, std::nullopt, false);

  port_list_->setFocus(Qt::OtherFocusReason);
  // The size is fixed last, when all the content that shapes the size hint exists. The move then
  // uses the final size: on an available area of 1920 by 1040 a window of 1000 by 700 goes to
  // (959, 519) - (499, 349) = (460, 170).
  adjustSize();
  setFixedSize(sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// C++ destroys the members before the QObject base deletes the child widgets, so widgets that read
// session_ or book_ must be deleted in this body. A transfer still running is cancelled and waited
// for first, because a QThread object must not be destroyed while its thread runs.
MainWindow::~MainWindow() {
  if (transfer_) {
    transfer_->RequestCancel();
    WaitForTransferEnd();
  }
  // The widgets show the tables and the panel held here, the site windows
  // the book: they go first.
  CloseSiteWindows();
  delete takeCentralWidget();
}

// ---- building the window ----

// Left: the three tabs.
QWidget* MainWindow::BuildTabs() {
  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("PageControl1"));
  journal_model_ = new JournalModel(session_.journal, this);
  report_model_ = new JournalModel(session_.report, this);

  // A page of the tabs holding one widget over its whole area.
  auto add_page = [this](const char* name, const char* caption, QWidget* content) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    tabs_->addTab(page, Text(caption));
  };
  journal_view_ = new QTableView;
  journal_view_->setObjectName(QStringLiteral("StringGrid1"));
  SetUpTable(journal_view_, journal_model_, "Содержимое журнала");
  filter_tab_ = new FilterTab(session_.panel);
  connect(filter_tab_, &FilterTab::RunSearchClicked, this, &MainWindow::RunSearch);
  report_view_ = new QTableView;
  report_view_->setObjectName(QStringLiteral("StringGrid2"));
  SetUpTable(report_view_, report_model_, "Отчет");
  // The order of these three calls gives the pages their indexes, and other methods compare
  // currentIndex() with kJournalTab and kReportTab. A page added or moved here needs those
  // constants changed with it.
  add_page("TabSheet1", " Содержимое журнала ", journal_view_);
  add_page("TabSheet2", "  Фильтры   ", filter_tab_);
  add_page("TabSheet3", "   Отчет   ", report_view_);

  // The tabs take the whole table where the screen leaves room for it; the
  // table scrolls sideways otherwise.
  const QFontMetrics metrics = fontMetrics();
  // The column widths read here were set by SetUpTable, so this has to come after it. The
  // journal's table stands for both, as the report gets its columns from the same function.
  int table_width = 2 * journal_view_->frameWidth() +
                    journal_view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (int c = 0; c < kColumns; ++c)
    table_width += journal_view_->columnWidth(c);
  // Eight pixels are spare, and the sum is capped at three quarters of the screen's width, but the
  // scaled 671 wins over the cap. A table of 700 on a screen of 1920 gives min(708, 1440) = 708;
  // on a screen of 800 it gives 600, which is raised to 671 at scale 1.0.
  int room = table_width + 8;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    room = std::min(room, screen->availableGeometry().width() * 3 / 4);
  tabs_->setMinimumSize(std::max(Scaled(671, WidthScale(metrics)), room),
                        Scaled(497, HeightScale(metrics)));
  // Connected after the pages are added: the first addTab already changes the current index, and
  // UpdateControls would then reach for buttons and menu items that do not exist yet. The
  // setting_tab_ test skips changes made by SetActiveTab, whose callers update the controls
  // themselves.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] {
    if (!setting_tab_)
      UpdateControls();
  });
  return tabs_;
}

// Gives the box a vertical layout of its own, so callers add their widgets through box->layout().
// A null caption makes a group without a title. The box has no parent at first; it gets one when
// the column becomes part of the central widget's layout.
QGroupBox* MainWindow::AddGroup(QVBoxLayout* column, const char* name, const char* caption) {
  auto* box = new QGroupBox(caption == nullptr ? QString() : Text(caption));
  box->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(box);
  layout->setSpacing(4);
  column->addWidget(box);
  return box;
}

// Right: the version, the port and speed, and the commands in groups.
QLayout* MainWindow::BuildRightColumn(const MainWindowOptions& options) {
  auto* right = new QVBoxLayout;
  // CreateDialogs passes this label's text to the About dialog, so the two show the same version.
  version_label_ = new QLabel(Text("версия 2.0"));
  version_label_->setObjectName(QStringLiteral("Label1"));
  version_label_->setStyleSheet(QStringLiteral("color: red;"));
  version_label_->setAlignment(Qt::AlignCenter);
  right->addWidget(version_label_);

  QGroupBox* port_group = AddGroup(right, "PortGroup", "№ COM-порта:");
  port_list_ = new QComboBox(port_group);
  port_list_->setObjectName(QStringLiteral("PortNumber"));
  port_list_->setAccessibleName(port_group->title());
  std::vector<std::string> machine_ports;
  if (options.list_machine_ports)
    machine_ports = MachineSerialPorts();
  // "com 1" at start-up, or the device given to the program.
  const PortList ports = MakePortList(machine_ports, options.extra_ports);
  for (const std::string& name : ports.names)
    port_list_->addItem(QString::fromStdString(name));
  port_list_->setCurrentIndex(ports.selected);
  // A port reached through the network is typed in: socket://HOST:PORT or
  // rfc2217://HOST:PORT.
  port_list_->setEditable(true);
  // The line edit exists only once the list has been made editable; before that, lineEdit()
  // returns null.
  port_list_->lineEdit()->setAccessibleName(port_group->title());
  port_list_->setToolTip(Text("COM-порт из списка или сетевой адрес: socket://узел:порт, "
                              "rfc2217://узел:порт"));
  port_group->layout()->addWidget(port_list_);

  QGroupBox* speed_group = AddGroup(right, "SpeedGroup", "Скорость данных:");
  speed_list_ = new QComboBox(speed_group);
  speed_list_->setObjectName(QStringLiteral("Speed"));
  speed_list_->setAccessibleName(speed_group->title());
  // The positions count: SpeedFromIndex is given the current index in StartRead, and SiteChosen
  // selects 0 for 1200 and 1 for 4800.
  speed_list_->addItem(Text("1200 бод"));
  speed_list_->addItem(Text("4800 бод"));
  speed_list_->setCurrentIndex(0);
  speed_group->layout()->addWidget(speed_list_);

  // Each command button in its group, with its handler.
  auto add_button = [this](QGroupBox* group, const char* name, const char* caption,
                           const char* hint, void (MainWindow::*handler)()) {
    QPushButton* button = MakeButton(name, caption, hint, group);
    group->layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
  };
  QGroupBox* transfer_group = AddGroup(right, "TransferGroup", nullptr);
  cancel_button_ =
      add_button(transfer_group, "CancelButton", "Остановить",
                 "остановка приема журнала событий от прибора О-340", &MainWindow::CancelRead);
  read_button_ =
      add_button(transfer_group, "ReadButton", "Считать журнал",
                 "прием журнала событий от прибора О-340 ", &MainWindow::StartRead);

  QGroupBox* files_group = AddGroup(right, "FilesGroup", nullptr);
  save_all_button_ = add_button(files_group, "SaveButton", "Сохранить все ",
                                "запись всего журнала событий в *.mes файл с одновременной "
                                "записью в (*.doc/*.txt) файл ",
                                &MainWindow::SaveAll);
  open_button_ = add_button(files_group, "LoadButton", "Открыть файл",
                            "открытие журнала событий из *.mes файла ", &MainWindow::OpenJournal);
  save_sync_button_ = add_button(files_group, "SaveSyncBut", "Сохранить с синхр.",
                                 "добавление событий в хронол. порядке в архивный файл "
                                 "Archive_Journex-KUZ.mes ( *.doc/*.txt)  ",
                                 &MainWindow::Synchronise);

  QGroupBox* selection_group = AddGroup(right, "SelectionGroup", nullptr);
  save_selected_button_ = add_button(selection_group, "SaveAsButton", "Сохранить выбран. ",
                                     "запись выборки из журнала событий в *.mes файл с "
                                     "одновременной записью в (*.doc/*.txt) файл ",
                                     &MainWindow::SaveSelected);

  QGroupBox* help_group = AddGroup(right, "HelpGroup", nullptr);
  help_button_ =
      add_button(help_group, "HelpBut", "Help", "Вызов справки", &MainWindow::ShowMainHelp);

  // The site a read goes into (none: the journal stays in the window only).
  QGroupBox* site_group = AddGroup(right, "SiteGroup", "Объект:");
  site_list_ = new QComboBox(site_group);
  site_list_->setObjectName(QStringLiteral("SiteChoice"));
  site_list_->setAccessibleName(Text("Объект"));
  site_list_->setToolTip(Text("объект, в историю которого записывается считанный журнал"));
  site_list_->setAccessibleDescription(site_list_->toolTip());
  // As wide as the column the other groups make; a long name is cut.
  site_list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  site_list_->setMinimumContentsLength(4);
  site_list_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  site_group->layout()->addWidget(site_list_);
  // The signal activated comes from a choice by the user, not from changes made in code. So when
  // FillSiteList clears and refills the list, the port and speed the user has set are not
  // overwritten; ChooseSite calls SiteChosen by itself for the same reason.
  connect(site_list_, &QComboBox::activated, this, [this] { SiteChosen(); });
  right->addStretch(1);
  return right;
}

// The status bar: one text over the width, the progress bar at its right.
void MainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("MainStatusBar"));
  bar->setSizeGripEnabled(false);
  status_text_ = new QLabel(bar);
  status_text_->setObjectName(QStringLiteral("MainStatusText"));
  // Ignoring the text's own width keeps a long message from asking for more room than the fixed
  // window has. The part that is cut can be read in the tooltip ShowStatus sets.
  status_text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Messages can contain file names and server errors; as plain text, a "<" in them is shown and
  // not taken for markup.
  status_text_->setTextFormat(Qt::PlainText);
  // The label is read by the text it shows (a screen reader hears each
  // command's outcome, announced as the name changes); its role is told
  // in the description.
  status_text_->setAccessibleDescription(Text("Строка состояния"));
  bar->addWidget(status_text_, 1);
  progress_ = new QProgressBar(bar);
  progress_->setObjectName(QStringLiteral("pb1"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setAccessibleName(Text("Ход приема журнала"));
  progress_->setFixedWidth(Scaled(248, WidthScale(fontMetrics())));
  // After a read into a site: its new events one click away.
  news_button_ = new QPushButton(Text("Новые..."), bar);
  news_button_->setObjectName(QStringLiteral("NewEvents"));
  news_button_->setAccessibleName(Text("Новые события"));
  news_button_->setToolTip(Text("события, добавленные в историю объекта последним считыванием"));
  news_button_->setAutoDefault(false);
  news_button_->setFlat(true);
  // Hidden until SynchroniseIntoSite finds new events; StartRead hides it again, so it does not
  // offer an earlier read's events while the next one runs.
  news_button_->hide();
  connect(news_button_, &QPushButton::clicked, this, &MainWindow::ShowNewEvents);
  bar->addPermanentWidget(news_button_);
  bar->addPermanentWidget(progress_);
}

// The keyboard goes down the right column, then into the tabs.
void MainWindow::SetKeyboardOrder() {
  QWidget* order[] = {port_list_,       speed_list_,          cancel_button_, read_button_,
                      save_all_button_, open_button_,         save_sync_button_,
                      save_selected_button_, help_button_, site_list_, tabs_};
  // Links neighbours in pairs, so the eleven widgets need ten calls; the bound i + 1 keeps the
  // last pair inside the array. A new control in the right column has to be put into the array to
  // get its place in the order.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(order[i], order[i + 1]);
}

void MainWindow::SetUpTable(QTableView* view, JournalModel* model, const char* accessible_name) {
  // Both scales come from the view's own font, not the window's. With a line height of 17 pixels a
  // row becomes 20 * 17 / 13 = 26.15, rounded to 26.
  SetUpJournalView(*view, *model, WidthScale(view->fontMetrics()),
                   Scaled(20, HeightScale(view->fontMetrics())), Text(accessible_name));
}

void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  auto add_item = [this](QMenu* menu, const char* name, const char* caption,
                         void (MainWindow::*handler)()) {
    // The window, not the menu, is the parent of the item. The handlers take no argument, so the
    // checked flag that triggered carries is dropped.
    QAction* item = MakeAction(name, caption, this);
    menu->addAction(item);
    connect(item, &QAction::triggered, this, handler);
    return item;
  };

  QMenu* file = bar->addMenu(Text("&Файл"));
  file->setObjectName(QStringLiteral("N2"));
  open_item_ = add_item(file, "Open", "Открыть ...", &MainWindow::OpenJournal);
  save_all_item_ = add_item(file, "Save", "Сохранить все ...", &MainWindow::SaveAll);
  save_selected_item_ =
      add_item(file, "SaveChosen", "Сохранить выбранное ...", &MainWindow::SaveSelected);
  save_sync_item_ =
      add_item(file, "SaveSync", "Сохранить с синхронизацией ...", &MainWindow::Synchronise);
  file->addSeparator()->setObjectName(QStringLiteral("ExportSeparator"));
  export_csv_item_ = add_item(file, "ExportCsv", "Экспорт в CSV...", &MainWindow::ExportCsv);
  save_pdf_item_ =
      add_item(file, "SavePdf", "Сохранить отчет в PDF...", &MainWindow::SavePdfReport);
  print_item_ = add_item(file, "Print", "Печать...", &MainWindow::PrintReport);
  print_item_->setShortcut(QKeySequence::Print);
  import_item_ = add_item(file, "ImportSite", "Импорт в объект...", &MainWindow::ImportIntoSite);
  file->addSeparator()->setObjectName(QStringLiteral("N4"));
  QAction* exit = MakeAction("Exit", "Выход", this);
  file->addAction(exit);
  connect(exit, &QAction::triggered, this, &QWidget::close);

  QMenu* service = bar->addMenu(Text("&Сервис"));
  service->setObjectName(QStringLiteral("N1"));
  add_item(service, "ArchiveSet", "Настройки ...", &MainWindow::ShowSettingsDialog);
  add_item(service, "Statistics", "Статистика...", &MainWindow::ShowStatistics);
  add_item(service, "SitesItem", "Объекты...", &MainWindow::ShowSites);
  add_item(service, "SiteBookItem", "База объектов...", &MainWindow::ShowBookChoice);
  QMenu* language = service->addMenu(Text("Язык"));
  language->setObjectName(QStringLiteral("N8"));
  auto* languages = new QActionGroup(this);
  languages->setExclusive(true);
  russian_item_ = add_item(language, "RusLang", "Русский", &MainWindow::ChooseRussian);
  // "Английский" answers its check being set, which every way of choosing
  // it does (the mouse, the keys, the accessibility layer's press or
  // toggle); its trigger alone would miss a toggle.
  english_item_ = MakeAction("EnglLang", "Английский", this);
  language->addAction(english_item_);
  connect(english_item_, &QAction::toggled, this, [this](bool checked) {
    if (checked)
      ChooseEnglish();
  });
  QAction* tatar = MakeAction("TatarLang", "Татарский", this);
  language->addAction(tatar);
  // The group is exclusive, so checking one of these items unchecks the one checked before. The
  // hidden third item belongs to the group too, but cannot be picked from the menu.
  for (QAction* item : {russian_item_, english_item_, tatar}) {
    item->setCheckable(true);
    languages->addAction(item);
  }
  russian_item_->setChecked(true);
  tatar->setVisible(false);
  // "Русский" stays checked whatever unchecks it.
  connect(russian_item_, &QAction::toggled, this, [this](bool checked) {
    // When "Английский" is being checked, the group unchecks this item while the other already
    // counts as checked. The test leaves that case to ChooseEnglish, which puts the mark back; in
    // the remaining cases the mark is restored right here.
    if (!checked && !english_item_->isChecked())
      russian_item_->setChecked(true);
  });

  QMenu* help = bar->addMenu(Text("&Помощь"));
  help->setObjectName(QStringLiteral("HelpLine"));
  add_item(help, "N7", "Вызов Help", &MainWindow::ShowMainHelp);
  help->addSeparator()->setObjectName(QStringLiteral("N9"));
  add_item(help, "About", "О программе ...", &MainWindow::ShowAbout);
}

// To be called once after construction. Returns the error text of loading the settings in CP1251,
// empty when there is nothing to report, and leaves showing it to the caller. The settings dialog
// is built before the settings are loaded, so ShowModel has to bring its fields up to date
// afterwards, also when loading failed.
std::string MainWindow::CreateDialogs(const std::filesystem::path& settings_dir) {
  about_dialog_ = new AboutDialog(version_label_->text(), this);
  settings_dialog_ = new SettingsDialog(session_.settings, commands_, this);
  connect(settings_dialog_, &SettingsDialog::HelpRequested, this,
          [this] { ShowHelp(10, settings_dialog_); });
  const std::string error = commands_.LoadSettings(settings_dir);
  settings_dialog_->ShowModel();
  return error;
}

QString MainWindow::StatusText() const {
  return status_text_->text();
}

// ---- the controls' states ----

void MainWindow::UpdateControls() {
  const ControlStates states = DecideControls(tabs_->currentIndex(), reading_);
  read_button_->setEnabled(states.read);
  cancel_button_->setEnabled(states.cancel);
  port_list_->setEnabled(states.port_choice);
  speed_list_->setEnabled(states.port_choice);
  tabs_->tabBar()->setEnabled(states.tabs);
  save_all_button_->setEnabled(states.save_all);
  save_all_item_->setEnabled(states.save_all);
  open_button_->setEnabled(states.open);
  open_item_->setEnabled(states.open);
  save_sync_button_->setEnabled(states.save_sync);
  save_sync_item_->setEnabled(states.save_sync);
  save_selected_button_->setEnabled(states.save_selected);
  save_selected_item_->setEnabled(states.save_selected);
  // These five depend on reading_ alone and stay available on every tab, while the controls above
  // follow DecideControls, which also looks at the tab.
  export_csv_item_->setEnabled(!reading_);
  save_pdf_item_->setEnabled(!reading_);
  print_item_->setEnabled(!reading_);
  import_item_->setEnabled(!reading_);
  site_list_->setEnabled(!reading_);
  highlighted_tab_ = states.highlighted_tab;
  // An invalid QColor() returns a tab to its default colour, so the highlight set by an earlier
  // call goes away without being tracked.
  for (int i = 0; i < tabs_->count(); ++i)
    tabs_->tabBar()->setTabTextColor(
        i, i == highlighted_tab_ ? palette().color(QPalette::Highlight) : QColor());
}

// Changes the tab without the update of the controls that a user's click brings. The signal is
// sent inside setCurrentIndex, so the flag needs to be set just around it. Callers change reading_
// or the tab's visibility as well and then call UpdateControls once for the whole new state.
void MainWindow::SetActiveTab(int index) {
  setting_tab_ = true;
  tabs_->setCurrentIndex(index);
  setting_tab_ = false;
}

void MainWindow::ShowReportTab() {
  tabs_->setTabVisible(kReportTab, true);
  SetActiveTab(kReportTab);
  UpdateControls();
}

// Qt keeps override cursors on a stack, so two switches on and one off would leave the wait cursor
// standing. The busy_cursor_ flag makes repeated calls harmless. Calls are not counted, though:
// the first call with false restores the cursor, however many calls with true came before.
void MainWindow::SetBusyCursor(bool busy) {
  if (busy == busy_cursor_)
    return;
  busy_cursor_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void MainWindow::ShowStatus(const std::string& text) {
  const QString shown = FromCp1251(text);
  // The label's name is its text, and the label announces a new text as a
  // change of its name; a text shown again is announced again.
  const bool again = status_text_->text() == shown;
  status_text_->setText(shown);
  status_text_->setToolTip(shown);
  if (again) {
    // QLabel does nothing when it is given the text it already has, so the event has to be sent by
    // hand. Without it, a screen reader would stay silent when a command ends with the same
    // message twice.
    QAccessibleEvent changed(status_text_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
  }
  emit StatusTextShown(shown);
}

// Pairs with TablesChanged. Both models are told whichever table is about to change, so changes to
// the tables' rows belong between the two calls, and each call here needs its counterpart.
void MainWindow::TablesAboutToChange() {
  journal_model_->BeginChange();
  report_model_->BeginChange();
}

void MainWindow::TablesChanged() {
  journal_model_->EndChange();
  report_model_->EndChange();
}

// ---- reading from the panel ----

void MainWindow::StartRead() {
  // A cancelled transfer may still be letting go of the port.
  WaitForTransferEnd();
  news_button_->hide();
  // The tab is switched and reading_ set before the single UpdateControls, so the controls go
  // straight to the state for a read on the journal tab.
  SetActiveTab(kJournalTab);
  reading_ = true;
  UpdateControls();
  SetBusyCursor(true);
  commands_.StartRead();
  // Device names are handed to the port as the system spells them (UTF-8).
  transfer_ = std::make_unique<TransferThread>(
      PortSettings{.device = PanelDevicePath(port_list_->currentText().toStdString()),
                   .baud = SpeedFromIndex(speed_list_->currentIndex())});
  // The lambdas use this plain pointer because the transfer_ member may be released or reset while
  // signals are still waiting. A percentage queued before a cancel is dropped by the test below,
  // so the bar does not move after CancelRead.
  TransferThread* transfer = transfer_.get();
  // Queued to this thread; dropped with the transfer object when it goes.
  connect(transfer, &TransferThread::ProgressChanged, transfer, [this, transfer](int percent) {
    if (!transfer->CancelRequested())
      progress_->setValue(percent);
  });
  connect(transfer, &QThread::finished, transfer, [this] { EndRead(); });
  // Started only after both connections are made, so a transfer that fails at once still reaches
  // EndRead.
  transfer->start(QThread::TimeCriticalPriority);
}

// Does not wait for the thread: the window turns idle at once, while transfer_ stays set until the
// thread has stopped. EndRead then disposes of it without showing anything, or the next StartRead
// waits for it first. So reading_ can be false while transfer_ is not null.
void MainWindow::CancelRead() {
  if (transfer_)
    transfer_->RequestCancel();  // the transfer closes its port as it stops
  reading_ = false;
  UpdateControls();
  commands_.CancelRead();
  SetBusyCursor(false);
  repaint();
}

// Runs in the window's thread when the transfer's finished signal arrives. The window is made idle
// before FinishRead, so whatever that reports appears over enabled controls and a normal cursor.
// The site's history follows last, since it is written from session_.journal after FinishRead has
// dealt with the result.
void MainWindow::EndRead() {
  if (!transfer_)
    return;
  // The transfer object goes once this call is over (it is the sender).
  TransferThread* transfer = transfer_.release();
  // The finished signal is sent shortly before the thread has really ended, so wait() closes the
  // gap. deleteLater() leaves the object alive until control is back in the event loop, which
  // keeps Result() and Image() readable below.
  transfer->wait();
  transfer->deleteLater();
  if (transfer->CancelRequested())
    return;  // the cancel command has shown everything already
  reading_ = false;
  UpdateControls();
  SetBusyCursor(false);
  repaint();
  const TransferOutcome outcome = transfer->Result().outcome;
  commands_.FinishRead(transfer->Result(), transfer->Image());
  // An incomplete read goes into the site's history as well. Other outcomes, an empty journal or
  // no chosen site leave the book untouched.
  if ((outcome == TransferOutcome::kComplete || outcome == TransferOutcome::kIncomplete) &&
      !ChosenSite().empty() && !IsJournalEmpty(session_.journal))
    SynchroniseIntoSite();
}

// Blocks the window's thread until the transfer has stopped, then discards it with its result;
// EndRead will not run for it. That is why the destructor and closeEvent request the cancel before
// calling this: without it, they would wait for the whole read.
void MainWindow::WaitForTransferEnd() {
  if (!transfer_)
    return;
  transfer_->wait();
  transfer_.reset();  // what it had queued for this thread goes with it
}

// ---- the file commands, the search and synchronisation ----

void MainWindow::SaveAll() {
  commands_.SaveAll();
}

void MainWindow::OpenJournal() {
  // The tab changes only when a journal was really opened; after a cancelled or failed attempt the
  // user stays where they were.
  if (commands_.Open() == Outcome::kDone) {
    SetActiveTab(kJournalTab);
    UpdateControls();
  }
}

void MainWindow::OpenJournalFile(const std::filesystem::path& path) {
  if (commands_.OpenFile(path) == Outcome::kDone) {
    SetActiveTab(kJournalTab);
    UpdateControls();
  }
}

void MainWindow::SaveSelected() {
  commands_.SaveSelected();
}

void MainWindow::Synchronise() {
  commands_.Synchronise();
}

void MainWindow::RunSearch() {
  SetBusyCursor(true);
  const Outcome outcome = commands_.Search();
  // Only a completed search refreshes the filter tab and brings up the report tab. With another
  // outcome the user stays on the current tab, and the busy cursor is removed either way.
  if (outcome == Outcome::kDone) {
    filter_tab_->ShowPanel();
    ShowReportTab();
  }
  SetBusyCursor(false);
  repaint();
}

// ---- exports ----

void MainWindow::ExportCsv() {
  SetBusyCursor(true);
  // The report is exported when its tab is in front; the journal and the filter tab both mean the
  // journal. Printing, the PDF and the statistics choose in the same way.
  commands_.ExportCsv(tabs_->currentIndex() == kReportTab ? TableChoice::kReport
                                                          : TableChoice::kJournal);
  SetBusyCursor(false);
}

void MainWindow::PrintReport() {
  // The qualifier app:: is needed: inside the class the bare name finds this member function and
  // not the free one. The same holds for SavePdfReport.
  app::PrintReport(commands_, session_,
                   tabs_->currentIndex() == kReportTab ? TableChoice::kReport
                                                       : TableChoice::kJournal,
                   this);
}

void MainWindow::SavePdfReport() {
  SetBusyCursor(true);
  app::SavePdfReport(commands_, session_,
                     tabs_->currentIndex() == kReportTab ? TableChoice::kReport
                                                         : TableChoice::kJournal);
  SetBusyCursor(false);
}

void MainWindow::ShowStatistics() {
  SetBusyCursor(true);
  auto* window = new StatisticsWindow(
      commands_, dialogs_,
      tabs_->currentIndex() == kReportTab ? TableChoice::kReport : TableChoice::kJournal,
      session_.journal_file, this);
  SetBusyCursor(false);
  window->show();
}

// ---- menus, help, About ----

void MainWindow::ShowMainHelp() {
  ShowHelp(1, this);
}

void MainWindow::ShowHelp(int context, QWidget* caller) {
  // One help window is made at first use and kept for later calls, whichever window asks.
  // closeEvent closes it along with the main window.
  if (help_window_ == nullptr)
    help_window_ = new HelpWindow(this);
  help_window_->ShowContext(context, caller);
}

void MainWindow::ShowSettingsDialog() {
  if (settings_dialog_ != nullptr)
    settings_dialog_->exec();
}

void MainWindow::ShowAbout() {
  if (about_dialog_ != nullptr)
    about_dialog_->exec();
}

void MainWindow::ChooseRussian() {
  english_item_->setChecked(false);
  russian_item_->setChecked(true);
}

void MainWindow::ChooseEnglish() {
  // The interface stays Russian: the check mark stays where it was.
  russian_item_->setChecked(true);
  // The mark is moved back before the message is shown. If "Английский" stayed checked, choosing
  // it again would not toggle it and the message would not come a second time.
  dialogs_.Message(LanguageNotInUseMessage());
}

// ---- closing ----

void MainWindow::closeEvent(QCloseEvent* event) {
  // The check comes first because it can refuse the closing; the window then stays open and a
  // running transfer goes on undisturbed.
  if (!commands_.CloseCheck()) {
    event->ignore();
    return;
  }
  if (transfer_) {
    transfer_->RequestCancel();
    WaitForTransferEnd();
    // The window is left as idle as the transfer: no cancel to offer, no
    // busy cursor over whatever the program shows next.
    reading_ = false;
    UpdateControls();
    SetBusyCursor(false);
  }
  if (help_window_ != nullptr)
    help_window_->close();
  event->accept();
}

// ---- the site book ----

SitesWindow* MainWindow::Sites() const {
  return sites_window_;
}

std::filesystem::path MainWindow::BookPath() const {
  return PathFromUtf8(book_location_);
}

// Returns the open book, opening it if needed, or null after any error has been shown, so callers
// just return on null. With create false a missing file is silently null, so start-up makes no new
// file; with create true the missing path is passed to OpenBookFile. The pointer belongs to book_
// and ends when another book takes its place.
SiteBook* MainWindow::Book(bool create) {
  if (book_)
    return book_.get();
  if (IsServerLocation(book_location_)) {
    // (Asked again when the first attempt failed and the local book was
    // not taken.)
    if (opening_ == nullptr)
      StartConnecting(book_location_, std::nullopt, false);
    // A server's book is not waited for: this call returns null even if it has just started the
    // connection, and the user repeats the command. FillSiteList checks the location beforehand so
    // that it does not bring up this message.
    dialogs_.Message(Ru("Идёт подключение к серверу базы объектов ") +
                     journex::ToCp1251(ShownBookLocation(book_location_)) +
                     Ru(". Повторите, когда оно закончится."));
    return nullptr;
  }
  std::error_code ec;
  if (!create && !std::filesystem::exists(BookPath(), ec))
    return nullptr;
  try {
    book_ = OpenBookFile(BookPath());
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());
  } catch (const std::exception& error) {
    dialogs_.Error(Ru("Ошибка: ") + journex::ToCp1251(error.what()));
  }
  return book_.get();
}

bool MainWindow::UseBook(const std::filesystem::path& path) {
  // Opened into a local first, so a failure leaves the present book and its windows in use.
  std::unique_ptr<SiteBook> opened;
  try {
    opened = OpenBookFile(path);
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());
    return false;
  }
  UseOpenedBook(Utf8FromPath(path), std::move(opened));
  return true;
}

// Takes ownership of a book that is already open. The site windows refer to the old book, so they
// are closed before the assignment destroys it; the site list is filled afterwards, from the new
// one.
void MainWindow::UseOpenedBook(const std::string& location, std::unique_ptr<SiteBook> book) {
  if (opening_ != nullptr) {
    // A book chosen meanwhile wins over the connection still being made.
    disconnect(opening_, nullptr, this, nullptr);
    opening_->deleteLater();
    opening_ = nullptr;
  }
  CloseSiteWindows();
  book_ = std::move(book);
  book_location_ = location;
  if (remember_book_)
    RememberBookLocation(location);
  FillSiteList();
  ShowStatus(Ru("База объектов: ") + journex::ToCp1251(ShownBookLocation(location)));
}

void MainWindow::ConnectToServer(const std::string& location) {
  StartConnecting(location, std::nullopt, true);
}

// Begins a connection in the background; ConnectionDone receives the end of it. At most one is
// current, held in opening_. The flag chosen records who asked: true for the book dialog, where a
// failure keeps the present book, false for start-up and Book(), where a failure leads to the
// offer of the local book.
void MainWindow::StartConnecting(const std::string& location,
                                 std::optional<std::string> password, bool chosen) {
  if (opening_ != nullptr) {
    // The one before is let go: what it opens is closed on its thread.
    disconnect(opening_, nullptr, this, nullptr);
    opening_->deleteLater();
  }
  opening_chosen_ = chosen;
  opening_ = new BookOpening(location, std::move(password), this);
  connect(opening_, &BookOpening::Done, this, &MainWindow::ConnectionDone);
  ShowStatus(Ru("Подключение к серверу базы объектов ") +
             journex::ToCp1251(ShownBookLocation(location)) + "...");
}

// Ends a connection in one of three ways: a book to use, a password to ask for, or an error. The
// sender test ignores a connection that is no longer the current one. opening_ is cleared before
// any dialog appears, because a dialog runs an event loop in which Book() may look at it.
void MainWindow::ConnectionDone() {
  BookOpening* ended = opening_;
  if (ended == nullptr || sender() != ended)
    return;
  opening_ = nullptr;
  ended->deleteLater();
  const std::string location = ended->Location();
  BookOpening::Outcome outcome = ended->Take();
  // The server as the window shows it (a URI of the dialog's fields has
  // its Cyrillic percent-encoded).
  const std::string as_given = journex::ToCp1251(ShownServerLocation(location));
  const std::string shown = journex::ToCp1251(ShownBookLocation(location));
  // Each search resumes behind the text just inserted. If the shown form contains the original, as
  // "my host" contains "host", searching from the same place would find it again without end. An
  // empty as_given is excluded because it would match everywhere.
  for (std::size_t at = outcome.error.find(as_given); !as_given.empty() && at != std::string::npos;
       at = outcome.error.find(as_given, at + shown.size()))
    outcome.error.replace(at, as_given.size(), shown);
  // The location replaces the prompt only when it has an "@", that is, when it names a user too;
  // otherwise the prompt that came with the outcome stays.
  if (outcome.password_prompt && shown.find('@') != std::string::npos)
    outcome.password_prompt = shown;
  if (outcome.book) {
    UseOpenedBook(location, std::move(outcome.book));
    emit BookConnectionEnded(true);
    return;
  }
  if (outcome.password_prompt) {
    // The server wants a password that libpq found nowhere: asked here and
    // used for this connection only.
    std::optional<std::string> password = dialogs_.AskPassword(*outcome.password_prompt);
    // The attempt goes on with the same chosen flag, and BookConnectionEnded is not emitted yet,
    // so an open book dialog keeps waiting. If the next attempt also ends with a prompt, the user
    // is asked again; declining leads to the error handling below.
    if (password) {
      StartConnecting(location, std::move(password), opening_chosen_);
      return;
    }
  }
  if (opening_chosen_) {
    // The book in use stays.
    dialogs_.Error(outcome.error);
    ShowStatus(Ru("База объектов: ") + journex::ToCp1251(ShownBookLocation(book_location_)));
    emit BookConnectionEnded(false);
    return;
  }
  ShowStatus(outcome.error);
  if (dialogs_.Ask(outcome.error + "\n" + Ru("Использовать локальную базу объектов ") +
                   PathText(local_book_) + "?")) {
    // For this session: the server stays the book the window starts with.
    CloseSiteWindows();
    // With no book open and a file as the location, FillSiteList opens the local book if its file
    // exists. If it does not, the first command that calls Book(true) has it opened.
    book_.reset();
    book_location_ = Utf8FromPath(local_book_);
    FillSiteList();
    ShowStatus(Ru("База объектов: ") + PathText(local_book_));
  }
  emit BookConnectionEnded(false);
}

// Deletes the windows that hold a reference to the book, so it has to run before book_ is replaced
// or reset. A window already gone has turned its QPointer null, and deleting null does nothing;
// sites_window_ becomes null by itself through the delete.
void MainWindow::CloseSiteWindows() {
  for (QPointer<HistoryWindow>& window : histories_)
    delete window.data();
  histories_.clear();
  delete sites_window_.data();
}

std::string MainWindow::ChosenSite() const {
  // Row 0 is the empty "no site" row, so it and the index -1 of an empty list both give an empty
  // name.
  return site_list_->currentIndex() > 0 ? site_list_->currentText().toStdString() : std::string();
}

void MainWindow::ChooseSite(const std::string& name) {
  const int at = name.empty() ? 0 : site_list_->findText(QString::fromStdString(name));
  // A name that is not in the list gives -1, which becomes row 0, "no site". Setting the index in
  // code does not send activated, hence the direct call that follows.
  site_list_->setCurrentIndex(std::max(at, 0));
  SiteChosen();
}

// Rebuilds the list from the book and keeps the choice by name. A site that was renamed or removed
// is not found, and max(0, -1) falls back to "no site". The empty row is added first because
// ChosenSite treats index 0 as no choice; it remains even when the book reports an error.
void MainWindow::FillSiteList() {
  const QString chosen = site_list_->currentIndex() > 0 ? site_list_->currentText() : QString();
  site_list_->clear();
  site_list_->addItem(QString());
  site_list_->setItemData(0, Text("без объекта"), Qt::AccessibleTextRole);
  // (A server's book fills the list once it is connected.)
  if (SiteBook* book = book_ || !IsServerLocation(book_location_) ? Book(false) : nullptr) {
    try {
      for (const Site& site : book->Sites())
        site_list_->addItem(QString::fromStdString(site.fields.name));
    } catch (const ErrorReport& error) {
      dialogs_.Error(error.Text());
    }
  }
  site_list_->setCurrentIndex(std::max(0, site_list_->findText(chosen)));
}

void MainWindow::SiteChosen() {
  const std::string name = ChosenSite();
  SiteBook* book = name.empty() ? nullptr : Book(false);
  if (book == nullptr)
    return;
  try {
    const std::optional<Site> site = book->FindSite(name);
    if (!site)
      return;
    // The site's port and speed, when it has them.
    const QString port = QString::fromStdString(site->fields.port);
    if (!port.isEmpty()) {
      // A port the list lacks is added to it and stays there afterwards. A site without a port
      // leaves the current one selected.
      int at = port_list_->findText(port);
      if (at < 0) {
        port_list_->addItem(port);
        at = port_list_->count() - 1;
      }
      port_list_->setCurrentIndex(at);
    }
    // Only these two speeds have a row in the list; any other stored value leaves the selection as
    // it is.
    if (site->fields.speed == 1200 || site->fields.speed == 4800)
      speed_list_->setCurrentIndex(site->fields.speed == 4800 ? 1 : 0);
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());
  }
}

namespace {

// The event cell of a history line (its third cell).
std::string_view EventCellOf(std::string_view line) {
  // Steps over two separators and returns what stands before the third. With "|" for the
  // separator, "a|b|c|d" moves from to 2, then 4, and gives "c". A line with fewer than two
  // separators gives an empty view, and a third cell that ends the line is taken to its end. The
  // result points into the caller's line and must not outlive it.
  std::size_t from = 0;
  for (int cell = 0; cell < 2; ++cell) {
    const std::size_t end = line.find(kSeparator, from);
    if (end == std::string_view::npos)
      return {};
    from = end + 1;
  }
  const std::size_t end = line.find(kSeparator, from);
  return line.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

}  // namespace

// Finds out what a read added by comparing the span of the site's history before and after the
// synchronisation. Only when the journal was joined are the status text, the news button and the
// open windows changed; otherwise it returns with news_ as it was.
void MainWindow::SynchroniseIntoSite() {
  const std::string name = ChosenSite();
  SiteBook* book = Book(false);
  if (book == nullptr)
    return;
  std::optional<Site> site;
  HistorySpan before;
  try {
    site = book->FindSite(name);
    if (!site) {
      dialogs_.Message(UnknownSiteMessage(name));
      return;
    }
    // Must be read before SynchroniseJournal writes, since the count of new events is the
    // difference from this state.
    before = book->Span(site->id);
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());
    return;
  }
  // The journal as Save all writes it is what the book keeps of the read.
  ByteOutput bytes;
  AppendJournalText(bytes, session_.journal);
  SiteCommands sites(session_, dialogs_, *book);
  if (sites.SynchroniseJournal(name, bytes.Text(), kPanelSource) != Outcome::kDone)
    return;
  try {
    const HistorySpan after = book->Span(site->id);
    SiteReadNews news;
    news.site = name;
    news.id = site->id;
    news.events = after.count;
    // An empty history makes everything new. If the first number dropped from 100 to 88, the 12
    // events from 88 on are new. Otherwise the growth is at the end: a last number going from 408
    // to 420 gives first_new 409 and 12 events. With nothing added the difference is 0, and max
    // keeps the count from going below that.
    if (before.Empty()) {
      news.first_new = after.first;
      news.new_count = after.count;
    } else if (after.first < before.first) {
      news.first_new = after.first;
      news.new_count = before.first - after.first;
    } else {
      news.first_new = before.Last() + 1;
      news.new_count = std::max<std::int64_t>(0, after.Last() - before.Last());
    }
    // Lines takes the number of the last line, not one past it, hence the - 1. With a count of 0
    // the range would end before it starts, so the book is not asked.
    if (news.new_count > 0) {
      for (const HistoryLine& line :
           book->Lines(site->id, news.first_new, news.first_new + news.new_count - 1)) {
        switch (KindOfEvent(EventCellOf(line.line))) {
          case EventKind::kAlarm: ++news.alarms; break;
          case EventKind::kFault: ++news.faults; break;
          default: ++news.others; break;
        }
      }
    }
    // Kept for ShowNewEvents, which the news button calls later and which needs the site and the
    // range of new events.
    news_ = news;
    // "'NAME': 420 событий, новых 12 (тревог и пожаров 1, неисправностей 3, прочих 8)."
    std::string text = "'" + journex::ToCp1251(name) + "': " + Decimal(news.events) +
                       Ru(" событий, новых ") + Decimal(news.new_count);
    if (news.new_count > 0)
      text += Ru(" (тревог и пожаров ") + Decimal(news.alarms) + Ru(", неисправностей ") +
              Decimal(news.faults) + Ru(", прочих ") + Decimal(news.others) + ")";
    ShowStatus(text + ".");
    news_button_->setVisible(news.new_count > 0);
    for (QPointer<HistoryWindow>& window : histories_)
      if (window)
        window->ShowWholeHistory();
    if (sites_window_)
      sites_window_->Refresh();
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());
  }
}

void MainWindow::ShowNewEvents() {
  // OpenHistory may return a window that is already open, or null when the book or the window
  // could not be opened. In the first case ShowFrom still moves it to the new events.
  if (news_.new_count == 0)
    return;
  if (HistoryWindow* window = OpenHistory({news_.site}))
    window->ShowFrom(news_.id, news_.first_new, news_.new_count);
}

void MainWindow::ShowSites() {
  if (sites_window_) {
    sites_window_->raise();
    sites_window_->activateWindow();
    return;
  }
  SiteBook* book = Book(true);
  if (book == nullptr)
    return;
  // The window gets the port names as they are now; ports added to the list later do not reach a
  // site window that is already open.
  QStringList ports;
  for (int i = 0; i < port_list_->count(); ++i)
    ports.push_back(port_list_->itemText(i));
  sites_window_ = new SitesWindow(*book, session_, dialogs_, ports, this);
  connect(sites_window_, &SitesWindow::SitesChanged, this, [this] {
    FillSiteList();
    // A window that has been closed and deleted leaves a null entry in histories_ until
    // OpenHistory clears such entries out, so loops over the list test each one.
    for (QPointer<HistoryWindow>& window : histories_)
      if (window)
        window->SitesChanged();
  });
  connect(sites_window_, &SitesWindow::HistoryRequested, this,
          [this](const std::vector<std::string>& sites) { OpenHistory(sites); });
  sites_window_->show();
}

HistoryWindow* MainWindow::OpenHistory(const std::vector<std::string>& sites) {
  SiteBook* book = Book(true);
  if (book == nullptr)
    return nullptr;
  // One window per site (and one for every site): an open one comes forward.
  for (QPointer<HistoryWindow>& window : histories_) {
    // Windows are recognised by the list of names stored in their "sites" property at creation.
    // The lists are compared in order, so the same sites in another order open a second window.
    if (window && window->property("sites").toStringList() ==
                      [&] {
                        QStringList names;
                        for (const std::string& name : sites)
                          names.push_back(QString::fromStdString(name));
                        return names;
                      }()) {
      window->ShowWholeHistory();
      window->raise();
      window->activateWindow();
      return window;
    }
  }
  SetBusyCursor(true);
  // A snapshot for the new window: today's date by the clock at this moment, and the filter panel
  // and settings as they stand now.
  HistoryWindow::Options options{.today = clock_(),
                                 .clock = clock_,
                                 .panel = session_.panel,
                                 .archive_days = session_.settings.ArchiveDays(),
                                 .report_as_doc = session_.settings.ReportAsDoc()};
  HistoryWindow* window = nullptr;
  try {
    // The constructor can fail with an ErrorReport. The window is put into histories_ only after
    // it exists, so a failure leaves the list unchanged and just needs the cursor restored.
    window = new HistoryWindow(*book, sites, options, answers_, this);
  } catch (const ErrorReport& error) {
    SetBusyCursor(false);
    dialogs_.Error(error.Text());
    return nullptr;
  }
  QStringList names;
  for (const std::string& name : sites)
    names.push_back(QString::fromStdString(name));
  window->setProperty("sites", names);
  histories_.erase(std::remove(histories_.begin(), histories_.end(), nullptr), histories_.end());
  histories_.emplace_back(window);
  window->show();
  SetBusyCursor(false);
  return window;
}

void MainWindow::ShowBookChoice() {
  // The dialog lives on the stack for as long as exec() runs. The connections below have it as
  // their context object, so they end with it, and their lambdas may refer to it and to its
  // widgets.
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("SiteBookDialog"));
  dialog.setWindowTitle(Text("База объектов"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* caption = new QLabel(Text("Используется база объектов:"), &dialog);
  auto* file = new QLabel(QString::fromStdString(ShownBookLocation(book_location_)), &dialog);
  file->setObjectName(QStringLiteral("SiteBookFile"));
  file->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  file->setAccessibleName(Text("База объектов в работе"));
  file->setFocusPolicy(Qt::StrongFocus);
  caption->setBuddy(file);
  layout->addWidget(caption);
  layout->addWidget(file);
  auto* buttons = new QHBoxLayout;
  QPushButton* open = MakeButton("OpenSiteBook", "&Открыть другую...", "", &dialog);
  QPushButton* create = MakeButton("NewSiteBook", "&Создать новую...", "", &dialog);
  QPushButton* close = MakeButton("CloseSiteBook", "&Закрыть", "", &dialog);
  open->setAccessibleName(Text("Открыть другую базу объектов"));
  create->setAccessibleName(Text("Создать новую базу объектов"));
  buttons->addWidget(open);
  buttons->addWidget(create);
  buttons->addStretch(1);
  buttons->addWidget(close);

  // A book on a PostgreSQL server: where it is and who logs in. The
  // password is asked when the server wants one.
  auto* server = new QGroupBox(Text("Сервер PostgreSQL"), &dialog);
  server->setObjectName(QStringLiteral("ServerGroup"));
  auto* form = new QFormLayout(server);
  // Empty when the current book is a file. The server fields then start blank, except for the
  // user, which is filled with the name of the current system user.
  const std::optional<ServerFields> known = ServerFieldsOf(book_location_);
  auto add_field = [&](const char* name, const char* label, const char* accessible,
                       const std::string& value) {
    auto* edit = new QLineEdit(QString::fromStdString(value), server);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(Text(accessible));
    auto* buddy = new QLabel(Text(label), server);
    buddy->setBuddy(edit);
    form->addRow(buddy, edit);
    return edit;
  };
  QLineEdit* host = add_field("ServerHost", "&Узел:", "Узел сервера", known ? known->host : "");
  QLineEdit* port = add_field("ServerPort", "По&рт:", "Порт сервера", known ? known->port : "");
  port->setValidator(new QIntValidator(1, 65535, port));
  // Only a hint in the empty field: a port left blank is passed to ServerUri as an empty string,
  // not as this number.
  port->setPlaceholderText(QStringLiteral("5432"));
  QLineEdit* database =
      add_field("ServerDatabase", "&База данных:", "База данных на сервере",
                known ? known->database : "");
  QLineEdit* user = add_field("ServerUser", "&Пользователь:", "Пользователь сервера",
                              known ? known->user : CurrentUserName());
  QPushButton* connect_button = MakeButton("ConnectServer", "Подкл&ючиться", "", server);
  connect_button->setAccessibleName(Text("Подключиться к серверу"));
  auto* state = new QLabel(server);
  state->setObjectName(QStringLiteral("ServerState"));
  state->setAccessibleName(Text("Состояние подключения"));
  auto* connect_row = new QHBoxLayout;
  connect_row->addWidget(connect_button);
  connect_row->addWidget(state, 1);
  form->addRow(connect_row);
  layout->addWidget(server);
  layout->addLayout(buttons);

  auto choose = [this, &dialog, file](bool make) {
    const auto path = dialogs_.ChooseFile(
        {.purpose = FileDialogRequest::kExportFile,
         .mode = make ? FileDialogRequest::kSave : FileDialogRequest::kOpen,
         .title = make ? Ru("Создать базу объектов") : Ru("Открыть базу объектов"),
         .proposed_name = make ? "sites.db" : "",
         .default_suffix = "db",
         .confirm_overwrite = false});
    if (!path)
      return;
    std::error_code ec;
    // Asking to open a file that is missing ends here. UseBook would pass the path to OpenBookFile
    // just as for a new book, and a mistyped name should not count as a request to create one.
    if (!make && !std::filesystem::exists(*path, ec)) {
      dialogs_.Message(Ru("Файл не найден: ") + PathText(*path));
      return;
    }
    // On failure UseBook has already shown the error, and the dialog stays open for another
    // choice.
    if (UseBook(*path)) {
      file->setText(QString::fromStdString(ShownBookLocation(book_location_)));
      dialog.accept();
    }
  };
  connect(open, &QPushButton::clicked, &dialog, [choose] { choose(false); });
  connect(create, &QPushButton::clicked, &dialog, [choose] { choose(true); });
  connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
  // The dialog stays usable while the window connects; it closes on the
  // book's arrival, and a refusal leaves it open with the fields typed.
  connect(connect_button, &QPushButton::clicked, &dialog, [=, this] {
    const ServerFields fields{.host = host->text().trimmed().toStdString(),
                              .port = port->text().trimmed().toStdString(),
                              .database = database->text().trimmed().toStdString(),
                              .user = user->text().trimmed().toStdString()};
    // Disabled until BookConnectionEnded arrives, so a second click cannot start another attempt
    // meanwhile. ConnectionDone emits that signal when an attempt finally succeeds or fails, but
    // not while it goes on with a password.
    connect_button->setEnabled(false);
    state->setText(Text("Подключение..."));
    ConnectToServer(ServerUri(fields));
  });
  connect(this, &MainWindow::BookConnectionEnded, &dialog, [&dialog, file, state, connect_button,
                                                            this](bool opened) {
    connect_button->setEnabled(true);
    state->clear();
    if (opened) {
      file->setText(QString::fromStdString(ShownBookLocation(book_location_)));
      dialog.accept();
    }
  });
  dialog.exec();
}

// Brings several journal files into one site's history: it settles the site, adds it if it is new,
// runs the files through SiteCommands one after another, and then reads the results back from the
// book for the summary.
void MainWindow::ImportIntoSite() {
  SiteBook* book = Book(true);
  if (book == nullptr)
    return;
  // The chosen site, else one picked (or named anew) here.
  std::string name = ChosenSite();
  if (name.empty()) {
    QStringList names;
    try {
      for (const Site& site : book->Sites())
        names.push_back(QString::fromStdString(site.fields.name));
    } catch (const ErrorReport& error) {
      dialogs_.Error(error.Text());
      return;
    }
    bool ok = false;
    const QString picked =
        QInputDialog::getItem(this, Text("Импорт в объект"),
                              Text("Объект (выберите или введите новое название):"), names, 0,
                              true, &ok);
    if (!ok || picked.trimmed().isEmpty())
      return;
    name = picked.trimmed().toStdString();
  }
  bool known = false;
  try {
    known = book->FindSite(name).has_value();
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());
    return;
  }
  if (!known) {
    SiteFields fields;
    fields.name = name;
    SiteCommands sites(session_, dialogs_, *book);
    if (sites.Add(fields) != Outcome::kDone)
      return;
    FillSiteList();
  }
  std::vector<std::filesystem::path> files =
      dialogs_.ChooseFiles({.purpose = FileDialogRequest::kOpenJournal,
                            .mode = FileDialogRequest::kOpen,
                            .title = Ru("Импорт в объект ") + "'" + journex::ToCp1251(name) + "'",
                            .proposed_name = {},
                            .default_suffix = "mes",
                            .confirm_overwrite = false});
  if (files.empty())
    return;
  files = ImportOrder(std::move(files));
  SetBusyCursor(true);
  // The highest read number before the import marks the boundary: reads with a higher number come
  // from this run. If the site has reads 1 to 7, last_read is 7, and the summary below covers 8
  // and up.
  std::int64_t last_read = 0;
  SiteId id = 0;
  try {
    // Dereferenced without a test because the site was either found above or has just been added.
    const Site site = *book->FindSite(name);
    id = site.id;
    for (const StoredRead& read : book->Reads(id))
      last_read = std::max(last_read, read.id);
  } catch (const ErrorReport& error) {
    SetBusyCursor(false);
    dialogs_.Error(error.Text());
    return;
  }
  // The files are read into a session of the import's own: the journal
  // tab keeps what it shows.
  Session import_session(clock_());
  import_session.settings = session_.settings;
  SiteCommands sites(import_session, dialogs_, *book);
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Set before each file, so three files show 0, 33 and 66; the bar goes back to 0 after the
    // loop.
    progress_->setValue(static_cast<int>(i * 100 / files.size()));
    ShowStatus(Ru("Импорт в объект: файл ") + Decimal(static_cast<long long>(i + 1)) + Ru(" из ") +
               Decimal(static_cast<long long>(files.size())) + ": " + PathText(files[i].filename()));
    // The loop holds the window's thread, so the status and the bar are painted only if events are
    // processed here. User input is left out, so that no click can start another command or close
    // the window in the middle of the import.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The result is not looked at: what happened to the file is taken from the reads the book
    // recorded.
    sites.SynchroniseFile(name, files[i]);
  }
  progress_->setValue(0);
  SetBusyCursor(false);
  // What became of each file, as the book keeps it.
  std::string summary;
  long long joined = 0;
  long long refused = 0;
  try {
    for (const StoredRead& read : book->Reads(id)) {
      if (read.id <= last_read)
        continue;
      summary += "\n" + journex::ToCp1251(read.source) + ": ";
      switch (read.outcome) {
        case ReadOutcome::kFirstHistory:
          ++joined;
          summary += Ru("начало истории");
          break;
        case ReadOutcome::kJoined:
          ++joined;
          summary += Ru("присоединен");
          break;
        case ReadOutcome::kDeclined:
          ++refused;
          summary += Ru("не присоединен (ответ \"Нет\")");
          break;
        case ReadOutcome::kRefused:
          ++refused;
          summary += Ru("не присоединен: ") + read.message;
          break;
      }
    }
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());
    return;
  }
  const long long stored = joined + refused;
  // Files that left no read in the book. With 5 files, 3 joined and 1 refused, stored is 4 and
  // not_read is 1; the text then says 5 files, 3 joined, 2 not joined, and names the 1 unread file
  // separately.
  const long long not_read = static_cast<long long>(files.size()) - stored;
  std::string text = Ru("Импорт в объект ") + "'" + journex::ToCp1251(name) + "'" + Ru(": файлов ") +
                     Decimal(static_cast<long long>(files.size())) + Ru(", присоединено ") +
                     Decimal(joined) + Ru(", не присоединено ") + Decimal(refused + not_read) + ".";
  if (not_read > 0)
    text += Ru(" Не прочитано файлов: ") + Decimal(not_read) +
            Ru(" (не файлы журнала или недоступны).");
  // The status line gets the totals alone; the message box adds a line for each recorded read.
  ShowStatus(text);
  dialogs_.Message(text + summary);
  for (QPointer<HistoryWindow>& window : histories_)
    if (window)
      window->ShowWholeHistory();
  if (sites_window_)
    sites_window_->Refresh();
}

}  // namespace journex::app
