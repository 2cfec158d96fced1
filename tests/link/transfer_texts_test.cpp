// The transfer's texts, and the port names of the port list.
#include "link/transfer_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.hpp"
#include "link/port_name.hpp"

namespace journex {
namespace {

// Each text is checked in both directions. The first comparison proves the bytes equal the UTF-8
// literal turned into the code page, and the second turns them back, so a character lost on the
// way in shows up as a difference.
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
    EXPECT_EQ(text, Ru(utf8));
    EXPECT_EQ(ToUtf8(text), utf8);  // nothing fell outside the code page
  }
  // The status ends in the six characters "О-340.", one byte each in the code page, so size() - 6
  // is the letter itself. Cyrillic О is 0xCE in Windows-1251, while the Latin O that looks the
  // same is 0x4F.
  const std::string status = NoAnswerStatus();
  EXPECT_EQ(static_cast<unsigned char>(status[status.size() - 6]), 0xCE);  // a Cyrillic О
}

TEST(PortNotOpened, TheNoAnswerMessageGetsASecondLineWithThePortAndTheCause) {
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
  // A port that could not be opened yields the same outcome and zero packets as a panel that never
  // answered. Only the cause carried in the result tells them apart, and NoAnswerMessage turns it
  // into a second line after the fixed text.
  for (const auto& [cause, line] : cases) {
    const TransferResult result = PortNotOpened("/dev/ttyUSB0", cause);
    EXPECT_EQ(result.outcome, TransferOutcome::kNoAnswer);
    EXPECT_EQ(result.packets, 0u);
    EXPECT_EQ(ToUtf8(PortNotOpenedText(result)), line);
    EXPECT_EQ(NoAnswerMessage(result), NoTransferMessage() + "\n" + Ru(line));
  }
  // A port name outside ASCII stays in the code page of the other texts.
  EXPECT_EQ(ToUtf8(PortNotOpenedText(PortNotOpened(Ru("/dev/порт"), PortOpenCause::kBusy))),
            "Не удалось открыть порт /dev/порт: порт занят другой программой.");
  // No cause, no second line: a silent panel and a broken-off transfer.
  EXPECT_EQ(PortNotOpenedText({.outcome = TransferOutcome::kNoAnswer}), "");
  EXPECT_EQ(NoAnswerMessage({.outcome = TransferOutcome::kIncomplete, .packets = 3}),
            NoTransferMessage());
}

// Port "com N" on this system.
#ifdef _WIN32
std::string Com(int n) {
  // At run time the literal reads \\.\COM followed by the number. Windows needs this device prefix
  // to open ports above COM9, and it works for the lower ones too.
  return "\\\\.\\COM" + std::to_string(n);
}
#else
std::string Com(int n) {
  // Linux numbers its serial devices from zero, so "com 1" is /dev/ttyS0 and "com 255" is
  // /dev/ttyS254.
  return "/dev/ttyS" + std::to_string(n - 1);
}
#endif

TEST(PanelDevicePath, ComNamesAndDevicePaths) {
  // A name is translated only when "com", in either case shown and with or without the space, is
  // followed by a whole number from 1 to 255. Anything else comes back unchanged: 0 and 256 are
  // out of range, "2x" has a trailing letter, and device paths are already usable.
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
  // Index 0 gives the slower speed. Index 1 and the out-of-range -1 both give 4800.
  EXPECT_EQ(SpeedFromIndex(0), 1200);
  EXPECT_EQ(SpeedFromIndex(1), 4800);
  EXPECT_EQ(SpeedFromIndex(-1), 4800);
}

}  // namespace
}  // namespace journex

namespace journex {
namespace {

TEST(PortList, ComNamesThenTheMachinesPortsThenTheGivenDevicesNoneTwice) {
  std::vector<std::string> com;
  // These ten names fill positions 0 to 9, so the first name added after them has index 10. The
  // expected selections below rely on this.
  for (int n = 1; n <= 10; ++n)
    com.push_back("com " + std::to_string(n));
  // Copies the ten names on each call, so one case's additions do not leak into the next.
  auto with = [&com](std::vector<std::string> more) {
    std::vector<std::string> names = com;
    names.insert(names.end(), more.begin(), more.end());
    return names;
  };
  struct Case {
    const char* name;
    std::vector<std::string> machine, given, names;
    int selected;
  };
  // The selection is a zero-based index into the names, and 0 when no device is given. With
  // /dev/ttyUSB0 from the machine at 10 and /dev/pts/3 given, the latter lands at 11 and is
  // selected. When "com 2" is given last, it is already listed, so nothing is added for it and its
  // existing index 1 is selected, while /dev/pts/3 is still appended.
  const Case cases[] = {
      {"nothing else", {}, {}, with({}), 0},
      {"a COM port's own device is not listed again",
       {ComPortPath(1), "/dev/ttyUSB0"}, {}, with({"/dev/ttyUSB0"}), 0},
      {"a given device is selected", {"/dev/ttyUSB0"}, {"/dev/pts/3"},
       with({"/dev/ttyUSB0", "/dev/pts/3"}), 11},
      {"a given device the machine lists too", {"/dev/ttyUSB0"}, {"/dev/ttyUSB0"},
       with({"/dev/ttyUSB0"}), 10},
      {"the last given device is selected", {}, {"/dev/pts/3", "com 2"}, with({"/dev/pts/3"}),
       1},
      {"ports the system names COMn, as Windows lists them",
       {PortChoiceOfSystemName("COM3"), PortChoiceOfSystemName("COM12")}, {},
       with({"com 12"}), 0},
  };
  for (const Case& c : cases) {
    const PortList list = MakePortList(c.machine, c.given);
    EXPECT_EQ(list.names, c.names) << c.name;
    EXPECT_EQ(list.selected, c.selected) << c.name;
  }
}

TEST(PortList, OnlyTheSystemsComNamesBecomeListNames) {
  // The match is stricter than for a typed choice: capital COM, then 1 to 255 without a leading
  // zero or trailing letter. Other names, such as COM01 or CNCA0, are listed exactly as the system
  // gives them.
  const std::pair<const char*, const char*> cases[] = {
      {"COM1", "com 1"},   {"COM12", "com 12"}, {"COM255", "com 255"}, {"COM", "COM"},
      {"COM0", "COM0"},    {"COM01", "COM01"},  {"COM1A", "COM1A"},     {"com3", "com3"},
      {"CNCA0", "CNCA0"},  {"COM1234", "COM1234"},
  };
  for (const auto& [system, listed] : cases)
    EXPECT_EQ(PortChoiceOfSystemName(system), listed) << system;
}

}  // namespace
}  // namespace journex
