#include "settings/settings.hpp"

#include <gtest/gtest.h>

#include "base/platform.hpp"
#include "base/error.hpp"
#include "base/text.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

// Demands a load without an error, so tests of broken files call LoadSettings themselves. The
// check is not fatal: the model is built from whatever state came back.
SettingsDialogModel Loaded(const test::TempDir& dir) {
  const LoadedSettings loaded = LoadSettings(dir.path());
  EXPECT_TRUE(loaded.error.empty()) << ToUtf8(loaded.error);
  return SettingsDialogModel(loaded.state);
}

TEST(Settings, NoFileGivesDefaultsAndOkCreatesIt) {
  test::TempDir dir;
  SettingsDialogModel dialog = Loaded(dir);
  EXPECT_EQ(dialog.ArchiveDays(), 366);
  EXPECT_TRUE(dialog.ReportAsDoc());
  EXPECT_EQ(dialog.DaysText(), "366");
  EXPECT_EQ(dialog.ReportIndex(), 0);
  EXPECT_FALSE(fs::exists(dir / "Settings.set"));  // nothing is created at start-up
  EXPECT_EQ(dialog.Confirm(), std::nullopt);
  // Compared as bytes to fix the line ends too: CR LF after both lines, the last one included.
  EXPECT_EQ(ReadFileBytes(dir / "Settings.set"), "366\r\n0\r\n");
}

TEST(Settings, RoundTripKeepsLinesBeyondTheSecond) {
  test::TempDir dir;
  WriteLines(dir / "Settings.set", {"30", "1", "x", "more"});
  SettingsDialogModel dialog = Loaded(dir);
  EXPECT_EQ(dialog.ArchiveDays(), 30);
  EXPECT_FALSE(dialog.ReportAsDoc());
  EXPECT_EQ(dialog.ReportIndex(), 1);
  EXPECT_EQ(ReportTypeItems()[dialog.ReportIndex()], "*.txt ");

  dialog.SetDaysText("45");
  dialog.SelectReportType(0);
  EXPECT_EQ(dialog.Confirm(), std::nullopt);
  EXPECT_EQ(dialog.ArchiveDays(), 45);
  EXPECT_TRUE(dialog.ReportAsDoc());
  // A save has to carry over lines it gives no meaning to: only the first two differ from the file
  // written above.
  EXPECT_EQ(ReadLines(dir / "Settings.set"), (Lines{"45", "0", "x", "more"}));

  // A second load shows that the saved lines are read back as the chosen values.
  const SettingsDialogModel again = Loaded(dir);
  EXPECT_EQ(again.ArchiveDays(), 45);
  EXPECT_TRUE(again.ReportAsDoc());
}

TEST(Settings, StoredValuesOutOfRange) {
  // The edit shows line 1 as it stands when it is a number in range, and
  // the limit it was brought to otherwise.
  struct Case {
    Lines file;
    // Days brought into 1 to 366: -5 gives 1 and 500 gives 366.
    int days;
    // Only "0" means doc; "1", "2" and "-1" all give txt.
    bool doc;
    std::string shown;
  };
  const Case cases[] = {
      {{"0", "0"}, 1, true, "1"},          {{"-5", "0"}, 1, true, "1"},
      {{"500", "0"}, 366, true, "366"},    {{"366", "2"}, 366, false, "366"},
      {{"1", "-1"}, 1, false, "1"},        {{"+7", "0"}, 7, true, "+7"},
      {{"030", "0"}, 30, true, "030"},     {{"0366", "1", "x"}, 366, false, "0366"},
      {{"-0500", "0"}, 1, true, "1"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    WriteLines(dir / "Settings.set", c.file);
    SettingsDialogModel dialog = Loaded(dir);
    EXPECT_EQ(dialog.ArchiveDays(), c.days) << c.file[0];
    EXPECT_EQ(dialog.DaysText(), c.shown) << c.file[0];
    EXPECT_EQ(dialog.ReportAsDoc(), c.doc) << c.file[1];
    EXPECT_EQ(dialog.ReportIndex(), c.doc ? 0 : 1) << c.file[1];
    EXPECT_EQ(ReadLines(dir / "Settings.set"), c.file);  // untouched until OK
    // Closing the dialog shows the number in use in decimal.
    dialog.Close();
    EXPECT_EQ(dialog.DaysText(), Decimal(c.days)) << c.file[0];
    // The spin stands at the days: OK stores them as they are shown.
    EXPECT_EQ(dialog.Confirm(), std::nullopt);
    EXPECT_EQ(ReadLines(dir / "Settings.set")[0], Decimal(c.days)) << c.file[0];
  }
}

TEST(Settings, BrokenFileDoesNotStopStartUp) {
  // No lines, a missing second line, a bad number in either place, an empty first line and a
  // number split by a space. A half-read pair must not be used: {"30", "z"} gives 366 days, not
  // 30.
  const Lines cases[] = {{}, {"30"}, {"abc", "0"}, {"30", "z"}, {"", "0", "kept"}, {"3 0", "1"}};
  for (const Lines& file : cases) {
    test::TempDir dir;
    WriteLines(dir / "Settings.set", file);
    const std::string before = ReadFileBytes(dir / "Settings.set");
    const LoadedSettings loaded = LoadSettings(dir.path());
    EXPECT_FALSE(loaded.error.empty()) << file.size();
    EXPECT_EQ(loaded.state.archive_days, 366);
    EXPECT_TRUE(loaded.state.report_as_doc);
    EXPECT_EQ(ReadFileBytes(dir / "Settings.set"), before);

    // OK replaces the first two lines and keeps the rest.
    SettingsDialogModel dialog(loaded.state);
    dialog.Confirm();
    const Lines written = ReadLines(dir / "Settings.set");
    // Fatal, because the checks below index the first two lines.
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[0], "366");
    EXPECT_EQ(written[1], "0");
    // Files of no line or one line grow to two, while {"", "0", "kept"} stays at three.
    EXPECT_EQ(written.size(), std::max<std::size_t>(file.size(), 2));
  }
}

TEST(Settings, DaysValidationWhenLeavingTheEdit) {
  struct Case {
    const char* text;
    std::optional<std::string> message;
    const char* text_after;
    int spin_after;
  };
  const Case cases[] = {
      {"500", TooManyDaysMessage(), "366", 366},
      {"367", TooManyDaysMessage(), "366", 366},
      {"0", TooFewDaysMessage(), "1", 1},
      {"-3", TooFewDaysMessage(), "1", 1},
      {"366", std::nullopt, "366", 366},
      {"1", std::nullopt, "1", 1},
      {"30", std::nullopt, "30", 30},
  };
  // The directory is shared by the cases, so after the first one Loaded starts from what the
  // previous Confirm stored; the case's own text then replaces it.
  test::TempDir dir;
  for (const Case& c : cases) {
    SettingsDialogModel dialog = Loaded(dir);
    dialog.SetDaysText(c.text);
    // Leaving the edit comes before OK: it returns the message and puts the limit into the text,
    // so 500 already reads 366 when Confirm runs, and Confirm has nothing to report.
    EXPECT_EQ(dialog.ArchiveLengthExit(), c.message) << c.text;
    EXPECT_EQ(dialog.DaysText(), c.text_after) << c.text;
    // OK stores where the spin stands.
    EXPECT_EQ(dialog.Confirm(), std::nullopt);
    EXPECT_EQ(dialog.ArchiveDays(), c.spin_after) << c.text;
  }
  EXPECT_EQ(TooManyDaysMessage(), Ru("Количество дней не должно превышать 366!"));
  EXPECT_EQ(TooFewDaysMessage(), Ru("Количество дней не должно быть меньше 1!"));
}

TEST(Settings, NonNumericDaysTextAndOk) {
  test::TempDir dir;
  WriteLines(dir / "Settings.set", {"30", "0"});
  SettingsDialogModel dialog = Loaded(dir);
  // Makes the last valid number differ from the 30 in the file; falling back to the file instead
  // of to 40 would fail the checks below.
  dialog.SetDaysText("40");
  dialog.SetDaysText("4x");
  // Text that is no number throws, whereas a number out of range comes back as a message.
  EXPECT_THROW(dialog.ArchiveLengthExit(), ErrorReport);
  EXPECT_EQ(dialog.DaysText(), "4x");  // the text stays
  // OK stores the last valid number, and the edit shows it again.
  EXPECT_EQ(dialog.Confirm(), std::nullopt);
  EXPECT_EQ(dialog.ArchiveDays(), 40);
  EXPECT_EQ(dialog.DaysText(), "40");
  EXPECT_EQ(ReadLines(dir / "Settings.set")[0], "40");
}

TEST(Settings, CancelAndCloseRestoreTheStoredValues) {
  test::TempDir dir;
  WriteLines(dir / "Settings.set", {"30", "1"});
  SettingsDialogModel dialog = Loaded(dir);
  dialog.SetDaysText("100");
  dialog.SelectReportType(0);
  dialog.Cancel();
  EXPECT_EQ(dialog.ArchiveDays(), 30);
  EXPECT_EQ(dialog.DaysText(), "30");
  EXPECT_EQ(dialog.ReportIndex(), 1);
  dialog.Spin(+1);  // one step from where the spin stands again
  EXPECT_EQ(dialog.DaysText(), "31");
  dialog.Close();
  EXPECT_EQ(dialog.DaysText(), "30");
  EXPECT_EQ(ReadLines(dir / "Settings.set"), (Lines{"30", "1"}));

  // Spin steps stay within 1 to 366.
  for (int i = 0; i < 400; ++i)
    dialog.Spin(+1);
  // From 30, 336 steps reach 366 and the other 64 must change nothing. The loop down needs 365 of
  // its 400 steps to reach 1.
  EXPECT_EQ(dialog.DaysText(), "366");
  for (int i = 0; i < 400; ++i)
    dialog.Spin(-1);
  EXPECT_EQ(dialog.DaysText(), "1");
}

TEST(Settings, WriteFailureKeepsTheNewValues) {
  test::TempDir dir;
  fs::create_directory(dir / "Settings.set");  // cannot be replaced by a file
  SettingsState state;
  // The state is built by hand, so that no load has to deal with the folder standing in the file's
  // place.
  state.settings_dir = dir.path();
  SettingsDialogModel dialog(state);
  dialog.SetDaysText("12");
  // The program's message, then which file and why on a line of its own.
  EXPECT_EQ(dialog.Confirm(), SettingsNotSavedMessage() + "\n" +
                                  Ru("Ошибка: не удается записать файл \"") +
                                  PathText(dir / "Settings.set") +
                                  Ru("\" - под этим именем на диске папка, а не файл."));
  EXPECT_EQ(dialog.ArchiveDays(), 12);
  EXPECT_EQ(dialog.DaysText(), "12");
  EXPECT_EQ(SettingsNotSavedMessage(),
            Ru("Настройки не сохранене в файле, т.к. запись на компакт диск не доступна. "
               "Скопируйте все фалы, относящиеся к программе Journex на жесткий диск и запустите "
               "с него программу."));
}

TEST(Settings, WritesIntoTheStartUpDirectory) {
  test::TempDir dir;
  fs::create_directory(dir / "a");
  fs::create_directory(dir / "b");
  // The working directory belongs to the whole process, so it is remembered here and put back
  // before the temporary directory goes and other tests run.
  const fs::path before = fs::current_path();
  fs::current_path(dir / "a");
  // The relative path has to become absolute during the load. Kept as ".", it would mean folder b
  // by the time Confirm writes.
  LoadedSettings loaded = LoadSettings(".");
  fs::current_path(dir / "b");  // a later change of the working directory
  SettingsDialogModel dialog(loaded.state);
  dialog.Confirm();
  fs::current_path(before);
  EXPECT_TRUE(loaded.state.settings_dir.is_absolute());
  EXPECT_TRUE(fs::exists(dir / "a" / "Settings.set"));
  EXPECT_FALSE(fs::exists(dir / "b" / "Settings.set"));
}

}  // namespace
}  // namespace journex
