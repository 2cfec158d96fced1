// A read through the window from a panel on a port of the machine, as the
// Windows check sets one up: the simulated panel of the Linux side on a
// pseudo-terminal that wine offers as a COM port. The check names the port
// in JOURNEX_TEST_PANEL_PORT, the image the panel sends in
// JOURNEX_TEST_PANEL_IMAGE and where to save the journal in
// JOURNEX_TEST_SAVE_AS; it compares that file with the Linux program's.
// The read goes into a site with a Cyrillic name, whose history is then
// opened again. Without them the test is skipped.
#include <QComboBox>
#include <cstdlib>

#include "base/platform.hpp"
#include "history_model.hpp"
#include "history_window.hpp"
#include "journal/decoder.hpp"
#include "qt_text.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

class SystemPortRead : public WindowTest {
 protected:
  SystemPortRead() : WindowTest(Ports()) {}
  static std::vector<std::string> Ports() {
    const std::string port = Environment("JOURNEX_TEST_PANEL_PORT");
    return port.empty() ? std::vector<std::string>{} : std::vector<std::string>{port};
  }
};

TEST_F(SystemPortRead, TheWindowReadsAndSavesWhatThePanelSent) {
  const std::string image_file = Environment("JOURNEX_TEST_PANEL_IMAGE");
  const std::string save_as = Environment("JOURNEX_TEST_SAVE_AS");
  if (Ports().empty() || image_file.empty() || save_as.empty())
    GTEST_SKIP() << "no panel on a port of the machine";

  const std::string site = "Объект №7 «Склад»";
  window().Book(true)->AddSite({.name = site, .address = "", .contact = "", .note = "",
                                .port = Ports().front(), .speed = 4800});
  window().FillSiteList();
  window().ChooseSite(site);
  EXPECT_EQ(Find<QComboBox>("Speed")->currentIndex(), 1);
  Click("ReadButton");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window().TransferRunning(); }, 120000));

  const std::string sent = journex::test::FileText(PathFromUtf8(image_file));
  ASSERT_EQ(sent.size(), kImageSize);
  JournalImage image{};
  std::copy_n(sent.begin(), kImageSize, image.begin());
  JournalTable expected = MakeStartupJournalTable();
  ClearJournalTable(expected);
  DecodeJournal(image, expected);
  const JournalTable& journal = window().session().journal;
  ASSERT_EQ(journal.RowCount(), expected.RowCount()) << ::testing::PrintToString(log);
  for (int r = 0; r < expected.RowCount(); ++r)
    for (int c = 0; c < kColumns; ++c)
      ASSERT_EQ(std::string(journal.Cell(c, r)), std::string(expected.Cell(c, r)))
          << "row " << r << " column " << c;

  // The journal is the site's history, and its window shows it again.
  HistoryWindow* history = window().OpenHistory({site});
  ASSERT_NE(history, nullptr);
  ASSERT_EQ(history->Model()->Rows(), journal.RowCount() - 1) << ::testing::PrintToString(log);
  for (const int r : {1, journal.RowCount() - 1})
    EXPECT_EQ(ToCp1251(history->Model()->index(r - 1, kEventColumn).data().toString()),
              std::string(journal.Cell(kEventColumn, r)));

  dialogs->files.push_back(PathFromUtf8(save_as));
  Click("SaveButton");
  EXPECT_TRUE(fs::is_regular_file(PathFromUtf8(save_as))) << ::testing::PrintToString(log);
}

}  // namespace
}  // namespace journex::app::test
