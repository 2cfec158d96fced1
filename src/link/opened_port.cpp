/*
 * Runs one journal transfer over any adapter: the inner function opens, purges, receives and
 * closes on the calling thread, and the outer one runs it on the adapter's transfer thread.
 */
#include "link/opened_port.hpp"

#include "base/text.hpp"

namespace journex {

TransferResult ReceiveJournalThrough(const PortOpener& open, const PortSettings& settings,
                                     JournalImage& image, const TransferControl& control) {
  PortSettings asked = settings;
  // A cancellation already in `settings` wins, and the check after opening asks that one.
  if (!asked.cancelled)
    asked.cancelled = control.cancelled;
  PortOpening opening = open(asked);
  // An opener that gave up without a cause (a network port's connection
  // being made) did so because the transfer was cancelled.
  if (!opening.port && opening.cause == PortOpenCause::kNone && asked.cancelled &&
      asked.cancelled())
    return {.outcome = TransferOutcome::kCancelled};
  // Without a cancellation, a missing cause becomes kOther, since kNone would read as an opened
  // port.
  if (!opening.port)
    return PortNotOpened(ToCp1251(settings.device), opening.cause == PortOpenCause::kNone
                                                        ? PortOpenCause::kOther
                                                        : opening.cause);
  OpenedPort& port = *opening.port;
  // Stale bytes would count against the first hunt's budget of 800.
  port.Purge();
  const TransferResult result = ReceiveJournal(port, image, control);
  port.Close();
  return result;
}

TransferResult ReadJournalThrough(const PortAdapter& adapter, const PortSettings& settings,
                                  JournalImage& image, const TransferControl& control) {
  TransferResult result;
  // The runner must wait for the work to end, because the lambda writes `result` by reference.
  adapter.run_on_transfer_thread(
      [&] { result = ReceiveJournalThrough(adapter.open, settings, image, control); });
  return result;
}

}  // namespace journex
