// The texts a transfer's outcome is told with: the status bar's texts and
// the message boxes of reading from the panel.
#pragma once

#include <string>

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

}  // namespace journex
