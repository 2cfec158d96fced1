// What is particular to the POSIX serial port adapter: the line settings it
// gives the device and puts back, the speeds it offers, and what each
// errno of opening means.
#include "link/posix/posix_port.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "pseudo_terminal.hpp"

namespace journex {
namespace {

// Each pass opens the port at another speed, looks at the line while it is open, and looks again
// after the close. The settings are made once, before the loop, so later passes also depend on the
// earlier closes having restored them.
TEST(PosixPort, WhileOpenTheLineIsRaw8N1AtTheChosenSpeedAndClosingPutsBackWhatItFound) {
  test::PseudoTerminal line;
  // These flags are the opposite of what the port needs. On a line that was already raw, an open
  // that changed nothing would pass the checks.
  termios cooked = line.DeviceSettings();
  cooked.c_iflag |= ICRNL | IXON | ISTRIP;
  cooked.c_oflag |= OPOST;
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cooked.c_cflag |= CSTOPB;  // a pseudo-terminal keeps 8 bits and no parity whatever it is told
  ::cfsetispeed(&cooked, B9600);
  ::cfsetospeed(&cooked, B9600);
  line.SetDeviceSettings(cooked);

  const std::pair<int, speed_t> speeds[] = {{1200, B1200}, {4800, B4800}, {115200, B115200}};
  for (const auto& [baud, speed] : speeds) {
    SCOPED_TRACE(baud);
    PortOpening opening = OpenPosixPort({.device = line.path(), .baud = baud});
    ASSERT_NE(opening.port, nullptr);
    // Read through the terminal's own descriptor of the device end, which sees the same line
    // settings as the port's.
    const termios open = line.DeviceSettings();
    EXPECT_EQ(::cfgetispeed(&open), speed);
    EXPECT_EQ(::cfgetospeed(&open), speed);
    // CSIZE is a mask over several bits, so the whole field is compared with CS8.
    EXPECT_EQ(open.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(open.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(open.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(open.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
    EXPECT_EQ(open.c_oflag & OPOST, 0u);

    opening.port->Close();
    // Taken while the port object still exists, so it is Close that has to restore the settings,
    // not the destructor.
    const termios after = line.DeviceSettings();
    EXPECT_EQ(::cfgetospeed(&after), static_cast<speed_t>(B9600));
    EXPECT_EQ(after.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), static_cast<tcflag_t>(ICANON | ECHO | ISIG));
    EXPECT_EQ(after.c_iflag & (ICRNL | IXON | ISTRIP),
              static_cast<tcflag_t>(ICRNL | IXON | ISTRIP));
  }
}

TEST(PosixPort, OffersTheStandardSpeedsAndRefusesAnyOther) {
  for (const int baud : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
    EXPECT_TRUE(TermiosSpeed(baud).has_value()) << baud;
  test::PseudoTerminal line;
  // 300 is a real termios speed but is not offered, and 4801 must be refused, not rounded to 4800.
  for (const int baud : {0, -1200, 300, 4801, 250000}) {
    SCOPED_TRACE(baud);
    EXPECT_FALSE(TermiosSpeed(baud).has_value());
    const PortOpening opening = OpenPosixPort({.device = line.path(), .baud = baud});
    EXPECT_EQ(opening.port, nullptr);
    EXPECT_EQ(opening.cause, PortOpenCause::kOther);
  }
  // The refused opens left the line free.
  EXPECT_NE(OpenPosixPort({.device = line.path(), .baud = 4800}).port, nullptr);
}

TEST(PosixPort, EveryErrnoOfOpeningHasItsCause) {
  // The mapping is tested on bare numbers, since errors such as EIO or EMFILE are hard to bring
  // about on a real device. The last three rows share kOther.
  const std::pair<int, PortOpenCause> cases[] = {
      {ENOENT, PortOpenCause::kNoSuchDevice}, {ENODEV, PortOpenCause::kNoSuchDevice},
      {ENXIO, PortOpenCause::kNoSuchDevice},  {ENOTDIR, PortOpenCause::kNoSuchDevice},
      {EACCES, PortOpenCause::kNoPermission}, {EPERM, PortOpenCause::kNoPermission},
      {EROFS, PortOpenCause::kNoPermission},  {EBUSY, PortOpenCause::kBusy},
      {EWOULDBLOCK, PortOpenCause::kBusy},    {EIO, PortOpenCause::kOther},
      {ENOTTY, PortOpenCause::kOther},        {EMFILE, PortOpenCause::kOther},
  };
  for (const auto& [error, cause] : cases)
    EXPECT_EQ(CauseOfOpenErrno(error), cause) << error;
}

}  // namespace
}  // namespace journex
