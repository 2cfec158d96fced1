// The native serial port adapter of Windows, without a panel.
#include "link/win32/com_port.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "link/read_panel.hpp"

namespace journex {
namespace {

TEST(ComPort, TimeoutsGiveEverySingleByteAtMost110Milliseconds) {
  COMMTIMEOUTS before{};
  before.ReadIntervalTimeout = MAXDWORD;
  before.WriteTotalTimeoutConstant = 5000;
  // The old settings hold values that must not survive: both are replaced below.
  const COMMTIMEOUTS t = PanelTimeouts(before);
  EXPECT_EQ(t.ReadIntervalTimeout, 1000u);
  // A read of one byte may take 100 ms for the byte plus the constant 10 ms, 110 ms in total, and
  // a write the same. The interval time-out runs only between bytes, so it does not lengthen a
  // one-byte read.
  EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 100u);
  EXPECT_EQ(t.ReadTotalTimeoutConstant, 10u);
  EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 100u);
  EXPECT_EQ(t.WriteTotalTimeoutConstant, 10u);
}

TEST(ComPort, LineFormatIs8N1AtTheChosenSpeedAndKeepsTheRest) {
  DCB driver{};
  driver.DCBlength = sizeof driver;
  // Speed, size, parity and stop bits start out different from what is wanted, and the flow
  // control fields start out non-zero, so both a missed change and an unwanted reset would show.
  driver.BaudRate = 9600;
  driver.ByteSize = 7;
  driver.Parity = EVENPARITY;
  driver.StopBits = TWOSTOPBITS;
  driver.fOutxCtsFlow = TRUE;
  driver.fRtsControl = RTS_CONTROL_HANDSHAKE;
  driver.XonChar = 0x11;
  for (const int baud : {1200, 4800}) {
    const DCB dcb = PanelLineFormat(driver, baud);
    EXPECT_EQ(dcb.BaudRate, static_cast<DWORD>(baud));
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
    EXPECT_EQ(dcb.fOutxCtsFlow, 1u);
    EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_HANDSHAKE));
    EXPECT_EQ(dcb.XonChar, 0x11);
    EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
  }
}

TEST(ComPort, APortThatDoesNotExistGivesNoAnswerAtOnce) {
  const PortSettings missing{.device = PanelDevicePath("com 250"), .baud = 1200};
  // The name is upper-cased, loses its blank and gets the device prefix, without which Windows
  // does not open ports numbered above 9.
  EXPECT_EQ(missing.device, "\\\\.\\COM250");
  ComPort port(missing);
  EXPECT_FALSE(port.IsOpen());
  // A failed open does not throw: the object keeps the error code, and a receive then yields no
  // byte.
  EXPECT_NE(port.OpenError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(port.ReceiveByte(), std::nullopt);

  JournalImage image{};
  // The two-second limit checked at the end shows that a port that did not open is not polled
  // until the transfer's time runs out.
  const auto start = std::chrono::steady_clock::now();
  const TransferResult result = ReadJournalFromPanel(missing, image, {});
  EXPECT_EQ(result.outcome, TransferOutcome::kNoAnswer);
  EXPECT_EQ(result.packets, 0u);
  EXPECT_EQ(result.port_cause, PortOpenCause::kNoSuchDevice);
  EXPECT_EQ(result.port, "\\\\.\\COM250");

  EXPECT_EQ(CauseOfOpenError(ERROR_ACCESS_DENIED), PortOpenCause::kBusy);
  EXPECT_EQ(CauseOfOpenError(ERROR_FILE_NOT_FOUND), PortOpenCause::kNoSuchDevice);
  EXPECT_EQ(CauseOfOpenError(ERROR_GEN_FAILURE), PortOpenCause::kOther);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace journex
