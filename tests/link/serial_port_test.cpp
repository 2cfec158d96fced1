// The serial port adapter on a pseudo-terminal, which has no modem lines.
#include "link/serial/panel_port.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

namespace journex {
namespace {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    char name[128];
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0)
      std::abort();
    path_ = name;
  }
  ~PseudoTerminal() {
    ::close(master_);
    ::close(slave_);  // held open so that the line stays up between users
  }
  const std::string& path() const { return path_; }
  void Write(std::uint8_t byte) { ASSERT_EQ(::write(master_, &byte, 1), 1); }
  int Read() {
    std::uint8_t byte = 0;
    return ::read(master_, &byte, 1) == 1 ? byte : -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

TEST(PanelPort, ExchangesSingleBytesOnAPseudoTerminal) {
  PseudoTerminal line;
  RunOnTransferThread([&] {
    PanelPort port({.device = line.path(), .baud = 4800});
    ASSERT_TRUE(port.IsOpen());  // DTR and RTS fail on a pseudo-terminal, the port is used anyway
    line.Write(0x11);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    port.Purge();
    EXPECT_EQ(port.ReceiveByte(), std::nullopt);  // dropped by the purge

    line.Write(0x55);
    line.Write(0x7F);
    EXPECT_EQ(port.ReceiveByte(), 0x55);
    EXPECT_EQ(port.ReceiveByte(), 0x7F);  // already buffered: taken without waiting for more
    EXPECT_EQ(port.ReceiveByte(), std::nullopt);

    port.SendByte(0xAA);
    EXPECT_EQ(line.Read(), 0xAA);
    port.Close();
    EXPECT_EQ(port.ReceiveByte(), std::nullopt);
  });
}

TEST(PanelPort, APortThatCannotBeOpenedEndsWithNoAnswerAtOnceAndSaysWhy) {
  PseudoTerminal held_line;
  std::unique_ptr<PanelPort> holder;  // another user of the line, as another program would be
  RunOnTransferThread(
      [&] { holder = std::make_unique<PanelPort>(PortSettings{held_line.path()}); });
  ASSERT_TRUE(holder->IsOpen());

  const std::pair<std::string, PortOpenCause> cases[] = {
      {"/nonexistent/ttyS0", PortOpenCause::kNoSuchDevice},
      {"/dev/null", PortOpenCause::kOther},
      {held_line.path(), PortOpenCause::kBusy},
  };
  for (const auto& [device, cause] : cases) {
    SCOPED_TRACE(device);
    JournalImage image{};
    unsigned checks = 0;
    const TransferResult result = ReadJournalFromPanel({.device = device, .baud = 1200}, image,
                                                       {.cancelled =
                                                            [&] {
                                                              ++checks;
                                                              return false;
                                                            },
                                                        .progress = {}});
    EXPECT_EQ(result.outcome, TransferOutcome::kNoAnswer);
    EXPECT_EQ(result.packets, 0u);
    EXPECT_EQ(checks, 0u);  // the protocol never ran, so no budget was waited out
    EXPECT_EQ(result.port_cause, cause);
    EXPECT_EQ(result.port, device);
  }
  RunOnTransferThread([&] { holder.reset(); });
}

}  // namespace
}  // namespace journex
