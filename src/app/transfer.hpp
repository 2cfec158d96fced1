// The transfer from the panel on a thread of its own, at the highest
// priority. The thread owns the port from opening to closing: it opens the
// port, receives, closes the port, and reports its progress as it goes and
// its result when it has ended (QThread::finished). The window shows the
// outcome on its own thread.
#pragma once

#include <QThread>
#include <atomic>
#include <memory>

#include "journal/image.hpp"
#include "link/port_name.hpp"
#include "link/transfer.hpp"

namespace journex::app {

class TransferThread final : public QThread {
  Q_OBJECT

 public:
  explicit TransferThread(const PortSettings& settings);
  ~TransferThread() override;

  // The cancel command: the transfer stops at its next check.
  void RequestCancel() { cancelled_.store(true); }
  bool CancelRequested() const { return cancelled_.load(); }

  // Once the thread has finished: the outcome, and the image as far as
  // the transfer filled it.
  const TransferResult& Result() const { return result_; }
  const JournalImage& Image() const { return *image_; }

 signals:
  // After every accepted packet but the last: 0 to 100.
  void ProgressChanged(int percent);

 protected:
  void run() override;

 private:
  PortSettings settings_;
  std::unique_ptr<JournalImage> image_;
  TransferResult result_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace journex::app
