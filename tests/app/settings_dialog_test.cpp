// The settings dialog: validation of the days, OK writing the file, Cancel
// and the close box restoring, and a file that cannot be written.
#include <QFocusEvent>
#include <QLineEdit>

#include "settings_dialog.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

using journex::test::FileText;

// Drives the settings dialog through its own widgets, found by object name, and compares the three
// places a setting lives: the controls, the session's settings and Settings.set in the settings
// folder. The helpers imitate a user: they type and leave the edit, choose a type, press a button.
// Tests that edit show the dialog first, and an edit reaches the session and the file once Confirm
// is pressed.
class SettingsDialogTest : public WindowTest {
 protected:
  SettingsDialog& Dialog() { return *window().Settings(); }
  QLineEdit* Days() { return Dialog().findChild<QLineEdit*>("ArchiveLength"); }
  QComboBox* Type() { return Dialog().findChild<QComboBox*>("ExtValue"); }
  // Types into the days edit, then moves the focus on as Tab does.
  void TypeDays(const QString& text) {
    Days()->clear();
    QTest::keyClicks(Days(), text);
    // Sent straight to the edit, so its focus-out handling runs whether or not the test window
    // really holds the keyboard focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Days(), &leave);
  }
  void ChooseType(int index) {
    Type()->setCurrentIndex(index);
    // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by the
    // user, so it is emitted by hand.
    emit Type()->activated(index);
  }
  void Press(const char* name) {
    QTest::mouseClick(Dialog().findChild<QPushButton*>(name), Qt::LeftButton);
  }
};

TEST_F(SettingsDialogTest, TheControlsAsTheDialogStarts) {
  EXPECT_EQ(Utf8(Dialog().windowTitle()), "Общие настройки");
  EXPECT_EQ(Utf8(Days()->text()), "366");
  ASSERT_EQ(Type()->count(), 2);
  // The trailing space is part of the text, and the comparison is exact.
  EXPECT_EQ(Utf8(Type()->itemText(1)), "*.txt ");
  EXPECT_EQ(Type()->currentIndex(), 0);
  auto* name = Dialog().findChild<QLineEdit*>("Edit1");
  EXPECT_EQ(Utf8(name->text()), "Archive_Journex-KUZ");
  EXPECT_FALSE(name->isEnabled());
  for (const char* button : {"Confirm", "CancelBut", "HelpBut"})
    EXPECT_NE(Dialog().findChild<QPushButton*>(button), nullptr) << button;
  EXPECT_EQ(Utf8(Dialog().findChild<QPushButton*>("CancelBut")->text()), "Отмена ");
}

TEST_F(SettingsDialogTest, LeavingTheDaysEditBringsThemIntoRange) {
  Dialog().show();
  TypeDays("500");
  EXPECT_EQ(Utf8(Days()->text()), "366");
  TypeDays("0");
  EXPECT_EQ(Utf8(Days()->text()), "1");
  // A valid number has to come just before the "x": the arrow below steps from it, 45 to 46.
  TypeDays("45");
  TypeDays("x");
  EXPECT_EQ(Utf8(Days()->text()), "x");  // the text stays
  // One message each for 500 and 0, in that order; 45 adds none, and "x" is logged as an error
  // instead.
  EXPECT_EQ(Logged("message"),
            (std::vector<std::string>{"Количество дней не должно превышать 366!",
                                      "Количество дней не должно быть меньше 1!"}));
  EXPECT_EQ(Logged("error").size(), 1u);
  // The arrows step from the last valid number, within 1 to 366.
  QTest::keyClick(Days(), Qt::Key_Up);
  EXPECT_EQ(Utf8(Days()->text()), "46");
  TypeDays("366");
  QTest::keyClick(Days(), Qt::Key_Up);
  EXPECT_EQ(Utf8(Days()->text()), "366");
  Dialog().reject();
}

TEST_F(SettingsDialogTest, OkWritesTheFileAndCancelOrTheCloseBoxRestore) {
  Dialog().show();
  TypeDays("30");
  ChooseType(1);
  Press("Confirm");
  EXPECT_FALSE(Dialog().isVisible());
  // The days, then the index of the type, each ended by CR LF; index 1 is "*.txt ", hence
  // ReportAsDoc() is false below.
  EXPECT_EQ(FileText(settings_dir / "Settings.set"), "30\r\n1\r\n");
  EXPECT_EQ(window().session().settings.ArchiveDays(), 30);
  EXPECT_FALSE(window().session().settings.ReportAsDoc());

  // Both passes start from the saved 30 and 1, so the first must restore them for the second. 200
  // is within range, so a return to 30 comes from the restoring and not from the range check.
  for (const bool close_box : {false, true}) {
    Dialog().show();
    TypeDays("200");
    ChooseType(0);
    if (close_box)
      Dialog().close();
    else
      Press("CancelBut");
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Utf8(Days()->text()), "30");
    EXPECT_EQ(Type()->currentIndex(), 1);
    EXPECT_EQ(window().session().settings.ArchiveDays(), 30);
    EXPECT_EQ(FileText(settings_dir / "Settings.set"), "30\r\n1\r\n");
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(SettingsDialogTest, AFileThatCannotBeWrittenKeepsTheNewValues) {
  // A folder under the file's name makes the write fail whatever the user's permissions.
  fs::create_directory(settings_dir / "Settings.set");
  Dialog().show();
  TypeDays("12");
  Press("Confirm");
  // The program's message, then on a line of its own the file and why.
  EXPECT_EQ(Logged("message"),
            std::vector<std::string>{
                "Настройки не сохранене в файле, т.к. запись на компакт диск не доступна. "
                "Скопируйте все фалы, относящиеся к программе Journex на жесткий диск и запустите "
                "с него программу.\nОшибка: не удается записать файл \"" +
                Utf8FromPath(settings_dir / "Settings.set") +
                "\" - под этим именем на диске папка, а не файл."});
  EXPECT_EQ(window().session().settings.ArchiveDays(), 12);
  EXPECT_TRUE(fs::is_directory(settings_dir / "Settings.set"));
}

TEST_F(SettingsDialogTest, SettingsOfTheStartUpFolderAreLoaded) {
  // The temporary stream closes at the end of this statement, so the file is complete before
  // Start() reads it; binary mode keeps the CR LF as given.
  std::ofstream(settings_dir / "Settings.set", std::ios::binary) << "30\r\n1\r\nx\r\n";
  Start({});
  EXPECT_EQ(Utf8(Days()->text()), "30");
  EXPECT_EQ(Type()->currentIndex(), 1);
  EXPECT_EQ(window().session().settings.ArchiveDays(), 30);
  Dialog().show();
  TypeDays("31");
  Press("Confirm");
  // Only the days change: the third line, which the dialog has no control for, survives the save.
  EXPECT_EQ(FileText(settings_dir / "Settings.set"), "31\r\n1\r\nx\r\n");
}

}  // namespace
}  // namespace journex::app::test
