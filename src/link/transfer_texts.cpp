/*
 * Composes the Russian texts that tell how a transfer went. Literals pass through Ru on their way
 * out, while numbers and the port's name are joined to them as they stand. PortNotOpenedText turns
 * the cause held in the result into a sentence, and NoAnswerMessage builds on it, taking an empty
 * string to mean that there is no port cause to tell.
 */
#include "link/transfer_texts.hpp"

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
  // The switch has no default: a new cause needs a case of its own here, or reason would still be
  // null when the sentence is put together.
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
    case PortOpenCause::kBadAddress:
      reason = "адрес не понят (нужно socket://узел:порт или rfc2217://узел:порт)";
      break;
    case PortOpenCause::kUnknownHost:
      reason = "узел сети с таким именем не найден";
      break;
    case PortOpenCause::kRefused:
      reason = "узел сети отказал в соединении (на этом порту никто не принимает)";
      break;
    case PortOpenCause::kUnreachable:
      reason = "узел сети недоступен";
      break;
    case PortOpenCause::kTimedOut:
      reason = "узел сети не ответил на соединение";
      break;
    case PortOpenCause::kClosedAtOnce:
      reason = "сервер сразу закрыл соединение (порт занят другим клиентом или не открылся)";
      break;
    case PortOpenCause::kSpeedRefused:
      reason = "сервер не установил скорость порта";
      break;
  }
  // result.port is not passed through Ru, so it has to come in the same encoding as the rest of
  // the text.
  return Ru("Не удалось открыть порт ") + result.port + ": " + Ru(reason) + ".";
}

std::string NoAnswerMessage(const TransferResult& result) {
  const std::string cause = PortNotOpenedText(result);
  // The line break is added only together with a cause, so the plain message has no blank second
  // line.
  return cause.empty() ? NoTransferMessage() : NoTransferMessage() + "\n" + cause;
}

}  // namespace journex
