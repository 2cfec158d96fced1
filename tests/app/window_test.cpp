// The main window as it starts, the tab-change rule, the menus, the About
// dialog and help.
#include <QAction>
#include <QHeaderView>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>

#include "about_dialog.hpp"
#include "help_window.hpp"
#include "settings_dialog.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

// The fixture's constructor has already built and shown a window with no extra ports when a test
// body begins. A test that needs other ports or settings calls Start again, which destroys that
// window, empties the log and makes new dialogs, but keeps the same settings folder.
class StartUp : public WindowTest {};

// One row of the start-up table. The test compares the text without looking for null, so a row has
// to give one.
struct ControlState {
  const char* name;
  bool enabled;
  const char* text = nullptr;  // caption, or a list's selected item
};

// Captions are compared exactly, so the blanks at their ends count. The dates expected in the
// filter lists, 17, 12 and 2026, come from the day handed to the window's constructor and not from
// the fixture's clock, which stands at 5 March 2027.
TEST_F(StartUp, EveryControlStartsAsTheWindowIsBuilt) {
  EXPECT_EQ(Utf8(window().windowTitle()),
            "Программа \"Журнал событий\" для Ортис-340-КУЗ (для версий ПО прибора 1_8 и выше, "
            "3_2 и выше) ");
  const ControlState controls[] = {
      {"ReadButton", true, "Считать журнал"},
      {"CancelButton", false, "Остановить"},
      {"SaveButton", true, "Сохранить все "},
      {"LoadButton", true, "Открыть файл"},
      {"SaveSyncBut", true, "Сохранить с синхр."},
      {"SaveAsButton", false, "Сохранить выбран. "},
      {"HelpBut", true, "Help"},
      {"PortNumber", true, "com 1"},
      {"Speed", true, "1200 бод"},
      {"Label1", true, "версия 2.0"},
      {"BySystem", true, "события \"системные\""},
      {"ByZone", true, "события по разделам"},
      {"ByDate", true, "события за период"},
      {"ByEvent", true, "события по типу"},
      {"RunSearch", false, "Выполнить"},
      {"ZoneAll", false, "все разделы "},
      {"Zone1", false, "1"},
      {"Zone16", false, "16"},
      {"Pult", false, "пульт"},
      {"Rpu", false, "РПУ"},
      {"Rpu4", false, "4"},
      {"Rpd", false, "РПД"},
      {"Gsm", false, "GSM"},
      {"unit570", false, "570"},
      {"from", false, "с"},
      {"to", false, "по "},
      {"Rpd1", false, "01"},
      {"Rpd2", false, "02"},
      {"DateFrom", false, "17"},
      {"MonthFrom", false, "12"},
      {"YearFrom", false, "2026"},
      {"DateTo", false, "17"},
      {"MonthTo", false, "12"},
      {"YearTo", false, "2026"},
      {"OnLine", false, "взятие"},
      {"Damage", false, "вскрытие "},
      {"RecoverDisrepair", false, "восстан. неисправн. (для РПД)"},
      {"Attention", false, "внимание"},
  };
  for (const ControlState& c : controls) {
    // Found by object name as a plain QWidget, so that one table can hold buttons, lists and
    // labels. Find has already recorded a failure for a missing name; the loop then goes on to
    // check the rest.
    QWidget* widget = Find(c.name);
    if (widget == nullptr)
      continue;
    EXPECT_EQ(widget->isEnabled(), c.enabled) << c.name;
    QString text;
    // QAbstractButton covers push buttons, radio buttons and check boxes alike. A widget of none
    // of the three kinds leaves the text empty and so fails against its row.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      text = button->text();
    else if (auto* list = qobject_cast<QComboBox*>(widget))
      text = list->currentText();
    else if (auto* label = qobject_cast<QLabel*>(widget))
      text = label->text();
    EXPECT_EQ(Utf8(text), c.text) << c.name;
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      EXPECT_FALSE(box->isChecked()) << c.name;
    }
  }
  EXPECT_EQ(Find<QLabel>("Label1")->palette().color(QPalette::WindowText), QColor(Qt::red));

  // The tabs: the report tab hidden, the journal tab active and highlighted.
  QTabWidget* tabs = Tabs();
  // A hidden tab still counts and keeps its index, so the report tab is 2 whether or not it is
  // shown. A wrong count ends the test here, before the texts are asked for by index.
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(Utf8(tabs->tabText(0)), " Содержимое журнала ");
  EXPECT_EQ(Utf8(tabs->tabText(1)), "  Фильтры   ");
  EXPECT_EQ(Utf8(tabs->tabText(2)), "   Отчет   ");
  EXPECT_TRUE(tabs->isTabVisible(0));
  EXPECT_TRUE(tabs->isTabVisible(1));
  EXPECT_FALSE(tabs->isTabVisible(2));
  EXPECT_EQ(tabs->currentIndex(), 0);
  // The highlight is asked for apart from the current tab, because the window reports it through a
  // function of its own.
  EXPECT_EQ(window().HighlightedTab(), 0);

  // The journal table: the header and fourteen numbered empty rows.
  auto* grid = Find<QTableView>("StringGrid1");
  QAbstractItemModel* model = grid->model();
  // The header is not among the model's rows, so the fourteen rows have indexes 0 to 13 and the
  // last one carries the number 14. The size is asserted first because the cells below are read by
  // index.
  ASSERT_EQ(model->rowCount(), 14);
  ASSERT_EQ(model->columnCount(), 7);
  const char* headers[] = {"   №",
                           "   Дата",
                           "  Время",
                           "         Cобытие",
                           "       Область события",
                           "  Детализация события",
                           " Источник события"};
  for (int c = 0; c < 7; ++c)
    EXPECT_EQ(Utf8(model->headerData(c, Qt::Horizontal).toString()), headers[c]);
  EXPECT_EQ(Utf8(model->index(0, 0).data().toString()), "   1");
  EXPECT_EQ(Utf8(model->index(13, 0).data().toString()), "   14");
  EXPECT_EQ(Utf8(model->index(0, 1).data().toString()), "");
  // Cells of the journal table can be read but not typed into.
  EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_EQ(Find<QTableView>("StringGrid2")->model()->columnCount(), 7);

  // The state fields, the status bar and the settings of an empty folder.
  EXPECT_FALSE(window().session().state.journal_saved);
  EXPECT_FALSE(window().session().state.journal_from_panel);
  EXPECT_EQ(window().session().settings.ArchiveDays(), 366);
  EXPECT_TRUE(window().session().settings.ReportAsDoc());
  // A settings file that does not exist is no error: the defaults apply and the text stays empty.
  // A file that exists but cannot be understood does give a text, as
  // ABrokenSettingsFileIsReportedAndTheDefaultsAreUsed checks.
  EXPECT_TRUE(settings_error.empty());
  EXPECT_EQ(Utf8(window().StatusText()), "");
  EXPECT_EQ(Find<QProgressBar>("pb1")->value(), 0);
  EXPECT_EQ(Find<QProgressBar>("pb1")->maximum(), 100);
  EXPECT_EQ(window().statusBar()->objectName(), "MainStatusBar");

  // A window of fixed size, with a minimise box and no maximise box.
  EXPECT_EQ(window().minimumSize(), window().maximumSize());
  EXPECT_TRUE(window().windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window().windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Every caption fits its control at the machine's font.
TEST_F(StartUp, NoCaptionIsClipped) {
  for (QAbstractButton* button : window().findChildren<QAbstractButton*>()) {
    // isVisibleTo asks whether the button would show once the window does. Pages of tabs that are
    // not selected are hidden by the tab widget, so only the controls around the tabs and on the
    // current page are measured.
    if (!button->isVisibleTo(&window()) || button->text().isEmpty())
      continue;
    EXPECT_GE(button->width(), button->sizeHint().width()) << Utf8(button->objectName());
  }
  for (QLabel* label : window().findChildren<QLabel*>()) {
    // A label that wraps can flow onto more lines, so its preferred width is no lower limit for
    // it.
    if (!label->isVisibleTo(&window()) || label->wordWrap() ||
        label->objectName() == "MainStatusText")
      continue;
    EXPECT_GE(label->width(), label->sizeHint().width()) << Utf8(label->text());
  }
}

// Follows Qt's focus chain from the port list and notes the names of the widgets that the Tab key
// could reach.
TEST_F(StartUp, TheKeyboardGoesDownTheRightColumnThenIntoTheTabs) {
  std::vector<std::string> order;
  QWidget* widget = Find("PortNumber");
  EXPECT_EQ(window().focusWidget(), widget);  // where the keyboard starts
  // The chain is a ring through the window's widgets and has no end of its own, so the walk stops
  // after eleven names, the length of the expected list.
  while (order.size() < 11 && widget != nullptr) {
    // The port list's edit field hands its focus to the list itself.
    const bool list_edit = widget->parentWidget() != nullptr &&
                           widget->focusProxy() == widget->parentWidget() &&
                           qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr;
    // Only the focus policy counts here, not whether the widget is enabled: CancelButton and
    // SaveAsButton are disabled at the start and still have their places in the order.
    if ((widget->focusPolicy() & Qt::TabFocus) && !list_edit)
      order.push_back(Utf8(widget->objectName()));
    widget = widget->nextInFocusChain();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"PortNumber", "Speed", "CancelButton", "ReadButton",
                                             "SaveButton", "LoadButton", "SaveSyncBut",
                                             "SaveAsButton", "HelpBut", "SiteChoice",
                                             "PageControl1"}));
  // Lists and edits carry the caption of their group for a screen reader.
  EXPECT_EQ(Utf8(Find("PortNumber")->accessibleName()), "№ COM-порта:");
  EXPECT_EQ(Utf8(Find("Speed")->accessibleName()), "Скорость данных:");
  EXPECT_EQ(Utf8(Find("ReadButton")->accessibleDescription()),
            "прием журнала событий от прибора О-340");
}

TEST_F(StartUp, APortGivenToTheProgramIsListedAndSelected) {
  // Builds the window anew, since the ports are handed over in the options at construction.
  Start({"/dev/ttyUSB7"});
  auto* port = Find<QComboBox>("PortNumber");
  // Ten fixed entries, "com 1" to "com 10" at indexes 0 to 9, and the given port after them at
  // index 10. The fixture turns the listing of the machine's own ports off, so the count is the
  // same on every machine.
  ASSERT_EQ(port->count(), 11);
  EXPECT_EQ(Utf8(port->itemText(9)), "com 10");
  EXPECT_EQ(Utf8(port->currentText()), "/dev/ttyUSB7");
  auto* speed = Find<QComboBox>("Speed");
  ASSERT_EQ(speed->count(), 2);
  EXPECT_EQ(Utf8(speed->itemText(1)), "4800 бод");
}

TEST_F(StartUp, ABrokenSettingsFileIsReportedAndTheDefaultsAreUsed) {
  {
    // The inner block closes the stream, so both lines are in the file before Start has the window
    // read the folder. The first line is a word where a number is needed.
    std::ofstream file(settings_dir / "Settings.set", std::ios::binary);
    file << "many\r\n0\r\n";
  }
  Start({});
  EXPECT_FALSE(settings_error.empty());
  EXPECT_EQ(window().session().settings.ArchiveDays(), 366);
}

// The tab-change rule: for each tab, the commands it offers.
struct TabRow {
  int tab;
  // The buttons of the window come first, then the menu items. Reading has a button here but no
  // menu item.
  bool read, save, load, save_as, save_sync;
  bool open_item, save_item, save_chosen_item, save_sync_item;
};

// Tab 0 is current at the start and selecting it then would change nothing, so its row comes last:
// returning from tab 2 is a real change, which has to bring back the commands that the other two
// tabs switched off.
TEST_F(StartUp, TheTabChangeRuleSwitchesTheCommandsWithTheTab) {
  const TabRow rows[] = {
      {1, true, false, false, false, false, false, false, false, false},
      {2, true, false, false, true, false, false, false, true, false},
      {0, true, true, true, false, true, true, true, false, true},
  };
  // The report tab is hidden in a new window, so it is shown before its row is reached.
  Tabs()->setTabVisible(2, true);
  for (const TabRow& row : rows) {
    Tabs()->setCurrentIndex(row.tab);
    // Adds the tab's index to a failure message, as the checks below are the same for each row.
    SCOPED_TRACE(row.tab);
    EXPECT_EQ(Find("ReadButton")->isEnabled(), row.read);
    EXPECT_EQ(Find("SaveButton")->isEnabled(), row.save);
    EXPECT_EQ(Find("LoadButton")->isEnabled(), row.load);
    EXPECT_EQ(Find("SaveAsButton")->isEnabled(), row.save_as);
    EXPECT_EQ(Find("SaveSyncBut")->isEnabled(), row.save_sync);
    EXPECT_EQ(Find<QAction>("Open")->isEnabled(), row.open_item);
    EXPECT_EQ(Find<QAction>("Save")->isEnabled(), row.save_item);
    EXPECT_EQ(Find<QAction>("SaveChosen")->isEnabled(), row.save_chosen_item);
    EXPECT_EQ(Find<QAction>("SaveSync")->isEnabled(), row.save_sync_item);
    EXPECT_EQ(window().HighlightedTab(), row.tab);
  }
}

TEST_F(StartUp, TheMenusHoldEveryItemInOrder) {
  // Lists a menu's captions from top to bottom, with a dash for a separator. Hidden items are
  // listed too, which is why the Tatar language appears among the captions although it is
  // invisible.
  auto captions = [](QMenu* menu) {
    std::vector<std::string> items;
    for (QAction* action : menu->actions())
      items.push_back(action->isSeparator() ? "-" : Utf8(action->text()));
    return items;
  };
  EXPECT_EQ(captions(Find<QMenu>("N2")),
            (std::vector<std::string>{"Открыть ...", "Сохранить все ...", "Сохранить выбранное ...",
                                      "Сохранить с синхронизацией ...", "-", "Экспорт в CSV...",
                                      "Сохранить отчет в PDF...", "Печать...",
                                      "Импорт в объект...", "-", "Выход"}));
  EXPECT_EQ(captions(Find<QMenu>("N1")),
            (std::vector<std::string>{"Настройки ...", "Статистика...", "Объекты...",
                                      "База объектов...", "Язык"}));
  EXPECT_EQ(captions(Find<QMenu>("N8")),
            (std::vector<std::string>{"Русский", "Английский", "Татарский"}));
  EXPECT_EQ(captions(Find<QMenu>("HelpLine")),
            (std::vector<std::string>{"Вызов Help", "-", "О программе ..."}));
  EXPECT_FALSE(Find<QAction>("TatarLang")->isVisible());
  EXPECT_TRUE(Find<QAction>("RusLang")->isChecked());
}

// Triggers the menu items and compares the whole log, so an additional status text or box would
// fail the test as well as a missing one.
TEST_F(StartUp, TheFileItemsForwardToTheirCommands) {
  // Open: the open dialog (cancelled).
  dialogs->files.push_back(std::nullopt);
  Find<QAction>("Open")->trigger();
  // Save all with an empty journal, and synchronisation of an empty journal.
  Find<QAction>("Save")->trigger();
  Find<QAction>("SaveSync")->trigger();
  // Save selected, offered on the report tab, with nothing found yet.
  Tabs()->setTabVisible(2, true);
  Tabs()->setCurrentIndex(2);
  Find<QAction>("SaveChosen")->trigger();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "file: Открыть файл с событиями", "message: Нет событий для записи!",
                     "message: Вкладка 'Содержимое журнала' пустая. Синхронизация событий "
                     "невозможна.",
                     "message: Нет событий для записи!"}));
  // The open dialog is the first file dialog recorded. The save commands stopped at their messages
  // and asked for no file.
  EXPECT_EQ(dialogs->file_dialogs.at(0).default_suffix, "cfg");
}

TEST_F(StartUp, TheLanguageStaysRussian) {
  // Triggering a checkable item can move the tick by itself, so both language items are looked at
  // after the refusal.
  Find<QAction>("EnglLang")->trigger();
  EXPECT_EQ(log, std::vector<std::string>{"message:  Sorry, not in use yet!"});
  EXPECT_TRUE(Find<QAction>("RusLang")->isChecked());
  EXPECT_FALSE(Find<QAction>("EnglLang")->isChecked());
  // Choosing the language already in use keeps its tick and shows no further box, so the log still
  // holds the one message.
  Find<QAction>("RusLang")->trigger();
  EXPECT_TRUE(Find<QAction>("RusLang")->isChecked());
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(StartUp, AboutShowsTheProgramAndTheSupportAddress) {
  std::vector<std::string> texts;
  QString title;
  // Has to be set up before the trigger, which does not return while the modal dialog is open. The
  // timer looks for the dialog every 10 ms and gives up after about five seconds. The references
  // to the local variables hold because the dialog is closed before the trigger returns.
  WhenModalShown([&](QWidget* modal) {
    title = modal->windowTitle();
    for (const char* name : {"Label1", "VersionLabel", "Label3", "Label2", "Label4"}) {
      auto* label = modal->findChild<QLabel*>(QString::fromLatin1(name));
      // A missing label gives a placeholder, so the lists still line up and the comparison shows
      // which one is absent.
      texts.push_back(label == nullptr ? std::string("(none)") : Utf8(label->text()));
    }
  });
  Find<QAction>("About")->trigger();
  EXPECT_EQ(Utf8(title), "О программе");
  EXPECT_EQ(
      texts,
      (std::vector<std::string>{
          "Journex-KUZ", "версия 2.0", "(для ПО прибора 1_8 и выше, 3_2 и выше)",
          "По вопросам работоспособности программы обращаться по e-mail: ", kSupportAddress}));
}

TEST_F(StartUp, HelpOpensAtTheTopicOfItsCaller) {
  Click("HelpBut");
  // The help window is a child of the main window, and closing it must not destroy it: the same
  // pointer is used for the later topics.
  auto* help = window().findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->CurrentAnchor(), HelpTopic(1));
  help->close();
  Find<QAction>("N7")->trigger();
  EXPECT_EQ(help->CurrentAnchor(), HelpTopic(1));
  // The settings dialog's help button asks for its own topic.
  WhenModalShown([&](QWidget* modal) {
    // The button is looked up inside the dialog because the main window has a HelpBut too.
    // WhenModalShown closes the dialog after the click, which lets the trigger below return.
    QTest::mouseClick(modal->findChild<QPushButton*>("HelpBut"), Qt::LeftButton);
  });
  Find<QAction>("ArchiveSet")->trigger();
  EXPECT_EQ(help->CurrentAnchor(), HelpTopic(10));
}

// With nothing read or changed, leaving the program asks no question: the log stays empty.
TEST_F(StartUp, ExitClosesTheWindow) {
  Find<QAction>("Exit")->trigger();
  EXPECT_FALSE(window().isVisible());
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace journex::app::test
