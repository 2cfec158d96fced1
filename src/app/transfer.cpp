#include "transfer.hpp"

#include <chrono>
#include <memory>
#include <thread>

#include "link/serial/panel_port.hpp"

namespace journex::app {

TransferThread::TransferThread(const PortSettings& settings, TransferWindow& window,
                               QObject* window_object)
    : settings_(settings), window_(window), window_object_(window_object) {}

TransferThread::~TransferThread() {
  // The window waits for the thread before it lets it go; this is the last
  // guard against destroying a running thread.
  RequestCancel();
  wait();
}

void TransferThread::HandOver(const std::function<void()>& step) {
  if (cancelled_.load())
    return;
  QMetaObject::invokeMethod(window_object_, step, Qt::BlockingQueuedConnection);
}

void TransferThread::run() {
  for (const TransferAction& action : TransferStartActions())
    HandOver([this, &action] { window_.PerformTransferStep(action); });

  auto image = std::make_unique<JournalImage>();
  image->fill(0);
  const TransferControl control{
      .cancelled = [this] { return cancelled_.load(); },
      .progress =
          [this](int percent) {
            HandOver([this, percent] {
              window_.PerformTransferStep({TransferStep::kShowProgress, percent, {}});
            });
          },
  };
  // Opens, purges and closes the port here, on the thread that uses it.
  const TransferResult result = ReceiveJournalFromPort(settings_, *image, control);

  for (const TransferAction& action : TransferFinishActions(result)) {
    switch (action.step) {
      case TransferStep::kWait:
        if (!cancelled_.load())
          std::this_thread::sleep_for(std::chrono::milliseconds(action.value));
        break;
      case TransferStep::kClosePort:
        break;  // closed by the transfer itself when it ended
      case TransferStep::kDecode:
        HandOver([this, &image] { window_.DecodeReceived(*image); });
        break;
      default:
        HandOver([this, &action] { window_.PerformTransferStep(action); });
        break;
    }
  }
}

}  // namespace journex::app
