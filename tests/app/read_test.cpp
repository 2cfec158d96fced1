// Reading from the simulated panel through the real window, over a
// pseudo-terminal pair: the order of everything the transfer shows, the
// decoded rows, cancelling, a port that cannot be opened, a transfer that
// stops half way, and closing the window during a transfer.
#include <QAbstractItemView>
#include <QComboBox>
#include <QProgressBar>
#include <chrono>

#include "journal/decoder.hpp"
#include "link/transfer_texts.hpp"
#include "support/child_process.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

using journex::test::SimulatorOnPty;

// Copies at most `bytes` bytes of the file and leaves the rest of the image zero, so a smaller
// `bytes` gives the image of a transfer that broke off. The copy is bounded only by `bytes` and
// the file length, so `bytes` must not exceed the size of the image.
JournalImage LoadImage(const fs::path& file, std::size_t bytes = kImageSize) {
  const std::string data = journex::test::FileText(file);
  JournalImage image{};
  image.fill(0);
  std::copy_n(data.begin(), std::min(bytes, data.size()), image.begin());
  return image;
}

// The expected rows come from the same DecodeJournal the program has, so comparing with them
// checks that the bytes arrived and were shown, not that the decoder itself is right.
JournalTable Decoded(const JournalImage& image) {
  JournalTable table = MakeStartupJournalTable();
  ClearJournalTable(table);
  DecodeJournal(image, table);
  return table;
}

class ReadFromPanel : public WindowTest {
 protected:
  // Starts the simulated panel and a window whose port list ends with it.
  void StartWithPanel(std::vector<std::string> simulator_args) {
    simulator_args.insert(simulator_args.begin(), {"--baud", "115200"});
    sim = journex::test::StartSimulatorOnPty(O340_SIM, dir, simulator_args);
    ASSERT_FALSE(sim.device.empty()) << journex::test::FileText(dir / "sim.txt");
    Start({sim.device});
    // Progress goes into the same log as statuses and messages, which keeps their common order.
    // The signal comes only when the value changes, so setting the bar to the value it already has
    // adds no entry. Tests that call Start directly log no progress.
    QObject::connect(Find<QProgressBar>("pb1"), &QProgressBar::valueChanged,
                     [this](int value) { log.push_back("progress: " + std::to_string(value)); });
  }
  // Runs the event loop while it waits, so the window can go on handling the transfer; false means
  // the time ran out.
  bool WaitForEnd(int ms = 30000) {
    return QTest::qWaitFor([this] { return !window().TransferRunning(); }, ms);
  }
  std::vector<int> Progress() const {
    std::vector<int> values;
    for (const std::string& v : Logged("progress"))
      values.push_back(std::stoi(v));
    return values;
  }
  // The log without the progress values.
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    // Looking from position 0 matches the prefix only at the start, so a message with the same
    // words further on is kept.
    for (const std::string& entry : log)
      if (entry.rfind("progress: ", 0) != 0)
        shown.push_back(entry);
    return shown;
  }
  void ExpectJournalEquals(const JournalTable& expected) {
    const JournalTable& journal = window().session().journal;
    // Equal row counts come first, so that the loops below never ask the journal for a row it
    // lacks.
    ASSERT_EQ(journal.RowCount(), expected.RowCount());
    for (int r = 0; r < expected.RowCount(); ++r)
      for (int c = 0; c < kColumns; ++c)
        ASSERT_EQ(std::string(journal.Cell(c, r)), std::string(expected.Cell(c, r)))
            << "row " << r << " column " << c;
    // The grid's model has one row fewer than the journal table.
    EXPECT_EQ(Find<QAbstractItemView>("StringGrid1")->model()->rowCount(), expected.RowCount() - 1);
  }
  void ExpectIdle() {
    EXPECT_TRUE(Find("ReadButton")->isEnabled());
    EXPECT_FALSE(Find("CancelButton")->isEnabled());
    EXPECT_TRUE(Find("PortNumber")->isEnabled());
    EXPECT_TRUE(Find("Speed")->isEnabled());
    EXPECT_TRUE(Tabs()->tabBar()->isEnabled());
    // Null only when every override cursor set has been restored, so one left on the stack fails
    // here.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Find<QProgressBar>("pb1")->value(), 0);
  }

  // A member, so that the simulator stays for the whole test and not just for StartWithPanel.
  SimulatorOnPty sim;
};

// The transfer texts are in CP1251 and the log in UTF-8; expected texts must pass through here
// before they are compared.
std::string U(const std::string& cp1251) {
  return ToUtf8(cp1251);
}

TEST_F(ReadFromPanel, ACompleteTransferShowsItsStepsInOrderAndTheDecodedRows) {
  StartWithPanel({"--events", "300", "--ring-start", "120", "--seed", "4"});
  Click("ReadButton");
  // Checked before the wait, since the port list is enabled again once the transfer ends.
  EXPECT_TRUE(window().session().state.journal_from_panel);
  EXPECT_FALSE(Find("PortNumber")->isEnabled());
  ASSERT_TRUE(WaitForEnd());

  EXPECT_EQ(Shown(), (std::vector<std::string>{"status: " + U(TransferRunningStatus()),
                                               "status: " + U(CompleteStatus(300)),
                                               "message: " + U(CompleteMessage(300))}));
  // 300 events take 42 packets: the bar rises after each of the first 41,
  // shows 100, then falls back to 0.
  const std::vector<int> progress = Progress();
  // 41 rising values (indexes 0 to 40), then 100 at 41 and 0 at 42 make 43.
  ASSERT_EQ(progress.size(), 43u);
  for (std::size_t i = 1; i < 41; ++i)
    EXPECT_GT(progress[i], progress[i - 1]);
  EXPECT_EQ(progress[41], 100);
  EXPECT_EQ(progress[42], 0);
  // The box comes after the status; the rows after the box.
  ExpectJournalEquals(Decoded(LoadImage(dir / "sent.bin")));
  ExpectIdle();
}

TEST_F(ReadFromPanel, ATransferThatStopsHalfWayDecodesWhatArrived) {
  StartWithPanel({"--events", "300", "--seed", "2", "--silent-after", "10", "--give-up-s", "3",
                  "--linger-ms", "0"});
  Click("ReadButton");
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "status: " + U(TransferRunningStatus()), "status: " + U(NoAnswerStatus()),
                         "message: " + U(NoTransferMessage()), "status: " + U(IncompleteStatus()),
                         "status: " + U(IncompleteStatus()),
                         // the decoder meets the slots no packet filled
                         "message: " + U(NonStandardJournalMessage()),
                         "status: " + U(NonStandardJournalStatus())}));
  // Only ten packets were sent, so the expected image has the first 10 * kPayloadSize bytes and
  // zeros after them, and the decoder meets the same gap in both.
  ExpectJournalEquals(Decoded(LoadImage(dir / "sent.bin", 10 * kPayloadSize)));
  ExpectIdle();
}

TEST_F(ReadFromPanel, APortThatCannotBeOpenedEndsAtOnceWithNoAnswerAndSaysWhy) {
  const std::string device = (dir / "no-such-tty").string();
  Start({device});
  Click("ReadButton");
  ASSERT_TRUE(WaitForEnd(5000));
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "status: " + U(TransferRunningStatus()), "status: " + U(NoAnswerStatus()),
                         "message: " + U(NoTransferMessage()) + "\nНе удалось открыть порт " +
                             device + ": устройство не найдено."}));
  EXPECT_TRUE(IsJournalEmpty(window().session().journal));
  // The flag tells that a read was started, not that any rows came: it is set here although the
  // journal is empty.
  EXPECT_TRUE(window().session().state.journal_from_panel);
  ExpectIdle();
}

TEST_F(ReadFromPanel, CancelWhileWaitingForTheFirstPacketRestoresTheWindowAtOnce) {
  StartWithPanel({"--silent", "--give-up-s", "60"});
  Click("ReadButton");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Logged("status").empty(); }, 5000));
  QTest::qWait(300);  // into the hunt for the first packet
  Click("CancelButton");
  // Restored before the transfer has even noticed.
  EXPECT_EQ(Utf8(window().StatusText()), U(CancelledStatus()));
  ExpectIdle();
  ASSERT_TRUE(WaitForEnd(5000));
  // The end of the cancelled transfer must add nothing: neither the no-answer status nor its
  // message follows the cancelled one.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"status: " + U(TransferRunningStatus()),
                                               "status: " + U(CancelledStatus())}));
  EXPECT_TRUE(IsJournalEmpty(window().session().journal));
  ExpectIdle();

  // A new read takes the port once the cancelled one has let go of it.
  log.clear();
  Click("ReadButton");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Logged("status").empty(); }, 5000));
  // Time for a failed opening to show itself; a port still held would add entries after the
  // running status.
  QTest::qWait(500);
  EXPECT_EQ(Shown(), std::vector<std::string>{"status: " + U(TransferRunningStatus())});
  Click("CancelButton");
  ASSERT_TRUE(WaitForEnd(5000));
}

TEST_F(ReadFromPanel, ClosingTheWindowDuringATransferCancelsItAndWaits) {
  StartWithPanel({"--silent", "--give-up-s", "60"});
  Click("ReadButton");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Logged("status").empty(); }, 5000));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(window().close());
  // No events are processed between close() and this check, so close() itself must have waited for
  // the transfer to end.
  EXPECT_FALSE(window().TransferRunning());
  // Far below the 60 seconds given to the simulator, so the wait ended through the cancelling.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // Unlike the cancel button, closing shows no cancelled status.
  EXPECT_EQ(Shown(), std::vector<std::string>{"status: " + U(TransferRunningStatus())});
}

// The window closed during a read shows no read going on: the cancel
// command gone, the read offered again, the busy cursor gone.
TEST_F(ReadFromPanel, ClosingTheWindowDuringATransferLeavesItIdle) {
  StartWithPanel({"--silent", "--give-up-s", "60"});
  Click("ReadButton");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Logged("status").empty(); }, 5000));
  ASSERT_TRUE(window().close());
  ExpectIdle();
  EXPECT_EQ(window().HighlightedTab(), kJournalTab);
}

TEST_F(ReadFromPanel, AnAddressTypedIntoThePortListIsReadThroughTheNetwork) {
  // Port 0 lets the system pick a free port, so the real address has to be read from the
  // simulator's output.
  journex::test::Process listening({O340_SIM, "--listen", "127.0.0.1:0", "--baud", "115200",
                                    "--events", "120", "--seed", "6", "--save-image",
                                    (dir / "net.bin").string()},
                                   dir / "net.txt");
  std::string address;
  ASSERT_TRUE(journex::test::WaitFor([&] {
    const std::string out = journex::test::FileText(dir / "net.txt");
    address = out.substr(0, out.find('\n'));
    // Done only when the line end is there; until then the address may be cut short, and the next
    // try overwrites it.
    return out.find('\n') != std::string::npos;
  }));
  // The port list starts without the simulator, so the address can only come from the typed text.
  Start({});
  auto* port = Find<QComboBox>("PortNumber");
  ASSERT_TRUE(port->isEditable());
  port->setEditText(QString::fromStdString("socket://" + address));
  Click("ReadButton");
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(Logged("message"), (std::vector<std::string>{U(CompleteMessage(120))}));
  ExpectJournalEquals(Decoded(LoadImage(dir / "net.bin")));
  ExpectIdle();
}

}  // namespace
}  // namespace journex::app::test
