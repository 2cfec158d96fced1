// journex-cli read against o340-sim over pseudo-terminals: a socat pair,
// or the one the simulator creates itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "journal/decoder.hpp"
#include "base/text.hpp"
#include "link/transfer_texts.hpp"
#include "support/child_process.hpp"
#include "support/file_text.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Process;
using test::SimulatorOnPty;
using test::WaitFor;

// A file that does not exist yet, or cannot be checked, reads as empty text instead of raising an
// error. The waits below depend on this, as they may look at a program's output before there is
// any.
std::string Text(const fs::path& file) {
  std::error_code ec;
  return fs::exists(file, ec) ? ReadFileBytes(file) : std::string();
}

// The expected texts are held in cp1251 while the captured output is searched as UTF-8, so the
// text is converted first. Comparing the raw bytes would miss every Cyrillic letter.
bool Contains(const std::string& text, const std::string& cp1251) {
  return text.find(ToUtf8(cp1251)) != std::string::npos;
}

// The journal file Save all writes for what the decoder makes of `image`.
std::string ExpectedJournalFile(const JournalImage& image) {
  JournalTable table = MakeStartupJournalTable();
  // The startup contents have to go before decoding, so that the table holds nothing but what the
  // image gives.
  ClearJournalTable(table);
  DecodeJournal(image, table);
  return test::JournalFileText(table);
}

// Bytes past the limit stay zero, which stands for the part of the journal that never arrived.
// With 10 * kPayloadSize, the first ten payloads are kept and the rest of the image is zero.
JournalImage LoadImage(const fs::path& file, std::size_t bytes = kImageSize) {
  const std::string data = ReadFileBytes(file);
  JournalImage image{};
  // The shorter of limit and file length is copied, so a short file is not read past its end. The
  // image's own size is not checked here: a caller must not pass more than kImageSize.
  std::copy_n(data.begin(), std::min(bytes, data.size()), image.begin());
  return image;
}

// The tests read sim.txt and sent.bin from this folder without naming them in their arguments;
// both come from the shared helper.
SimulatorOnPty StartSimulatorOnPty(const test::TempDir& dir, std::vector<std::string> args) {
  return test::StartSimulatorOnPty(O340_SIM, dir, std::move(args));
}

TEST(ReadOverALine, SocatPairCompleteTransferSavesTheDecodedJournal) {
  test::TempDir dir;
  const std::string panel_end = (dir / "panel").string();
  const std::string pc_end = (dir / "pc").string();
  // Both ends are raw and without echo, because the transfer is binary: a terminal in its usual
  // mode would translate some bytes and send others back. The links give the two ends paths known
  // in advance.
  Process socat({"socat", "pty,raw,echo=0,link=" + panel_end, "pty,raw,echo=0,link=" + pc_end},
                dir / "socat.txt");
  // Both programs open their end by path, so neither may start before socat has made the links.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(panel_end) && fs::exists(pc_end); }))
      << "socat did not make its pseudo-terminals: " << Text(dir / "socat.txt");

  // The simulator saves its image to sent.bin, from which the test works out the expected journal
  // by itself.
  Process sim({O340_SIM, "--device", panel_end, "--baud", "115200", "--events", "500",
               "--ring-start", "123", "--seed", "9", "--noise", "40", "--bad-crc", "3",
               "--save-image", (dir / "sent.bin").string(), "--linger-ms", "300"},
              dir / "sim.txt");
  // The speeds differ on purpose or not at no cost: a pseudo-terminal passes bytes on without any
  // bit timing, so 4800 here can talk to 115200 there.
  Process cli({JOURNEX_CLI, "read", "--port", pc_end, "--speed", "4800", "-o",
               (dir / "out.mes").string(), "--txt"},
              dir / "cli.txt");
  ASSERT_EQ(cli.Wait(), 0) << Text(dir / "cli.txt");
  EXPECT_EQ(sim.Wait(), 0) << Text(dir / "sim.txt");

  const std::string output = Text(dir / "cli.txt");
  EXPECT_TRUE(Contains(output, CompleteStatus(500))) << output;
  EXPECT_TRUE(Contains(output, CompleteMessage(500))) << output;
  EXPECT_EQ(Text(dir / "out.mes"), ExpectedJournalFile(LoadImage(dir / "sent.bin")));
  // The comparison above runs the same decoder on both sides and would not notice an error they
  // share. This count does not depend on it: 500 events make 501 lines.
  EXPECT_EQ(ReadLines(dir / "out.mes").size(), 501u);
  // With --txt the text file is written in place of the .doc that the reads without this option
  // leave beside the journal.
  EXPECT_TRUE(fs::exists(dir / "out.txt"));
  EXPECT_FALSE(fs::exists(dir / "out.doc"));
}

TEST(ReadOverALine, SilenceAfterTenPacketsSavesWhatArrived) {
  test::TempDir dir;
  const SimulatorOnPty sim =
      StartSimulatorOnPty(dir, {"--baud", "115200", "--events", "300", "--seed", "2",
                                "--silent-after", "10", "--give-up-s", "2", "--linger-ms", "0"});
  const std::string& device = sim.device;
  ASSERT_FALSE(device.empty()) << Text(dir / "sim.txt");

  // Once the simulator has given up, its line is gone and the budget runs
  // out at once.
  Process cli({JOURNEX_CLI, "read", "--port", device, "-o", (dir / "out.mes").string()},
              dir / "cli.txt");
  // An incomplete read exits with 1 even though it saves a journal, so the exit code alone does
  // not tell whether there is a file.
  EXPECT_EQ(cli.Wait(), 1);
  const std::string output = Text(dir / "cli.txt");
  for (const std::string& text : {NoAnswerStatus(), NoTransferMessage(), IncompleteStatus()})
    EXPECT_TRUE(Contains(output, text)) << output;
  // The message has to come before the closing status. A missing message could not pass either,
  // since npos is larger than any position.
  EXPECT_LT(output.find(ToUtf8(NoTransferMessage())), output.find(ToUtf8(IncompleteStatus())));
  // The decoder saw the ten payloads and nothing after them.
  EXPECT_EQ(Text(dir / "out.mes"),
            ExpectedJournalFile(LoadImage(dir / "sent.bin", 10 * kPayloadSize)));
  EXPECT_TRUE(fs::exists(dir / "out.doc"));
}

TEST(ReadOverALine, ReadIntoASiteWithItsOwnPortSavesThenSynchronises) {
  test::TempDir dir;
  const SimulatorOnPty sim = StartSimulatorOnPty(
      dir, {"--baud", "115200", "--events", "300", "--seed", "5", "--linger-ms", "0"});
  ASSERT_FALSE(sim.device.empty()) << Text(dir / "sim.txt");
  const std::string db = (dir / "sites.db").string();
  Process add({JOURNEX_CLI, "site", "add", "Склад", "--port", sim.device, "--speed", "4800",
               "--db", db},
              dir / "add.txt");
  // Everything after this needs the stored site, so a failure here ends the test.
  ASSERT_EQ(add.Wait(), 0) << Text(dir / "add.txt");
  // No --port, no --speed: the site's.
  Process cli({JOURNEX_CLI, "read", "--site", "Склад", "--db", db, "-o",
               (dir / "read.mes").string()},
              dir / "cli.txt");
  EXPECT_EQ(cli.Wait(), 0) << Text(dir / "cli.txt");
  const std::string saved = Text(dir / "read.mes");
  EXPECT_EQ(saved, ExpectedJournalFile(LoadImage(dir / "sent.bin")));
  Process history({JOURNEX_CLI, "history", "--site", "Склад", "--db", db, "-o",
                   (dir / "history.mes").string()},
                  dir / "history.txt");
  ASSERT_EQ(history.Wait(), 0) << Text(dir / "history.txt");
  // The decoded journal became the site's history, and the read keeps the
  // saved file's bytes.
  EXPECT_EQ(Text(dir / "history.mes"), saved);
  // This literal is searched for as it stands, without Contains, which would put it through the
  // cp1251 conversion.
  EXPECT_NE(Text(dir / "cli.txt").find("начата с этого журнала"), std::string::npos)
      << Text(dir / "cli.txt");
}

TEST(ReadOverALine, InterruptCancelsWithoutWritingAnything) {
  test::TempDir dir;
  // The simulator stays on the line for up to 60 s, far longer than the test needs, so that the
  // read ends by the signal and not by the line going away.
  const SimulatorOnPty sim = StartSimulatorOnPty(dir, {"--silent", "--give-up-s", "60"});
  const std::string& device = sim.device;
  ASSERT_FALSE(device.empty()) << Text(dir / "sim.txt");

  Process cli({JOURNEX_CLI, "read", "--port", device, "-o", (dir / "out.mes").string()},
              dir / "cli.txt");
  // By default SIGINT just ends a process, so the signal must wait until the tool reports a
  // running transfer; sent earlier, it might leave no cancelled status to find.
  ASSERT_TRUE(WaitFor([&] { return Contains(Text(dir / "cli.txt"), TransferRunningStatus()); }));
  std::this_thread::sleep_for(500ms);  // into the hunt
  cli.Signal(SIGINT);
  EXPECT_EQ(cli.Wait(5s), 1);
  const std::string output = Text(dir / "cli.txt");
  EXPECT_TRUE(Contains(output, CancelledStatus())) << output;
  // Cancelling is not the same as silence: the message for a failed transfer must not appear.
  EXPECT_FALSE(Contains(output, NoTransferMessage())) << output;
  EXPECT_FALSE(fs::exists(dir / "out.mes"));
  EXPECT_FALSE(fs::exists(dir / "out.doc"));
}

// The no-answer texts at once, then one more line naming the port and the cause.
void ExpectPortNotOpened(const std::string& output, const std::string& device,
                         PortOpenCause cause) {
  EXPECT_TRUE(Contains(output, NoAnswerStatus())) << output;
  const std::string box = NoAnswerMessage(PortNotOpened(device, cause));
  EXPECT_TRUE(Contains(output, box + "\n")) << output;
  // One newline inside the box makes two lines, the no-answer text and the cause.
  EXPECT_EQ(std::count(box.begin(), box.end(), '\n'), 1);
}

TEST(ReadOverALine, APortThatCannotBeOpenedNamesThePortAndTheCause) {
  test::TempDir dir;
  const std::string missing = (dir / "no-such-tty").string();
  Process cli({JOURNEX_CLI, "read", "--port", missing, "-o", (dir / "out.mes").string()},
              dir / "cli.txt");
  EXPECT_EQ(cli.Wait(10s), 1);
  ExpectPortNotOpened(Text(dir / "cli.txt"), missing, PortOpenCause::kNoSuchDevice);
  EXPECT_FALSE(fs::exists(dir / "out.mes"));

  // A second read on a line that a first read is using.
  const SimulatorOnPty sim = StartSimulatorOnPty(dir, {"--silent", "--give-up-s", "60"});
  ASSERT_FALSE(sim.device.empty()) << Text(dir / "sim.txt");
  Process first({JOURNEX_CLI, "read", "--port", sim.device, "-o", (dir / "first.mes").string()},
                dir / "first.txt");
  // The first read must hold the line before the second starts, or the second could get it and the
  // wrong one would be refused.
  ASSERT_TRUE(WaitFor([&] { return Contains(Text(dir / "first.txt"), TransferRunningStatus()); }));
  Process second({JOURNEX_CLI, "read", "--port", sim.device, "-o", (dir / "second.mes").string()},
                 dir / "second.txt");
  EXPECT_EQ(second.Wait(10s), 1);
  ExpectPortNotOpened(Text(dir / "second.txt"), sim.device, PortOpenCause::kBusy);
  // The first read is still running and ends only now, by cancelling. Once it has exited, the line
  // is no longer busy, so the permission case below cannot fail for that reason.
  first.Signal(SIGINT);
  EXPECT_EQ(first.Wait(5s), 1);

  // A user who may not use the device. Only root can run a program as
  // someone else here.
  if (::geteuid() != 0 || ::system("command -v setpriv >/dev/null") != 0)
    GTEST_SKIP() << "the permission case needs root and setpriv";
  const fs::path program_dir = dir / "bin";  // somewhere the other user may run the tool from
  fs::create_directory(program_dir);
  fs::copy_file(JOURNEX_CLI, program_dir / "journex-cli");
  // This leaves mode 0755 on both folders: the other user can pass through them and run the copy,
  // but not write there.
  fs::permissions(dir.path(), fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
  fs::permissions(program_dir, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
  // Mode 0600 shuts out everyone but the owner and root, which is what the denied read has to run
  // into.
  fs::permissions(sim.device, fs::perms::owner_read | fs::perms::owner_write);
  // A parent of the temporary folder may still bar the way, so the same user first tries to reach
  // the copy. Without this check, a program that could not start would look like a wrong answer
  // from the tool.
  if (::system(("setpriv --reuid=nobody --regid=nogroup --clear-groups test -x " +
                (program_dir / "journex-cli").string())
                   .c_str()) != 0)
    GTEST_SKIP() << "the temporary folder is out of the other user's reach";
  // The port is refused before there is anything to save, so the output path need not exist.
  Process denied({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                  (program_dir / "journex-cli").string(), "read", "--port", sim.device, "-o",
                  "/nonexistent/out.mes"},
                 dir / "denied.txt");
  EXPECT_EQ(denied.Wait(10s), 1);
  ExpectPortNotOpened(Text(dir / "denied.txt"), sim.device, PortOpenCause::kNoPermission);
}

}  // namespace
}  // namespace journex
