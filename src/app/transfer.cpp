#include "transfer.hpp"

#include "window_port.hpp"

namespace journex::app {

TransferThread::TransferThread(const PortSettings& settings)
    : settings_(settings), image_(std::make_unique<JournalImage>()) {
  image_->fill(0);
}

TransferThread::~TransferThread() {
  // The window waits for the thread before it lets it go; this is the last
  // guard against destroying a running thread.
  RequestCancel();
  wait();
}

void TransferThread::run() {
  const TransferControl control{
      .cancelled = [this] { return cancelled_.load(); },
      .progress = [this](int percent) { emit ProgressChanged(percent); },
  };
  // Opens, purges and closes the port here, on the thread that uses it.
  result_ = ReceiveJournalThrough(WindowPortOpener(), settings_, *image_, control);
}

}  // namespace journex::app
