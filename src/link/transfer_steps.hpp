// What the transfer thread shows around a transfer: its texts, and the
// steps with which it finishes each outcome, in order. A window carries
// the steps out on its controls; the command-line tool prints the texts
// and the progress and runs the decoding where the steps say so.
#pragma once

#include <string>
#include <vector>

#include "link/transfer.hpp"

namespace journex {

// Texts of the transfer (Windows-1251).
std::string TransferRunningStatus();  // "Выполняется процесс передачи журнала в ПК. Ждите..."
std::string NoAnswerStatus();  // "Передача журнала прервана. Нет ответа от О-340."
std::string NoTransferMessage();  // "Нет передачи от Ортис-340 КУЗ."
std::string IncompleteStatus();  // "Журнал событий получен в неполном виде из-за ..."
std::string CompleteStatus(unsigned b);   // "... Количество событий " + b + "."
std::string CompleteMessage(unsigned b);  // "... Всего " + b + " событий."
std::string CancelledStatus();            // "Передача журнала прервана"

// The line that names a port which could not be opened and why, e.g.
// "Не удалось открыть порт /dev/ttyUSB0: порт занят другой программой.".
// Empty when the result carries no such cause.
std::string PortNotOpenedText(const TransferResult& result);
// The no-answer message box: "Нет передачи от Ортис-340 КУЗ.", followed on
// a second line by PortNotOpenedText when the port could not be opened.
std::string NoAnswerMessage(const TransferResult& result);

enum class TransferStep {
  kShowProgress,      // value: 0 to 100
  kStatus,            // text: the status bar's single text
  kMessageBox,        // text: a modal message box with OK; the thread waits for it
  kWait,              // value: milliseconds
  kReadIdle,          // read command enabled, cancel command disabled
  kReadRunning,       // read command disabled, cancel command enabled
  kEnablePortChoice,  // port and speed choices enabled
  kEnableTabs,        // tabs can be chosen again
  kNormalCursor,
  kRepaint,
  kClosePort,
  kDecode,  // decode the image as far as it was filled, then release it
};

struct TransferAction {
  TransferStep step;
  int value = 0;
  std::string text;
  bool operator==(const TransferAction&) const = default;
};

// What the thread does before the transfer runs: progress 0, the read
// command disabled and cancel enabled, the running status.
std::vector<TransferAction> TransferStartActions();

// What the thread does after the transfer has ended with `result`, in
// order. Nothing for a cancelled transfer: the cancel command has already
// restored the window.
std::vector<TransferAction> TransferFinishActions(const TransferResult& result);

}  // namespace journex
