#include "link/posix/posix_port.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

#include "link/read_panel.hpp"

namespace journex {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kByteTimeout = std::chrono::milliseconds(110);  // 100 ms per byte + 10 ms
constexpr auto kSettleTime = std::chrono::milliseconds(300);

// Waits until `fd` is ready for `events` or `deadline` has passed. False on
// the time-out, and when the line is gone (hung up, an error) instead.
bool WaitUntilReady(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
      return false;
    pollfd wait{.fd = fd, .events = events, .revents = 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    return ready > 0 && (wait.revents & events) != 0;
  }
}

class PosixPort final : public OpenedPort {
 public:
  PosixPort(int fd, const termios& found) : fd_(fd), found_(found) {}
  ~PosixPort() override { Close(); }
  PosixPort(const PosixPort&) = delete;
  PosixPort& operator=(const PosixPort&) = delete;

  void Purge() override {
    if (fd_ >= 0)
      ::tcflush(fd_, TCIOFLUSH);
  }

  void Close() override {
    if (fd_ < 0)
      return;
    ::tcsetattr(fd_, TCSANOW, &found_);
    ::ioctl(fd_, TIOCNXCL);  // the lock goes with the descriptor
    ::close(fd_);
    fd_ = -1;
  }

  std::optional<std::uint8_t> ReceiveByte() override {
    if (fd_ < 0)
      return std::nullopt;
    const Clock::time_point deadline = Clock::now() + kByteTimeout;
    bool ready = false;
    for (;;) {
      // A byte already waiting is taken at once; a read finding none gives
      // 0 or EAGAIN, and poll waits for one.
      std::uint8_t byte = 0;
      const ssize_t got = ::read(fd_, &byte, 1);
      if (got == 1)
        return byte;
      if (got < 0 && errno == EINTR)
        continue;
      // The line is gone: EIO once the other end has closed, and nothing
      // to read from a line that poll calls readable once it is hung up.
      if ((got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || (got == 0 && ready))
        return std::nullopt;
      ready = WaitUntilReady(fd_, POLLIN, deadline);
      if (!ready)
        return std::nullopt;
    }
  }

  void SendByte(std::uint8_t byte) override {
    if (fd_ < 0)
      return;
    const Clock::time_point deadline = Clock::now() + kByteTimeout;
    for (;;) {
      const ssize_t put = ::write(fd_, &byte, 1);
      if (put == 1)
        return;
      if (put < 0 && errno == EINTR)
        continue;
      if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return;
      if (!WaitUntilReady(fd_, POLLOUT, deadline))
        return;
    }
  }

 private:
  int fd_;
  termios found_;  // put back on closing
};

// A descriptor that is closed unless it is handed on.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

std::optional<speed_t> TermiosSpeed(int baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return std::nullopt;
  }
}

termios PanelLineSettings(termios t, speed_t speed) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | INPCK);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
#ifdef CRTSCTS
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
#endif
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  return t;
}

PortOpenCause CauseOfOpenErrno(int error) {
  if (error == ENOENT || error == ENODEV || error == ENXIO || error == ENOTDIR)
    return PortOpenCause::kNoSuchDevice;
  if (error == EACCES || error == EPERM || error == EROFS)
    return PortOpenCause::kNoPermission;
  // EBUSY: opening a device that another user holds for exclusive use;
  // EWOULDBLOCK: its lock, held by another program.
  if (error == EBUSY || error == EWOULDBLOCK || error == EAGAIN)
    return PortOpenCause::kBusy;
  return PortOpenCause::kOther;
}

PortOpening OpenPosixPort(const PortSettings& settings) {
  auto failed = [](PortOpenCause cause) { return PortOpening{.port = nullptr, .cause = cause}; };
  Descriptor fd(::open(settings.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0)
    return failed(CauseOfOpenErrno(errno));
  if (!::isatty(fd.get()))
    return failed(PortOpenCause::kOther);
  // The lock before exclusive use: a port that someone else holds keeps
  // its exclusive use when this open gives up.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
    return failed(CauseOfOpenErrno(errno));
  termios found{};
  const std::optional<speed_t> speed = TermiosSpeed(settings.baud);
  if (!speed || ::tcgetattr(fd.get(), &found) != 0)
    return failed(PortOpenCause::kOther);
  if (::ioctl(fd.get(), TIOCEXCL) != 0)
    return failed(CauseOfOpenErrno(errno));
  const termios line = PanelLineSettings(found, *speed);
  if (::tcsetattr(fd.get(), TCSANOW, &line) != 0) {
    const int error = errno;
    ::ioctl(fd.get(), TIOCNXCL);
    return failed(CauseOfOpenErrno(error));
  }
  // Pseudo-terminals and some adapters have no modem lines: the call fails,
  // which must not stop the transfer.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd.get(), TIOCMBIS, &lines);
  auto port = std::make_unique<PosixPort>(fd.release(), found);
  std::this_thread::sleep_for(kSettleTime);
  return {.port = std::move(port), .cause = PortOpenCause::kNone};
}

void RunOnPosixTransferThread(const std::function<void()>& work) {
  std::thread transfer([&] {
    const pthread_t self = ::pthread_self();
    int policy = 0;
    sched_param param{};
    if (::pthread_getschedparam(self, &policy, &param) == 0) {
      const int highest = ::sched_get_priority_max(policy);
      if (highest >= 0 && highest != param.sched_priority) {
        param.sched_priority = highest;
        ::pthread_setschedparam(self, policy, &param);
      }
    }
    work();
  });
  transfer.join();
}

const PortAdapter& NativePortAdapter() {
  static const PortAdapter adapter{.open = OpenPosixPort,
                                   .run_on_transfer_thread = RunOnPosixTransferThread};
  return adapter;
}

}  // namespace journex
