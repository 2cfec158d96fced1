#include "main_window.hpp"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSerialPortInfo>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "about_dialog.hpp"
#include "filter_tab.hpp"
#include "help_window.hpp"
#include "journal/decoder.hpp"
#include "base/error.hpp"
#include "link/port_name.hpp"
#include "qt_text.hpp"
#include "settings_dialog.hpp"

namespace journex::app {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The sizes the window was drawn for belong to a font of 5 pixels average
// width and 13 pixels line height; the layout keeps their proportions at
// the machine's own font.
double WidthScale(const QFontMetrics& metrics) {
  return std::max(1.0, metrics.averageCharWidth() / 5.0);
}
double HeightScale(const QFontMetrics& metrics) {
  return std::max(1.0, metrics.height() / 13.0);
}
int Scaled(int pixels, double scale) {
  return static_cast<int>(std::lround(pixels * scale));
}

constexpr std::array<int, kColumns> kColumnWidths = {35, 47, 48, 108, 145, 142, 105};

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

MainWindow::MainWindow(Date today, const MainWindowOptions& options, Dialogs* dialogs)
    : data_(today),
      own_dialogs_(dialogs == nullptr ? std::make_unique<QtDialogs>(this) : nullptr),
      dialogs_(dialogs == nullptr ? *own_dialogs_ : *dialogs),
      commands_(
          data_, dialogs_, *this, options.clock ? options.clock : [] {
            const QDate date = QDate::currentDate();
            return Date{date.day(), date.month(), date.year()};
          }) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(
      Text("Программа \"Журнал событий\" для Ортис-340-КУЗ (для версий ПО прибора 1_8 и выше, "
           "3_2 и выше) "));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  BuildWidgets(options);
  BuildMenus();

  // The start-up state: the report tab hidden, Save selected and the
  // cancel command disabled, then the tab-change rule for the journal tab.
  // The journal table's header and numbered rows and the filter panel's
  // start-up state come from the core.
  page_control_->setTabVisible(kReportTab, false);
  save_as_button_->setEnabled(false);
  cancel_button_->setEnabled(false);
  SetActiveTab(kJournalTab);
  PageControl1Change();

  port_number_->setFocus(Qt::OtherFocusReason);
  adjustSize();
  setFixedSize(sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

MainWindow::~MainWindow() {
  if (transfer_) {
    transfer_->RequestCancel();
    WaitForTransferEnd();
  }
  // The widgets show the tables and the panel held here: they go first.
  delete takeCentralWidget();
}

void MainWindow::BuildWidgets(const MainWindowOptions& options) {
  const QFontMetrics metrics = fontMetrics();
  const double wide = WidthScale(metrics);
  const double tall = HeightScale(metrics);

  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("MainClient"));
  auto* columns = new QHBoxLayout(central);

  // Left: the three tabs.
  page_control_ = new QTabWidget(central);
  page_control_->setObjectName(QStringLiteral("PageControl1"));
  journal_model_ = new JournalModel(data_.journal, this);
  report_model_ = new JournalModel(data_.report, this);

  // A page of the tabs holding one widget over its whole area.
  auto add_page = [this](const char* name, const char* caption, QWidget* content) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    page_control_->addTab(page, Text(caption));
  };
  journal_view_ = new QTableView;
  journal_view_->setObjectName(QStringLiteral("StringGrid1"));
  SetUpTable(journal_view_, journal_model_);
  filter_tab_ = new FilterTab(data_.panel);
  connect(filter_tab_, &FilterTab::RunSearchClicked, this, &MainWindow::RunSearchClick);
  report_view_ = new QTableView;
  report_view_->setObjectName(QStringLiteral("StringGrid2"));
  SetUpTable(report_view_, report_model_);
  add_page("TabSheet1", " Содержимое журнала ", journal_view_);
  add_page("TabSheet2", "  Фильтры   ", filter_tab_);
  add_page("TabSheet3", "   Отчет   ", report_view_);
  int table_width = 2 * journal_view_->frameWidth() +
                    journal_view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (int c = 0; c < kColumns; ++c)
    table_width += journal_view_->columnWidth(c);
  page_control_->setMinimumSize(std::max(Scaled(671, wide), table_width + 8), Scaled(497, tall));
  connect(page_control_, &QTabWidget::currentChanged, this, [this] {
    if (!setting_tab_)
      PageControl1Change();
  });
  columns->addWidget(page_control_, 1);

  // Right: the version, the port and speed, and the commands in groups.
  auto* right = new QVBoxLayout;
  auto* version = new QLabel(Text("версия 2.0"), central);
  version->setObjectName(QStringLiteral("Label1"));
  version->setStyleSheet(QStringLiteral("color: red;"));
  version->setAlignment(Qt::AlignCenter);
  right->addWidget(version);

  auto group = [&](const char* name, const char* caption) {
    auto* box = new QGroupBox(caption == nullptr ? QString() : Text(caption), central);
    box->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(4);
    right->addWidget(box);
    return box;
  };

  QGroupBox* port_group = group("PortGroup", "№ COM-порта:");
  port_number_ = new QComboBox(port_group);
  port_number_->setObjectName(QStringLiteral("PortNumber"));
  port_number_->setAccessibleName(port_group->title());
  for (int n = 1; n <= 10; ++n)
    port_number_->addItem(QStringLiteral("com %1").arg(n));
  if (options.list_machine_ports) {
    std::vector<QString> known;
    for (int n = 1; n <= 10; ++n)
      known.push_back(QString::fromStdString(ComPortPath(n)));
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
      const QString path = info.systemLocation();
      if (std::find(known.begin(), known.end(), path) == known.end() &&
          port_number_->findText(path) < 0)
        port_number_->addItem(path);
    }
  }
  for (const std::string& device : options.extra_ports) {
    const QString path = QString::fromStdString(device);
    if (port_number_->findText(path) < 0)
      port_number_->addItem(path);
  }
  port_group->layout()->addWidget(port_number_);

  QGroupBox* speed_group = group("SpeedGroup", "Скорость данных:");
  speed_ = new QComboBox(speed_group);
  speed_->setObjectName(QStringLiteral("Speed"));
  speed_->setAccessibleName(speed_group->title());
  speed_->addItem(Text("1200 бод"));
  speed_->addItem(Text("4800 бод"));
  speed_group->layout()->addWidget(speed_);

  // "com 1" and "1200 бод" at start-up, or the device given to the program.
  port_number_->setCurrentIndex(0);
  if (!options.extra_ports.empty())
    port_number_->setCurrentIndex(
        port_number_->findText(QString::fromStdString(options.extra_ports.back())));
  speed_->setCurrentIndex(0);

  QGroupBox* transfer_group = group("TransferGroup", nullptr);
  cancel_button_ = MakeButton("CancelButton", "Остановить",
                              "остановка приема журнала событий от прибора О-340", transfer_group);
  read_button_ = MakeButton("ReadButton", "Считать журнал",
                            "прием журнала событий от прибора О-340 ", transfer_group);
  transfer_group->layout()->addWidget(cancel_button_);
  transfer_group->layout()->addWidget(read_button_);

  QGroupBox* files_group = group("FilesGroup", nullptr);
  save_button_ = MakeButton("SaveButton", "Сохранить все ",
                            "запись всего журнала событий в *.mes файл с одновременной записью в "
                            "(*.doc/*.txt) файл ",
                            files_group);
  load_button_ = MakeButton("LoadButton", "Открыть файл",
                            "открытие журнала событий из *.mes файла ", files_group);
  save_sync_button_ = MakeButton("SaveSyncBut", "Сохранить с синхр.",
                                 "добавление событий в хронол. порядке в архивный файл "
                                 "Archive_Journex-KUZ.mes ( *.doc/*.txt)  ",
                                 files_group);
  files_group->layout()->addWidget(save_button_);
  files_group->layout()->addWidget(load_button_);
  files_group->layout()->addWidget(save_sync_button_);

  QGroupBox* selection_group = group("SelectionGroup", nullptr);
  save_as_button_ = MakeButton("SaveAsButton", "Сохранить выбран. ",
                               "запись выборки из журнала событий в *.mes файл с одновременной "
                               "записью в (*.doc/*.txt) файл ",
                               selection_group);
  selection_group->layout()->addWidget(save_as_button_);

  QGroupBox* help_group = group("HelpGroup", nullptr);
  help_button_ = MakeButton("HelpBut", "Help", "Вызов справки", help_group);
  help_group->layout()->addWidget(help_button_);
  right->addStretch(1);
  columns->addLayout(right);

  connect(read_button_, &QPushButton::clicked, this, &MainWindow::ReadButtonClick);
  connect(cancel_button_, &QPushButton::clicked, this, &MainWindow::CancelButtonClick);
  connect(save_button_, &QPushButton::clicked, this, &MainWindow::SaveButtonClick);
  connect(load_button_, &QPushButton::clicked, this, &MainWindow::LoadButtonClick);
  connect(save_sync_button_, &QPushButton::clicked, this, &MainWindow::SaveSyncButClick);
  connect(save_as_button_, &QPushButton::clicked, this, &MainWindow::SaveAsButtonClick);
  connect(help_button_, &QPushButton::clicked, this, &MainWindow::HelpButClick);

  setCentralWidget(central);

  // The status bar: one text over the width, the progress bar at its right.
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("MainStatusBar"));
  bar->setSizeGripEnabled(false);
  status_text_ = new QLabel(bar);
  status_text_->setObjectName(QStringLiteral("MainStatusText"));
  status_text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_text_->setTextFormat(Qt::PlainText);
  status_text_->setAccessibleName(Text("Строка состояния"));
  bar->addWidget(status_text_, 1);
  progress_ = new QProgressBar(bar);
  progress_->setObjectName(QStringLiteral("pb1"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setAccessibleName(Text("Ход приема журнала"));
  progress_->setFixedWidth(Scaled(248, wide));
  bar->addPermanentWidget(progress_);

  // The keyboard goes down the right column, then into the tabs.
  QWidget* order[] = {port_number_, speed_,       cancel_button_,    read_button_,
                      save_button_, load_button_, save_sync_button_, save_as_button_,
                      help_button_, page_control_};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(order[i], order[i + 1]);
}

void MainWindow::SetUpTable(QTableView* view, JournalModel* model) {
  view->setModel(model);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setWordWrap(false);
  view->setTextElideMode(Qt::ElideNone);
  view->setCornerButtonEnabled(false);
  view->verticalHeader()->hide();
  view->setStyleSheet(QStringLiteral("QTableView { background: white; }"));
  // Fixed row heights let the view place any row without measuring the
  // rows before it.
  QHeaderView* rows = view->verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(Scaled(20, HeightScale(view->fontMetrics())));
  QHeaderView* header = view->horizontalHeader();
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  const double wide = WidthScale(view->fontMetrics());
  for (int c = 0; c < kColumns; ++c) {
    const int text =
        header->fontMetrics().horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) +
        12;
    view->setColumnWidth(c,
                         std::max(Scaled(kColumnWidths[static_cast<std::size_t>(c)], wide), text));
  }
  view->setAccessibleName(view == journal_view_ ? Text("Содержимое журнала") : Text("Отчет"));
}

void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));

  QMenu* file = bar->addMenu(Text("&Файл"));
  file->setObjectName(QStringLiteral("N2"));
  open_item_ = MakeAction("Open", "Открыть ...", this);
  save_item_ = MakeAction("Save", "Сохранить все ...", this);
  save_chosen_item_ = MakeAction("SaveChosen", "Сохранить выбранное ...", this);
  save_chosen_item_->setEnabled(false);
  save_sync_item_ = MakeAction("SaveSync", "Сохранить с синхронизацией ...", this);
  QAction* exit = MakeAction("Exit", "Выход", this);
  file->addAction(open_item_);
  file->addAction(save_item_);
  file->addAction(save_chosen_item_);
  file->addAction(save_sync_item_);
  file->addSeparator()->setObjectName(QStringLiteral("N4"));
  file->addAction(exit);
  connect(open_item_, &QAction::triggered, this, &MainWindow::LoadButtonClick);
  connect(save_item_, &QAction::triggered, this, &MainWindow::SaveButtonClick);
  connect(save_chosen_item_, &QAction::triggered, this, &MainWindow::SaveAsButtonClick);
  connect(save_sync_item_, &QAction::triggered, this, &MainWindow::SaveSyncButClick);
  connect(exit, &QAction::triggered, this, &QWidget::close);

  QMenu* service = bar->addMenu(Text("&Сервис"));
  service->setObjectName(QStringLiteral("N1"));
  QAction* settings = MakeAction("ArchiveSet", "Настройки ...", this);
  service->addAction(settings);
  connect(settings, &QAction::triggered, this, &MainWindow::ArchiveSetClick);
  QMenu* language = service->addMenu(Text("Язык"));
  language->setObjectName(QStringLiteral("N8"));
  auto* languages = new QActionGroup(this);
  languages->setExclusive(true);
  rus_lang_ = MakeAction("RusLang", "Русский", languages);
  engl_lang_ = MakeAction("EnglLang", "Английский", languages);
  QAction* tatar = MakeAction("TatarLang", "Татарский", languages);
  for (QAction* item : {rus_lang_, engl_lang_, tatar}) {
    item->setCheckable(true);
    language->addAction(item);
  }
  rus_lang_->setChecked(true);
  tatar->setVisible(false);
  connect(rus_lang_, &QAction::triggered, this, &MainWindow::RusLangClick);
  connect(engl_lang_, &QAction::triggered, this, &MainWindow::EnglLangClick);

  QMenu* help = bar->addMenu(Text("&Помощь"));
  help->setObjectName(QStringLiteral("HelpLine"));
  QAction* call_help = MakeAction("N7", "Вызов Help", this);
  QAction* about = MakeAction("About", "О программе ...", this);
  help->addAction(call_help);
  help->addSeparator()->setObjectName(QStringLiteral("N9"));
  help->addAction(about);
  connect(call_help, &QAction::triggered, this, &MainWindow::HelpButClick);
  connect(about, &QAction::triggered, this, &MainWindow::AboutClick);
}

std::string MainWindow::CreateDialogs(const std::filesystem::path& settings_dir) {
  about_dialog_ = new AboutDialog(this);
  settings_dialog_ = new SettingsDialog(data_.settings, dialogs_, this);
  connect(settings_dialog_, &SettingsDialog::HelpRequested, this,
          [this] { ShowHelp(10, settings_dialog_); });
  return settings_dialog_->LoadSettingsFrom(settings_dir);
}

QString MainWindow::StatusText() const {
  return status_text_->text();
}

bool MainWindow::TransferRunning() const {
  return transfer_ && !transfer_->isFinished();
}

// ---- tabs ----

void MainWindow::SetActiveTab(int index) {
  setting_tab_ = true;
  page_control_->setCurrentIndex(index);
  setting_tab_ = false;
}

void MainWindow::PageControl1Change() {
  const TabCommands rule = TabChangeRule(page_control_->currentIndex());
  if (rule.read_button)
    read_button_->setEnabled(*rule.read_button);
  save_button_->setEnabled(rule.save_button);
  load_button_->setEnabled(rule.load_button);
  save_as_button_->setEnabled(rule.save_as_button);
  save_sync_button_->setEnabled(rule.save_sync_button);
  open_item_->setEnabled(rule.open_item);
  save_item_->setEnabled(rule.save_item);
  save_chosen_item_->setEnabled(rule.save_chosen_item);
  save_sync_item_->setEnabled(rule.save_sync_item);
  highlighted_tab_ = rule.highlighted_tab;
  for (int i = 0; i < page_control_->count(); ++i)
    page_control_->tabBar()->setTabTextColor(
        i, i == highlighted_tab_ ? palette().color(QPalette::Highlight) : QColor());
}

// ---- the read and cancel commands ----

void MainWindow::ReadButtonClick() {
  // A cancelled transfer may still be letting go of the port.
  WaitForTransferEnd();
  data_.state.journal_from_panel = true;
  SetActiveTab(kJournalTab);
  PageControl1Change();
  page_control_->tabBar()->setEnabled(false);
  SetBusyCursor(true);
  port_number_->setEnabled(false);
  speed_->setEnabled(false);
  {
    ModelChange journal_change(*journal_model_);
    ModelChange report_change(*report_model_);
    ClearJournalTable(data_.journal);
    ClearJournalTable(data_.report);
  }
  // Device names are handed to the port as the system spells them (UTF-8).
  const PortSettings settings{.device = PanelDevicePath(port_number_->currentText().toStdString()),
                              .baud = SpeedFromIndex(speed_->currentIndex())};
  TransferWindow& window = *this;
  transfer_ = std::make_unique<TransferThread>(settings, window, this);
  transfer_->start(QThread::TimeCriticalPriority);
}

void MainWindow::CancelButtonClick() {
  progress_->setValue(0);
  port_number_->setEnabled(true);
  speed_->setEnabled(true);
  page_control_->tabBar()->setEnabled(true);
  if (transfer_)
    transfer_->RequestCancel();  // the transfer closes its port as it stops
  SetStatus(CancelledStatus());
  cancel_button_->setEnabled(false);
  read_button_->setEnabled(true);
  SetBusyCursor(false);
  Repaint();
}

void MainWindow::WaitForTransferEnd() {
  if (!transfer_)
    return;
  if (!transfer_->isFinished()) {
    // The thread may be waiting for a step it has handed to this thread:
    // keep carrying those out (a cancelled transfer skips them) until it
    // has ended.
    QEventLoop loop;
    connect(transfer_.get(), &QThread::finished, &loop, &QEventLoop::quit);
    if (!transfer_->isFinished())
      loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  transfer_->wait();
  transfer_.reset();
}

void MainWindow::PerformTransferStep(const TransferAction& action) {
  // A step handed over just before a cancellation is dropped like the rest.
  if (transfer_ && transfer_->CancelRequested())
    return;
  switch (action.step) {
    case TransferStep::kShowProgress:
      progress_->setValue(action.value);
      break;
    case TransferStep::kStatus:
      SetStatus(action.text);
      break;
    case TransferStep::kMessageBox:
      dialogs_.Message(action.text);
      break;
    case TransferStep::kReadIdle:
      read_button_->setEnabled(true);
      cancel_button_->setEnabled(false);
      break;
    case TransferStep::kReadRunning:
      read_button_->setEnabled(false);
      cancel_button_->setEnabled(true);
      break;
    case TransferStep::kEnablePortChoice:
      port_number_->setEnabled(true);
      speed_->setEnabled(true);
      break;
    case TransferStep::kEnableTabs:
      page_control_->tabBar()->setEnabled(true);
      break;
    case TransferStep::kNormalCursor:
      SetBusyCursor(false);
      break;
    case TransferStep::kRepaint:
      Repaint();
      break;
    case TransferStep::kWait:
    case TransferStep::kClosePort:
    case TransferStep::kDecode:
      break;  // done by the transfer thread itself
  }
}

void MainWindow::DecodeReceived(const JournalImage& image) {
  if (transfer_ && transfer_->CancelRequested())
    return;
  DecodeOutcome outcome;
  try {
    ModelChange change(*journal_model_);
    outcome = DecodeJournal(image, data_.journal);
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());
    return;
  }
  if (outcome.events_not_received != 0)
    dialogs_.Message(EventsBeyondImageMessage());
  if (outcome.non_standard) {
    dialogs_.Message(NonStandardJournalMessage());
    SetStatus(NonStandardJournalStatus());
  }
}

// ---- the file commands, the search and synchronisation ----

void MainWindow::SaveButtonClick() {
  commands_.SaveAll();
}

void MainWindow::LoadButtonClick() {
  commands_.Open();
}

void MainWindow::SaveAsButtonClick() {
  commands_.SaveSelected();
}

void MainWindow::SaveSyncButClick() {
  commands_.Synchronise();
}

void MainWindow::RunSearchClick() {
  commands_.Search();
}

// ---- menus, help, About ----

void MainWindow::HelpButClick() {
  ShowHelp(1, this);
}

void MainWindow::ShowHelp(int context, QWidget* caller) {
  if (help_window_ == nullptr)
    help_window_ = new HelpWindow(this);
  help_window_->ShowContext(context, caller);
}

void MainWindow::ArchiveSetClick() {
  ShowSettingsDialog();
}

void MainWindow::AboutClick() {
  if (about_dialog_ != nullptr)
    about_dialog_->exec();
}

void MainWindow::RusLangClick() {
  engl_lang_->setChecked(false);
  rus_lang_->setChecked(true);
}

void MainWindow::EnglLangClick() {
  // The interface stays Russian: the check mark stays where it was.
  rus_lang_->setChecked(true);
  dialogs_.Message(LanguageNotInUseMessage());
}

// ---- closing ----

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!commands_.CloseCheck()) {
    event->ignore();
    return;
  }
  if (transfer_) {
    transfer_->RequestCancel();
    WaitForTransferEnd();
  }
  if (help_window_ != nullptr)
    help_window_->close();
  event->accept();
}

// ---- CommandView ----

void MainWindow::SetStatus(const std::string& text) {
  const QString shown = FromCp1251(text);
  status_text_->setText(shown);
  status_text_->setToolTip(shown);
  emit StatusTextShown(shown);
}

void MainWindow::TablesAboutToChange() {
  journal_model_->BeginChange();
  report_model_->BeginChange();
}

void MainWindow::TablesChanged() {
  journal_model_->EndChange();
  report_model_->EndChange();
}

void MainWindow::ActivateJournalTab() {
  SetActiveTab(kJournalTab);
}

void MainWindow::ShowReportTab() {
  page_control_->setTabVisible(kReportTab, true);
  SetActiveTab(kReportTab);
  save_as_button_->setEnabled(true);
  save_button_->setEnabled(false);
  load_button_->setEnabled(false);
  PageControl1Change();
}

void MainWindow::SetBusyCursor(bool busy) {
  if (busy == busy_cursor_)
    return;
  busy_cursor_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void MainWindow::Repaint() {
  repaint();
}

void MainWindow::PanelChanged() {
  filter_tab_->ShowPanel();
}

void MainWindow::ShowSettingsDialog() {
  if (settings_dialog_ != nullptr)
    settings_dialog_->exec();
}

}  // namespace journex::app
