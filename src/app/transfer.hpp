// The transfer from the panel on a thread of its own. The thread owns the
// port from opening to closing; every change it makes to the window is
// carried out on the user-interface thread, in the order of the transfer's
// steps, and the thread waits for each (so a message box holds the
// transfer until it is closed).
#pragma once

#include <QThread>
#include <atomic>
#include <functional>

#include "journal/image.hpp"
#include "link/port_name.hpp"
#include "link/transfer_steps.hpp"

namespace journex::app {

// The window's side of a transfer; called on the user-interface thread.
class TransferWindow {
 public:
  virtual ~TransferWindow() = default;
  // Every step but the waits (done on the thread) and the decoding.
  virtual void PerformTransferStep(const TransferAction& action) = 0;
  // The received image, filled as far as the transfer got.
  virtual void DecodeReceived(const JournalImage& image) = 0;
};

class TransferThread final : public QThread {
  Q_OBJECT

 public:
  // `window` is the object the steps are carried out on: it must live on
  // the user-interface thread for as long as the thread runs.
  TransferThread(const PortSettings& settings, TransferWindow& window, QObject* window_object);
  ~TransferThread() override;

  // The cancel command: the transfer stops at its next check, and no
  // further step reaches the window.
  void RequestCancel() { cancelled_.store(true); }
  bool CancelRequested() const { return cancelled_.load(); }

 protected:
  void run() override;

 private:
  // Carries `step` out on the user-interface thread and waits for it;
  // nothing once the transfer has been cancelled.
  void HandOver(const std::function<void()>& step);

  PortSettings settings_;
  TransferWindow& window_;
  QObject* window_object_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace journex::app
