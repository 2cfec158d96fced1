// The transfer's texts and the order of its finishing steps.
#include "link/transfer_steps.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.hpp"
#include "link/port_name.hpp"

namespace journex {
namespace {

// The expected texts are written in UTF-8 and the program's are Windows-1251 bytes, so each is
// compared in both directions.
TEST(TransferTexts, AreTheProgramsOwnWindows1251Texts) {
  const std::pair<std::string, const char*> cases[] = {
      {TransferRunningStatus(), "Выполняется процесс передачи журнала в ПК. Ждите..."},
      {NoAnswerStatus(), "Передача журнала прервана. Нет ответа от О-340."},
      {NoTransferMessage(), "Нет передачи от Ортис-340 КУЗ."},
      {IncompleteStatus(), "Журнал событий получен в неполном виде из-за ошибки связи с ПК."},
      {CompleteStatus(0), "Прием журнала событий успешно завершен. Количество событий 0."},
      {CompleteMessage(300), "Прием журнала событий успешно завершен. Всего 300 событий."},
      {CancelledStatus(), "Передача журнала прервана"},
  };
  for (const auto& [text, utf8] : cases) {
    // This check alone could pass with a letter lost, if both sides had lost it in the same
    // conversion; the way back to UTF-8 below would show it.
    EXPECT_EQ(text, Ru(utf8));
    EXPECT_EQ(ToUtf8(text), utf8);  // nothing fell outside the code page
  }
  const std::string status = NoAnswerStatus();
  // The text ends in "О-340.", six characters of one byte each, so size - 6 is the letter. A Latin
  // O would be 0x4F. The cast is needed because plain char may be signed, and 0xCE would then
  // compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(status[status.size() - 6]), 0xCE);  // a Cyrillic О
}

// The steps as short words, for comparing whole sequences.
std::vector<std::string> Words(const std::vector<TransferAction>& actions) {
  std::vector<std::string> words;
  for (const TransferAction& a : actions) {
    // There is no default: a step without a case adds no word, and the sequence would compare as
    // if it were not there. A new step needs its own case here.
    switch (a.step) {
      case TransferStep::kShowProgress:
        words.push_back("progress " + std::to_string(a.value));
        break;
      case TransferStep::kStatus:
        words.push_back("status " + ToUtf8(a.text));
        break;
      case TransferStep::kMessageBox:
        words.push_back("box " + ToUtf8(a.text));
        break;
      case TransferStep::kWait:
        words.push_back("wait " + std::to_string(a.value));
        break;
      case TransferStep::kReadIdle:
        words.push_back("read idle");
        break;
      case TransferStep::kReadRunning:
        words.push_back("read running");
        break;
      case TransferStep::kEnablePortChoice:
        words.push_back("port choice");
        break;
      case TransferStep::kEnableTabs:
        words.push_back("tabs");
        break;
      case TransferStep::kNormalCursor:
        words.push_back("cursor");
        break;
      case TransferStep::kRepaint:
        words.push_back("repaint");
        break;
      case TransferStep::kClosePort:
        words.push_back("close");
        break;
      case TransferStep::kDecode:
        words.push_back("decode");
        break;
    }
  }
  return words;
}

// Compares whole sequences, because the order matters as much as the steps: for instance, when the
// port is closed and when the controls come back.
TEST(TransferFinishActions, FollowTheOutcome) {
  const std::string no_answer = "status Передача журнала прервана. Нет ответа от О-340.";
  const std::string box = "box Нет передачи от Ортис-340 КУЗ.";
  const std::string incomplete =
      "status Журнал событий получен в неполном виде из-за ошибки связи с ПК.";
  // The full sequence for no answer, which is also the first half of the one for an incomplete
  // journal.
  const std::vector<std::string> abandon = {"read idle",   "progress 0", "close",
                                            "port choice", "tabs",       "cursor",
                                            "repaint",     no_answer,    box};

  // A cancelled transfer gets no finishing steps from this function, not even a status.
  EXPECT_TRUE(TransferFinishActions({.outcome = TransferOutcome::kCancelled}).empty());
  EXPECT_EQ(Words(TransferFinishActions({TransferOutcome::kNoAnswer, 0, 0})), abandon);

  // An incomplete transfer goes through the nine steps of no answer, its message box included, and
  // then nine more that end in decoding what arrived.
  std::vector<std::string> expected = abandon;
  // The list holds plain C strings, so an empty one stands for the long incomplete status. It is
  // shown twice: after the wait and again after the repaint.
  for (const char* w :
       {"wait 200", "", "progress 0", "port choice", "tabs", "cursor", "repaint", "", "decode"})
    expected.push_back(*w ? w : incomplete);
  EXPECT_EQ(Words(TransferFinishActions({TransferOutcome::kIncomplete, 10, 300})), expected);

  // Success has its own order: the tabs come back before the bar reaches 100, and the port is
  // closed after the repaint, not as the third step. Of the two numbers, 300 appears in the texts
  // and 42 does not.
  EXPECT_EQ(Words(TransferFinishActions({TransferOutcome::kComplete, 42, 300})),
            (std::vector<std::string>{
                "read idle", "tabs", "progress 100", "wait 200", "progress 0", "port choice",
                "cursor", "repaint", "close",
                "status Прием журнала событий успешно завершен. Количество событий 300.",
                "box Прием журнала событий успешно завершен. Всего 300 событий.", "decode"}));

  EXPECT_EQ(
      Words(TransferStartActions()),
      (std::vector<std::string>{"progress 0", "read running",
                                "status Выполняется процесс передачи журнала в ПК. Ждите..."}));
}

TEST(PortNotOpened, TheNoAnswerMessageGetsASecondLineWithThePortAndTheCause) {
  // The line for missing permission depends on the system: the hint about the dialout group is
  // left out on Windows.
  const std::pair<PortOpenCause, const char*> cases[] = {
      {PortOpenCause::kNoSuchDevice,
       "Не удалось открыть порт /dev/ttyUSB0: устройство не найдено."},
#ifdef _WIN32
      {PortOpenCause::kNoPermission,
       "Не удалось открыть порт /dev/ttyUSB0: нет прав доступа к устройству."},
#else
      {PortOpenCause::kNoPermission,
       "Не удалось открыть порт /dev/ttyUSB0: нет прав доступа к устройству (пользователь должен "
       "входить в группу dialout)."},
#endif
      {PortOpenCause::kBusy, "Не удалось открыть порт /dev/ttyUSB0: порт занят другой программой."},
      {PortOpenCause::kOther,
       "Не удалось открыть порт /dev/ttyUSB0: устройство не открывается как последовательный "
       "порт."},
  };
  for (const auto& [cause, line] : cases) {
    // PortNotOpened takes the name in Windows-1251; this one is plain ASCII, so its bytes are the
    // same in both encodings.
    const TransferResult result = PortNotOpened("/dev/ttyUSB0", cause);
    EXPECT_EQ(result.outcome, TransferOutcome::kNoAnswer);
    EXPECT_EQ(result.packets, 0u);
    EXPECT_EQ(ToUtf8(PortNotOpenedText(result)), line);
    // Everything but the message box's second line stays as it is.
    std::vector<TransferAction> expected =
        TransferFinishActions({.outcome = TransferOutcome::kNoAnswer});
    // The next line rewrites the last action's text, which makes sense only if that action is the
    // message box.
    ASSERT_EQ(expected.back().step, TransferStep::kMessageBox);
    expected.back().text = NoTransferMessage() + "\n" + Ru(line);
    // Whole actions are compared, so a change to any other step or text on this path fails too.
    EXPECT_EQ(TransferFinishActions(result), expected);
  }
  // A port name outside ASCII stays in the code page of the other texts.
  EXPECT_EQ(ToUtf8(PortNotOpenedText(PortNotOpened(Ru("/dev/порт"), PortOpenCause::kBusy))),
            "Не удалось открыть порт /dev/порт: порт занят другой программой.");
  // No cause, no second line: a silent panel and a broken-off transfer.
  EXPECT_EQ(PortNotOpenedText({.outcome = TransferOutcome::kNoAnswer}), "");
  // Three packets did arrive here and no cause is set, so the message stays a single line.
  EXPECT_EQ(NoAnswerMessage({.outcome = TransferOutcome::kIncomplete, .packets = 3}),
            NoTransferMessage());
}

// Port "com N" on this system.
#ifdef _WIN32
std::string Com(int n) {
  // The device form of the name, which Windows needs for COM10 and above; Com(10) gives \\.\COM10.
  return "\\\\.\\COM" + std::to_string(n);
}
#else
// These devices count from 0, so "com 1" is /dev/ttyS0 and "com 10" is /dev/ttyS9.
std::string Com(int n) {
  return "/dev/ttyS" + std::to_string(n - 1);
}
#endif

TEST(PanelDevicePath, ComNamesAndDevicePaths) {
  // Numbers 1 to 255 are translated, in either case and with or without the space. Anything else
  // comes back unchanged: 0 and 256 just outside the range, a number with a letter after it, a
  // word that merely begins with "com", and names that are already device paths.
  const std::pair<std::string, std::string> cases[] = {
      {"com 1", Com(1)},
      {"com 10", Com(10)},
      {"COM3", Com(3)},
      {"com 12", Com(12)},
      {"com 255", Com(255)},
      {"com 256", "com 256"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"/dev/pts/7", "/dev/pts/7"},
      {"\\\\.\\COM5", "\\\\.\\COM5"},
      {"com 0", "com 0"},
      {"com", "com"},
      {"com 2x", "com 2x"},
      {"comfort", "comfort"},
  };
  for (const auto& [choice, path] : cases)
    EXPECT_EQ(PanelDevicePath(choice), path) << choice;
  // Index 0 is 1200; 1 and the out-of-range -1 both give 4800.
  EXPECT_EQ(SpeedFromIndex(0), 1200);
  EXPECT_EQ(SpeedFromIndex(1), 4800);
  EXPECT_EQ(SpeedFromIndex(-1), 4800);
  // Both arguments are indexes counted from 0, so 9 is port 10 and speed index 1 is 4800.
  const PortSettings com10 = PanelPortSettings(9, 1);
  EXPECT_EQ(com10.device, Com(10));
  EXPECT_EQ(com10.baud, 4800);
  // Index 10 does not go on to port 11. The number is turned into a path all the same, /dev/ttyS-1
  // where ports are named that way, whereas PanelDevicePath leaves the text "com 0" as it is.
  EXPECT_EQ(PanelPortSettings(10, 0).device, Com(0));  // port 0: nothing answers
  // A port index of -1 does not disturb the speed, which is worked out from its own index.
  EXPECT_EQ(PanelPortSettings(-1, 0).baud, 1200);
}

}  // namespace
}  // namespace journex
