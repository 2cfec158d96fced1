// The window as an assistive tool meets it: controls found by their role
// and name in the accessibility tree, worked by its actions (press,
// toggle) and text setting, and read back by name, value and state. The
// status bar is read as shown and announces each change; a control gives
// the same result whichever way it is worked; the settings dialog confirms
// with Enter what was typed.
#include <QAccessible>
#include <QAccessibleEvent>
#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <algorithm>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <functional>

#include "accessible_faces.hpp"
#include "link/transfer_texts.hpp"
#include "qt_dialogs.hpp"
#include "settings_dialog.hpp"
#include "support/child_process.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

using journex::test::FileText;
using journex::test::SimulatorOnPty;

// The name-change events of the accessibility layer, with the name each
// one announced.
std::vector<std::pair<QObject*, QString>>& Announced() {
  static std::vector<std::pair<QObject*, QString>> announced;
  return announced;
}
void RecordAnnouncement(QAccessibleEvent* event) {
  if (event->type() != QAccessible::NameChanged)
    return;
  QAccessibleInterface* face = event->accessibleInterface();
  Announced().emplace_back(event->object(), face != nullptr ? face->text(QAccessible::Name) : "");
}

class Accessibility : public WindowTest {
 protected:
  Accessibility() {
    // As when an assistive tool is listening: the events reach the tool
    // (here the recorder).
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    if (platform != nullptr && platform->accessibility() != nullptr)
      platform->accessibility()->setActive(true);
    Announced().clear();
    previous_handler_ = QAccessible::installUpdateHandler(&RecordAnnouncement);
  }
  ~Accessibility() override { QAccessible::installUpdateHandler(previous_handler_); }

  QAccessibleInterface* WindowFace() { return QAccessible::queryAccessibleInterface(&window()); }
  QAccessibleInterface* Face(QAccessible::Role role, const char* name,
                             QAccessibleInterface* root = nullptr) {
    QAccessibleInterface* face =
        FindFace(root != nullptr ? root : WindowFace(), role, QString::fromUtf8(name));
    EXPECT_NE(face, nullptr) << name;
    return face;
  }
  // An action as an assistive tool asks for it; a press lands once the
  // button has shown itself pressed.
  static void Act(QAccessibleInterface* face, const QString& action) {
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr) << Utf8(Name(face));
    ASSERT_TRUE(face->actionInterface()->actionNames().contains(action))
        << Utf8(Name(face)) << ": " << Utf8(action);
    face->actionInterface()->doAction(action);
    QTest::qWait(150);  // the animated click of a press
  }
  void Press(const char* name, QAccessibleInterface* root = nullptr) {
    Act(Face(QAccessible::Button, name, root), QAccessibleActionInterface::pressAction());
  }
  void Toggle(const char* name, QAccessibleInterface* root = nullptr) {
    Act(Face(QAccessible::CheckBox, name, root), QAccessibleActionInterface::toggleAction());
  }
  bool Checked(const char* name) {
    QAccessibleInterface* face = Face(QAccessible::CheckBox, name);
    return face != nullptr && face->state().checked;
  }
  bool Enabled(QAccessible::Role role, const char* name) {
    QAccessibleInterface* face = Face(role, name);
    return face != nullptr && !face->state().disabled;
  }
  QAccessibleInterface* StatusFace() {
    return QAccessible::queryAccessibleInterface(window().findChild<QLabel*>("MainStatusText"));
  }
  // The names the status label announced, in order.
  std::vector<std::string> StatusAnnouncements() {
    QObject* label = window().findChild<QLabel*>("MainStatusText");
    std::vector<std::string> names;
    for (const auto& [object, name] : Announced())
      if (object == label)
        names.push_back(Utf8(name));
    return names;
  }
  std::vector<std::vector<std::string>> ReportCells() {
    std::vector<std::vector<std::string>> rows;
    const JournalTable& report = window().session().report;
    for (int r = 1; r < report.RowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 1; c < kColumns; ++c)
        row.emplace_back(report.Cell(c, r));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  SimulatorOnPty sim;

 private:
  QAccessible::UpdateHandler previous_handler_ = nullptr;
};

// Read, save, open and cancel, every button pressed through its action:
// after each, the status label's name is the text it shows, and each text
// was announced as it came.
TEST_F(Accessibility, TheStatusBarIsReadAsShownAndAnnouncesEveryText) {
  sim = journex::test::StartSimulatorOnPty(O340_SIM, dir,
                                           {"--baud", "115200", "--events", "40", "--seed", "2"});
  ASSERT_FALSE(sim.device.empty());
  Start({sim.device});
  Announced().clear();
  EXPECT_EQ(Utf8(StatusFace()->text(QAccessible::Description)), "Строка состояния");
  const auto read_as_shown = [this](const char* step) {
    EXPECT_EQ(Utf8(Name(StatusFace())), Utf8(window().StatusText())) << step;
    EXPECT_EQ(StatusAnnouncements(), Logged("status")) << step;
  };

  Press("Считать журнал");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window().TransferRunning(); }, 30000));
  ASSERT_FALSE(IsJournalEmpty(window().session().journal));
  read_as_shown("read");

  dialogs->files.push_back(dir / "saved.mes");
  Press("Сохранить все");
  ASSERT_TRUE(fs::exists(dir / "saved.mes"));
  read_as_shown("save");

  // Opened twice: the same text is announced again.
  dialogs->files.push_back(dir / "saved.mes");
  dialogs->files.push_back(dir / "saved.mes");
  Press("Открыть файл");
  Press("Открыть файл");
  read_as_shown("open");
  ASSERT_GE(Logged("status").size(), 6u);
  EXPECT_EQ(Logged("status").end()[-1], Logged("status").end()[-2]);

  // A read from a panel that stays silent, cancelled.
  SimulatorOnPty silent = journex::test::StartSimulatorOnPty(
      O340_SIM, settings_dir, {"--baud", "115200", "--silent", "--give-up-s", "60"});
  auto* port = Find<QComboBox>("PortNumber");
  port->addItem(QString::fromStdString(silent.device));
  port->setCurrentIndex(port->count() - 1);
  Press("Считать журнал");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Logged("status").empty(); }, 5000));
  Press("Остановить");
  EXPECT_EQ(Utf8(window().StatusText()), ToUtf8(CancelledStatus()));
  read_as_shown("cancel");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window().TransferRunning(); }, 5000));
}

// A filter chosen by accessibility actions alone: the rules act as for the
// mouse (dependent boxes enabled and checked), and the search gives the
// report the same choices made with the mouse give.
TEST_F(Accessibility, AFilterChosenByActionsGivesTheReportOfTheMouse) {
  sim = journex::test::StartSimulatorOnPty(O340_SIM, dir,
                                           {"--baud", "115200", "--events", "200", "--seed", "9"});
  ASSERT_FALSE(sim.device.empty());
  Start({sim.device});
  Press("Считать журнал");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window().TransferRunning(); }, 30000));
  Tabs()->setCurrentIndex(kFilterTab);
  Settle();

  EXPECT_FALSE(Enabled(QAccessible::Button, "Выполнить"));
  EXPECT_FALSE(Enabled(QAccessible::CheckBox, "тревога"));
  Toggle("события по типу");
  EXPECT_TRUE(Checked("события по типу"));
  EXPECT_TRUE(Enabled(QAccessible::CheckBox, "тревога"));
  EXPECT_TRUE(Checked("взятие"));  // the rule's own choice
  EXPECT_TRUE(Enabled(QAccessible::Button, "Выполнить"));
  Toggle("тревога");
  Toggle("снятие");
  Toggle("взятие");
  Toggle("события по разделам");
  QAccessibleInterface* partitions = Face(QAccessible::Grouping, "по разделам");
  ASSERT_NE(partitions, nullptr);
  EXPECT_TRUE(Face(QAccessible::CheckBox, "1", partitions)->state().checked);
  EXPECT_FALSE(Face(QAccessible::CheckBox, "16", partitions)->state().checked);
  Toggle("все разделы ", partitions);
  EXPECT_TRUE(Face(QAccessible::CheckBox, "16", partitions)->state().checked);
  // The window and the model agree on every box.
  const FilterPanel& panel = window().session().panel;
  EXPECT_TRUE(panel.Checked(EventBox(kAlarm)));
  EXPECT_TRUE(panel.Checked(EventBox(kOffLine)));
  EXPECT_FALSE(panel.Checked(kOnLineBox));
  EXPECT_TRUE(panel.Checked(ZoneBox(16)));
  Press("Выполнить");
  ASSERT_EQ(Tabs()->currentIndex(), kReportTab);
  const auto by_actions = ReportCells();
  const std::string status = Utf8(window().StatusText());
  EXPECT_FALSE(by_actions.empty());

  // Undone and chosen again with the mouse.
  Tabs()->setCurrentIndex(kFilterTab);
  for (const char* name : {"ByEvent", "ByZone", "ByEvent", "Alarm", "OffLine", "OnLine", "ByZone",
                           "ZoneAll"})
    Click(name);
  Click("RunSearch");
  EXPECT_EQ(ReportCells(), by_actions);
  EXPECT_EQ(Utf8(window().StatusText()), status);
}

// Space on a check box and the arrow keys in a list reach the model as a
// click and a choice do.
TEST_F(Accessibility, KeysWorkTheFilterPanelAsTheMouseDoes) {
  Tabs()->setCurrentIndex(kFilterTab);
  Settle();
  auto* by_date = Find<QCheckBox>("ByDate");
  by_date->setFocus();
  QTest::keyClick(by_date, Qt::Key_Space);
  EXPECT_TRUE(window().session().panel.Checked(kByDateBox));
  auto* day = Find<QComboBox>("DateFrom");
  ASSERT_TRUE(day->isEnabled());
  const int before = window().session().panel.Position(kDateFromList);
  QTest::keyClick(day, Qt::Key_Down);
  EXPECT_EQ(window().session().panel.Position(kDateFromList), before + 1);
  EXPECT_EQ(day->currentIndex(), before + 1);
  QTest::keyClick(by_date, Qt::Key_Space);
  EXPECT_FALSE(window().session().panel.Checked(kByDateBox));
  EXPECT_FALSE(day->isEnabled());
  EXPECT_EQ(day->currentIndex(), before + 1);  // the rules keep what a list shows
}

// "Английский" chosen through the accessibility layer shows its message and
// leaves "Русский" checked, as the mouse does.
TEST_F(Accessibility, TheLanguageItemsKeepRussianHoweverTheyAreWorked) {
  auto* languages = window().findChild<QMenu*>("N8");
  ASSERT_NE(languages, nullptr);
  QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(languages);
  auto* russian = window().findChild<QAction*>("RusLang");
  auto* english = window().findChild<QAction*>("EnglLang");
  QAccessibleInterface* english_face = Face(QAccessible::MenuItem, "Английский", menu);
  ASSERT_NE(english_face, nullptr);
  const QStringList actions = english_face->actionInterface()->actionNames();
  int messages = 0;
  for (const QString& action : actions) {
    if (action != QAccessibleActionInterface::pressAction() &&
        action != QAccessibleActionInterface::toggleAction())
      continue;
    Act(english_face, action);
    EXPECT_EQ(Logged("message").size(), static_cast<std::size_t>(++messages)) << Utf8(action);
    EXPECT_TRUE(russian->isChecked()) << Utf8(action);
    EXPECT_FALSE(english->isChecked()) << Utf8(action);
  }
  EXPECT_GE(messages, 1);
  // Toggled in code, as a menu's own toggling would.
  english->toggle();
  EXPECT_TRUE(russian->isChecked());
  EXPECT_FALSE(english->isChecked());
  russian->setChecked(false);
  EXPECT_TRUE(russian->isChecked());
  for (const std::string& message : Logged("message"))
    EXPECT_EQ(message, " Sorry, not in use yet!");
}

class SettingsByAccessibility : public Accessibility {
 protected:
  SettingsDialog& Dialog() { return *window().Settings(); }
  QAccessibleInterface* DialogFace() { return QAccessible::queryAccessibleInterface(&Dialog()); }
  QAccessibleInterface* DaysFace() {
    return Face(QAccessible::EditableText,
                "При синхронизации журнала сохранять события за последние", DialogFace());
  }
  QLineEdit* Days() { return Dialog().findChild<QLineEdit*>("ArchiveLength"); }
  void Open() {
    Dialog().show();
    Settle();
    ASSERT_TRUE(Days()->hasFocus() || !QApplication::focusWidget());
  }
  std::string Stored() { return FileText(settings_dir / "Settings.set"); }
};

// Typed (by keys or by the accessibility layer's text) and confirmed with
// Enter from the edit, the days are stored; the spin follows the text.
TEST_F(SettingsByAccessibility, EnterConfirmsTheDaysTheEditShows) {
  QAccessibleInterface* ok = nullptr;
  Open();
  ok = Face(QAccessible::Button, "OK", DialogFace());
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->state().defaultButton);

  // Set through the accessibility layer, stepped by the spin button.
  DaysFace()->setText(QAccessible::Value, QStringLiteral("45"));
  EXPECT_EQ(Utf8(Days()->text()), "45");
  Press("Больше дней", DialogFace());
  EXPECT_EQ(Utf8(DaysFace()->text(QAccessible::Value)), "46");
  QTest::keyClick(Days(), Qt::Key_Return);
  EXPECT_FALSE(Dialog().isVisible());
  EXPECT_EQ(Stored(), "46\r\n0\r\n");

  // Typed with the keys, Enter without leaving the edit.
  Open();
  Days()->selectAll();
  QTest::keyClicks(Days(), "120");
  QTest::keyClick(Days(), Qt::Key_Enter);
  EXPECT_FALSE(Dialog().isVisible());
  EXPECT_EQ(window().session().settings.ArchiveDays(), 120);
  EXPECT_EQ(Stored(), "120\r\n0\r\n");

  // Beyond the limit and OK pressed through its action: the check of
  // leaving the edit, its message, and the limit stored.
  Open();
  DaysFace()->setText(QAccessible::Value, QStringLiteral("500"));
  Press("OK", DialogFace());
  EXPECT_FALSE(Dialog().isVisible());
  EXPECT_EQ(Logged("message"),
            std::vector<std::string>{"Количество дней не должно превышать 366!"});
  EXPECT_EQ(Stored(), "366\r\n0\r\n");

  // Not a number: the error report, the dialog stays open with the text.
  Open();
  DaysFace()->setText(QAccessible::Value, QStringLiteral("4x"));
  QTest::keyClick(Days(), Qt::Key_Return);
  EXPECT_TRUE(Dialog().isVisible());
  EXPECT_EQ(Logged("error").size(), 1u);
  EXPECT_EQ(Utf8(Days()->text()), "4x");
  EXPECT_EQ(Stored(), "366\r\n0\r\n");

  // Escape cancels: the stored days are shown again.
  QTest::keyClick(Days(), Qt::Key_Escape);
  EXPECT_FALSE(Dialog().isVisible());
  EXPECT_EQ(Utf8(Days()->text()), "366");
  EXPECT_EQ(window().session().settings.ArchiveDays(), 366);
}

// The report type chosen with the arrow keys is what OK stores.
TEST_F(SettingsByAccessibility, TheReportTypeChosenByKeysIsStored) {
  Open();
  auto* type = Dialog().findChild<QComboBox*>("ExtValue");
  type->setFocus();
  QTest::keyClick(type, Qt::Key_Down);
  EXPECT_EQ(window().session().settings.ReportIndex(), 1);
  Press("OK", DialogFace());
  EXPECT_EQ(Stored(), "366\r\n1\r\n");
  EXPECT_FALSE(window().session().settings.ReportAsDoc());
}

// A settings file whose first line is «030»: the edit shows it as written,
// and OK stores thirty days.
TEST_F(SettingsByAccessibility, TheFirstLineOfTheFileIsShownAsWritten) {
  std::ofstream(settings_dir / "Settings.set", std::ios::binary) << "030\r\n0\r\n";
  Start({});
  Open();
  EXPECT_EQ(Utf8(DaysFace()->text(QAccessible::Value)), "030");
  Press("Больше дней", DialogFace());
  EXPECT_EQ(Utf8(Days()->text()), "31");
  QTest::keyClick(Days(), Qt::Key_Escape);
  EXPECT_EQ(Utf8(Days()->text()), "30");  // closing shows the number in use
}

// The book dialog's server fields and the password question: every
// control named for a screen reader and found by its name, every field
// read with its label (the label's buddy), the password never shown.
void ExpectNamedAndLabelled(QWidget* dialog) {
  const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
  for (QWidget* widget : dialog->findChildren<QWidget*>()) {
    if (qobject_cast<QLineEdit*>(widget) == nullptr && qobject_cast<QPushButton*>(widget) == nullptr)
      continue;
    if (qobject_cast<QDialogButtonBox*>(widget->parentWidget()) != nullptr)
      continue;  // OK and Cancel: Qt's own
    EXPECT_FALSE(widget->objectName().isEmpty()) << widget->metaObject()->className();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(Name(face).trimmed().isEmpty()) << Utf8(widget->objectName());
    if (qobject_cast<QLineEdit*>(widget) != nullptr) {
      EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                              [widget](QLabel* label) { return label->buddy() == widget; }))
          << Utf8(widget->objectName()) << " has no label";
    }
  }
}

TEST_F(Accessibility, TheServerFieldsAndThePasswordAreNamedAndLabelled) {
  bool seen = false;
  WhenModalShown([&seen](QWidget* modal) {
    seen = true;
    ExpectNamedAndLabelled(modal);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(modal);
    for (const char* name : {"Узел сервера", "Порт сервера", "База данных на сервере",
                             "Пользователь сервера"})
      EXPECT_NE(FindFace(root, QAccessible::EditableText, QString::fromUtf8(name)), nullptr)
          << name;
    EXPECT_NE(FindFace(root, QAccessible::Button, QString::fromUtf8("Подключиться к серверу")),
              nullptr);
  });
  Find<QAction>("SiteBookItem")->trigger();
  Settle();
  EXPECT_TRUE(seen);

  // The password question as the window asks it (Qt's dialog, no script).
  QtDialogs qt(&window(), {}, nullptr);
  WhenModalShown([&seen](QWidget* modal) {
    EXPECT_EQ(modal->objectName(), "PasswordDialog");
    ExpectNamedAndLabelled(modal);
    auto* field = modal->findChild<QLineEdit*>("ServerPassword");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    field->insert(QString::fromUtf8("сек"));  // (QTest types ASCII only)
    QTest::keyClicks(field, QStringLiteral(" ret'@"));
    QTest::keyClick(field, Qt::Key_Return);
  });
  EXPECT_EQ(qt.AskPassword(Ru("иванов@сервер:5432/база")), "сек ret'@");
}

}  // namespace
}  // namespace journex::app::test
