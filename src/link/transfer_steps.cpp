/*
 * Turns the result of a transfer into texts and ordered lists of steps, and carries none of them
 * out. TransferFinishActions chooses the list by outcome and fills in the texts; for a failed
 * transfer NoAnswerMessage asks PortNotOpenedText whether the port itself was the cause. No state
 * is kept between calls, so the order of the returned list is all that tells the caller what must
 * come before what.
 */
#include "link/transfer_steps.hpp"

#include "base/text.hpp"

namespace journex {

std::string TransferRunningStatus() {
  return Ru("Выполняется процесс передачи журнала в ПК. Ждите...");
}
std::string NoAnswerStatus() {
  return Ru("Передача журнала прервана. Нет ответа от О-340.");
}
std::string NoTransferMessage() {
  return Ru("Нет передачи от Ортис-340 КУЗ.");
}
std::string IncompleteStatus() {
  return Ru("Журнал событий получен в неполном виде из-за ошибки связи с ПК.");
}
std::string CompleteStatus(unsigned b) {
  return Ru("Прием журнала событий успешно завершен. Количество событий ") + Decimal(b) + ".";
}
std::string CompleteMessage(unsigned b) {
  return Ru("Прием журнала событий успешно завершен. Всего ") + Decimal(b) + Ru(" событий.");
}
std::string CancelledStatus() {
  return Ru("Передача журнала прервана");
}

std::string PortNotOpenedText(const TransferResult& result) {
  // Every cause either returns or sets a reason, so the pointer is not null when it reaches Ru. A
  // new PortOpenCause needs its own case here.
  const char* reason = nullptr;
  switch (result.port_cause) {
    case PortOpenCause::kNone:
      return {};
    case PortOpenCause::kNoSuchDevice:
      reason = "устройство не найдено";
      break;
    case PortOpenCause::kNoPermission:
#ifdef _WIN32
      reason = "нет прав доступа к устройству";
#else
      reason = "нет прав доступа к устройству (пользователь должен входить в группу dialout)";
#endif
      break;
    case PortOpenCause::kBusy:
      reason = "порт занят другой программой";
      break;
    case PortOpenCause::kOther:
      reason = "устройство не открывается как последовательный порт";
      break;
  }
  return Ru("Не удалось открыть порт ") + result.port + ": " + Ru(reason) + ".";
}

std::string NoAnswerMessage(const TransferResult& result) {
  const std::string cause = PortNotOpenedText(result);
  return cause.empty() ? NoTransferMessage() : NoTransferMessage() + "\n" + cause;
}

std::vector<TransferAction> TransferStartActions() {
  return {{TransferStep::kShowProgress, 0, {}},
          {TransferStep::kReadRunning, 0, {}},
          {TransferStep::kStatus, 0, TransferRunningStatus()}};
}

std::vector<TransferAction> TransferFinishActions(const TransferResult& result) {
  using S = TransferStep;
  std::vector<TransferAction> steps;
  auto add = [&steps](TransferStep step, int value = 0, std::string text = {}) {
    steps.push_back({step, value, std::move(text)});
  };
  // The common wind-up of every outcome but cancelled, as far as the first
  // status text and its message box.
  auto abandon = [&] {
    add(S::kReadIdle);
    add(S::kShowProgress, 0);
    add(S::kClosePort);
    add(S::kEnablePortChoice);
    add(S::kEnableTabs);
    add(S::kNormalCursor);
    add(S::kRepaint);
    add(S::kStatus, 0, NoAnswerStatus());
    add(S::kMessageBox, 0, NoAnswerMessage(result));
  };

  switch (result.outcome) {
    case TransferOutcome::kCancelled:
      break;
    case TransferOutcome::kNoAnswer:
      abandon();
      break;
    case TransferOutcome::kIncomplete:
      // abandon closes the port before its modal message box, so the 200 ms wait starts after the
      // user has dismissed the box; the status set next replaces the no-answer text.
      abandon();
      add(S::kWait, 200);
      add(S::kStatus, 0, IncompleteStatus());
      add(S::kShowProgress, 0);
      add(S::kEnablePortChoice);
      add(S::kEnableTabs);
      add(S::kNormalCursor);
      add(S::kRepaint);
      add(S::kStatus, 0, IncompleteStatus());
      add(S::kDecode);
      break;
    case TransferOutcome::kComplete:
      add(S::kReadIdle);
      add(S::kEnableTabs);
      // The progress callback skips the last packet, so 100 has to come from here: 16 events ask
      // for 7 packets, and the callback's last value is 6 * 100 / 7 = 85. The wait keeps the full
      // bar up before it returns to 0.
      add(S::kShowProgress, 100);
      add(S::kWait, 200);
      add(S::kShowProgress, 0);
      add(S::kEnablePortChoice);
      add(S::kNormalCursor);
      add(S::kRepaint);
      add(S::kClosePort);
      // This is the count the panel sent, not what was stored: 2000 events are reported as 2000
      // although the image takes at most 125 payloads.
      add(S::kStatus, 0, CompleteStatus(result.event_count));
      add(S::kMessageBox, 0, CompleteMessage(result.event_count));
      add(S::kDecode);
      break;
  }
  return steps;
}

}  // namespace journex
