// o340-sim: plays the alarm panel at the other end of a serial line and
// sends it a journal, packet by packet, paced as the line's baud rate
// allows. It works on a serial device, on a pseudo-terminal pair it
// creates itself, printing the device the PC side should open, or on a TCP
// connection it accepts itself (raw bytes, as a serial device server
// gives them), printing the address it listens on.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/version.hpp"
#include "journal_generator.hpp"
#include "panel.hpp"

namespace {

using o340::Time;
using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using Clock = std::chrono::steady_clock;

// What the command line sets; the values here hold for options not given. device, pty and listen
// exclude one another, and main refuses to start without one of them.
struct Options {
  std::string device;
  bool pty = false;
  std::string listen;  // HOST:PORT
  std::string image_file;
  unsigned events = 300;
  unsigned ring_start = 0;
  std::uint32_t seed = 1;
  std::string save_image;
  unsigned baud = 1200;
  unsigned start_delay_ms = 0;
  unsigned resend_ms = 1000;
  unsigned give_up_s = 100;
  unsigned linger_ms = 1000;
  std::optional<unsigned> packets;
  std::optional<unsigned> hang_up_after;
  o340::PanelFaults faults;
  // Falls back to seed when absent, so one seed can fix both the image and the faults.
  std::optional<std::uint32_t> fault_seed;
  // Names as typed; main turns them into the bit mask in faults, and an empty list leaves that
  // mask at its default.
  std::vector<std::string> line_fault_kinds;
  bool quiet = false;
};

// Ends the program with code 2, which sets these errors apart from the 0 and 1 that Simulator::Run
// returns.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "o340-sim: %s\n", what.c_str());
  std::exit(2);
}

// Turns off echo, line editing and character translation, so that every byte value passes
// unchanged in both directions.
void MakeRaw(int fd, unsigned baud) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0)
    Fail(std::string("not a terminal: ") + std::strerror(errno));
  ::cfmakeraw(&tio);
  // CLOCAL ignores the modem control lines, so a cable without them works; CREAD enables the
  // receiver.
  tio.c_cflag |= CLOCAL | CREAD;
  // One stop bit and no parity, with the 8 data bits set by cfmakeraw and the start bit, make the
  // 10 bits a byte that the pacing counts on.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
  struct Rate {
    unsigned baud;
    speed_t code;
  };
  static const Rate rates[] = {{1200, B1200},   {2400, B2400},    {4800, B4800},
                               {9600, B9600},   {19200, B19200},  {38400, B38400},
                               {57600, B57600}, {115200, B115200}};
  // A baud outside the table leaves the terminal's own speed as it was; the simulator still paces
  // its bytes by the option.
  for (const Rate& rate : rates) {
    if (rate.baud == baud)
      ::cfsetspeed(&tio, rate.code);
  }
  if (::tcsetattr(fd, TCSANOW, &tio) != 0)
    Fail(std::string("cannot set up the line: ") + std::strerror(errno));
}

// The panel's end of the line. With a pseudo-terminal pair the simulator
// holds the PC's end open as well, so the line stays up while the PC side
// opens and closes it.
struct Line {
  int fd = -1;
  // Open only for a pseudo-terminal pair, otherwise -1.
  int pc_end = -1;
  std::string pc_path;
  bool socket = false;  // a TCP connection: it can end
};

// Listens on `address` (an IPv4 address and a port, 0 for any free one),
// prints the address listened on, and accepts one connection.
int AcceptConnection(const std::string& address) {
  // Splits at the last colon: the address stands before it, the port after it.
  const std::size_t colon = address.rfind(':');
  sockaddr_in where{};
  where.sin_family = AF_INET;
  if (colon == std::string::npos ||
      ::inet_pton(AF_INET, address.substr(0, colon).c_str(), &where.sin_addr) != 1)
    Fail("--listen needs IPV4-ADDRESS:PORT, such as 127.0.0.1:4001");
  where.sin_port = htons(static_cast<std::uint16_t>(std::stoul(address.substr(colon + 1))));
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
      ::listen(server, 1) != 0)
    Fail("cannot listen on " + address + ": " + std::strerror(errno));
  // Reads the bound address back, because with port 0 the system has only now picked the port to
  // print.
  socklen_t size = sizeof where;
  ::getsockname(server, reinterpret_cast<sockaddr*>(&where), &size);
  char host[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &where.sin_addr, host, sizeof host);
  std::printf("%s:%u\n", host, static_cast<unsigned>(ntohs(where.sin_port)));
  // Standard output is buffered when it goes to a pipe, and accept blocks next: without the flush
  // a script waiting for the address would never connect.
  std::fflush(stdout);
  const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0)
    Fail(std::string("accept failed: ") + std::strerror(errno));
  ::close(server);  // one PC at a time, as on a cable
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Opens the one line the options chose. With --listen it returns only once a PC has connected, so
// the simulator's clock, started later, does not count that wait.
Line OpenLine(const Options& options) {
  Line line;
  if (!options.listen.empty()) {
    line.fd = AcceptConnection(options.listen);
    line.socket = true;
  } else if (options.pty) {
    line.fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (line.fd < 0 || ::grantpt(line.fd) != 0 || ::unlockpt(line.fd) != 0)
      Fail(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
    line.pc_path = ::ptsname(line.fd);
    line.pc_end = ::open(line.pc_path.c_str(), O_RDWR | O_NOCTTY);
    if (line.pc_end < 0)
      Fail("cannot open " + line.pc_path);
    // Done before main prints the path, so the PC side finds the terminal already raw and no early
    // byte is echoed or translated.
    MakeRaw(line.pc_end, options.baud);
  } else {
    line.fd = ::open(options.device.c_str(), O_RDWR | O_NOCTTY);
    if (line.fd < 0)
      Fail("cannot open " + options.device + ": " + std::strerror(errno));
    MakeRaw(line.fd, options.baud);
  }
  ::fcntl(line.fd, F_SETFL, ::fcntl(line.fd, F_GETFL) | O_NONBLOCK);
  return line;
}

// Takes the image from the file when one is named, otherwise generates it from the event count,
// ring start and seed.
journex::JournalImage LoadImage(const Options& options) {
  if (options.image_file.empty())
    return o340::GenerateJournalImage(
        {.events = options.events, .ring_start = options.ring_start, .seed = options.seed});
  std::ifstream in(options.image_file, std::ios::binary);
  if (!in)
    Fail("cannot read " + options.image_file);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Checked before the copy, which would otherwise run past the end of the fixed-size image.
  if (bytes.size() > journex::kImageSize)
    Fail("a journal image has at most 16000 bytes");
  // Zeroed first, so a shorter file leaves zeros in the rest of the image.
  journex::JournalImage image{};
  std::copy(bytes.begin(), bytes.end(), image.begin());
  return image;
}

// Paces a PanelSession on a real line. The session decides which bytes to send and when to repeat
// a packet; this class gives each byte its time on the wire, writes it when that time is over, and
// passes on what the PC sends. Times are counted from start_, and one byte at a time is under way.
class Simulator {
 public:
  Simulator(const Options& options, const Line& line, const journex::JournalImage& image)
      : options_(options),
        line_(line),
        session_(image, {.packets = options.packets,
                         .resend_after = milliseconds(options.resend_ms),
                         .give_up_after = std::nullopt,
                         .faults = options.faults}),
        byte_time_(nanoseconds(10'000'000'000LL / options.baud)),
        start_(Clock::now()) {}

  // Runs until the exchange ends and returns the exit code: 0 when it finished, hung up on request
  // or was meant to be silent, 1 when the PC left too early or stopped acknowledging. Each round
  // advances the session, starts or completes a byte, then waits for input.
  int Run() {
    Time last_progress{};
    unsigned acknowledged = 0;
    for (;;) {
      Time now = Now();
      session_.Advance(now);
      // Only a new acknowledgement counts as progress; repeated packets do not push back the
      // moment of giving up.
      if (session_.PacketsAcknowledged() != acknowledged) {
        acknowledged = session_.PacketsAcknowledged();
        last_progress = now;
        if (options_.hang_up_after && acknowledged >= *options_.hang_up_after) {
          ::close(line_.fd);  // the connection ends as a cut network would end it
          Report("hung up");
          return 0;
        }
      }
      if (!head_ && now >= milliseconds(options_.start_delay_ms) && session_.HasByte()) {
        // A byte queued behind the previous one follows it without a gap.
        const Time start = back_to_back_ ? line_free_ : std::max(line_free_, now);
        head_end_ = start + byte_time_;
        head_ = session_.TakeByte(head_end_);
        back_to_back_ = session_.HasByte();
      }
      // The byte is written at the end of its time, since a real receiver has it only after the
      // last bit.
      if (head_ && now >= head_end_) {
        const std::uint8_t byte = *head_;
        // The descriptor is non-blocking, so EAGAIN means a full buffer; the byte then counts as
        // sent and is lost, as on a line nobody reads.
        if (::write(line_.fd, &byte, 1) != 1 && errno != EAGAIN) {
          if (line_.socket) {
            Report("the PC closed the connection");
            return 1;
          }
          Fail(std::string("write failed: ") + std::strerror(errno));
        }
        // Takes the planned end, not the present time, so the next queued byte keeps to the
        // schedule.
        line_free_ = head_end_;
        head_.reset();
        continue;
      }
      // Nothing is on the wire and nothing is queued, so the exchange is either over or waiting
      // for the PC.
      if (!head_ && !session_.HasByte()) {
        if (session_.Finished() && !session_.Silent())
          return Linger(0);
        // The session gets no time limit of its own, so giving up is decided here. last_progress
        // starts at zero, which makes the first wait count from the start. For a silent panel this
        // is the expected end, hence code 0.
        if (now - last_progress > std::chrono::seconds(options_.give_up_s)) {
          if (session_.Silent())
            return Linger(0);
          Report("gave up waiting for an acknowledgement");
          return 1;
        }
      }
      // Wakes when the current byte is due, or after 10 ms when idle, so that the session's resend
      // timer is looked at regularly.
      WaitForInput(head_ ? head_end_ - now : milliseconds(10));
      if (closed_) {
        Report("the PC closed the connection");
        // A PC that closes after the last acknowledgement has read the journal, which is a
        // success.
        return session_.Finished() ? 0 : 1;
      }
    }
  }

 private:
  Time Now() const { return duration_cast<Time>(Clock::now() - start_); }

  // Waits until a byte arrives or `wait` has passed, and feeds the bytes
  // that arrived to the panel: each ends no earlier than a byte time after
  // the line was last busy.
  void WaitForInput(Time wait) {
    pollfd fd{line_.fd, POLLIN, 0};
    // The wait is negative when the byte is already overdue, and ppoll refuses a negative time.
    const auto ns = std::max<long long>(wait.count(), 0);
    // ppoll takes nanoseconds, where poll's whole milliseconds would be too coarse: a byte at
    // 115200 baud lasts 86805 ns. A wait of 1.5 s splits into 1 and 500000000.
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    if (::ppoll(&fd, 1, &timeout, nullptr) <= 0 || (fd.revents & POLLIN) == 0) {
      // With the other end closed, ppoll returns at once instead of waiting, so this short sleep
      // keeps the loop from spinning.
      if ((fd.revents & (POLLHUP | POLLERR)) != 0)
        ::usleep(1000);  // the PC's end is closed; nothing to read
      return;
    }
    std::uint8_t buffer[256];
    const ssize_t n = ::read(line_.fd, buffer, sizeof buffer);
    // A read of 0 bytes on a socket is the end of the connection. On a terminal, 0 or an error
    // just leaves the loop below with nothing to do.
    if (line_.socket && (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))) {
      closed_ = true;  // a connection, unlike a pseudo-terminal, does not come back
      return;
    }
    for (ssize_t i = 0; i < n; ++i) {
      // Bytes read together are spread out as the line would have carried them. Three bytes found
      // at 500 ms on an idle 1200 baud line end at about 500, 508.33 and 516.67 ms.
      line_free_ = std::max(Now(), line_free_ + byte_time_);
      session_.ByteFromPc(buffer[i]);
      back_to_back_ = true;  // the echo starts when the byte has arrived
    }
  }

  // Keeps the line open after the end and still feeds late bytes to the session, but sends nothing
  // more, since Run's loop has been left. A closed connection ends the wait early without changing
  // the code.
  int Linger(int code) {
    const auto until = Now() + milliseconds(options_.linger_ms);
    while (Now() < until && !closed_)
      WaitForInput(until - Now());
    Report("done");
    return code;
  }

  // Goes to standard error because standard output carries the device or address a script reads.
  // The quiet option silences this summary but not Fail's messages.
  void Report(const char* what) const {
    if (!options_.quiet)
      std::fprintf(stderr, "o340-sim: %s: %u of %u packets acknowledged, %u sent, %u line faults\n",
                   what, session_.PacketsAcknowledged(), session_.PacketsToSend(),
                   session_.PacketsSent(), session_.LineFaults());
  }

  // Options and line are kept by reference, so both must outlive the simulator; main holds them.
  const Options& options_;
  const Line& line_;
  o340::PanelSession session_;
  // The time of 10 bits: 8333333 ns at 1200 baud.
  const Time byte_time_;
  // A steady clock, so a change of the system time cannot disturb the pacing or the time limits.
  const Clock::time_point start_;
  // When the line was or will be last busy, counting both directions: a sent byte and a received
  // one both move it.
  Time line_free_{};
  // The byte on the wire: taken from the session but not yet written. Empty between bytes.
  std::optional<std::uint8_t> head_;
  // When that byte is due; meaningful only while head_ holds one.
  Time head_end_{};
  // Whether the next byte starts exactly at line_free_, even if the loop gets to it later.
  bool back_to_back_ = false;
  bool closed_ = false;  // the PC closed the connection
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{"o340-sim: plays the alarm panel on a serial line and sends it a journal"};
  app.set_version_flag("--version", "o340-sim " + std::string(journex::kVersion));
  auto* device = app.add_option("--device", options.device, "Serial device the panel is on");
  auto* pty = app.add_flag("--pty", options.pty,
                           "Create a pseudo-terminal pair and print the PC side's device");
  device->excludes(pty);
  auto* listen = app.add_option(
      "--listen", options.listen,
      "Listen on IPV4-ADDRESS:PORT (port 0: any free one), print the address, and serve the "
      "first TCP connection as the line (raw bytes)");
  listen->excludes(device)->excludes(pty);
  auto* image_option =
      app.add_option("--image", options.image_file,
                     "Journal image to send (<= 16000 bytes); else one is generated");
  app.add_option("--events", options.events, "Generated image: event count (0 to 968)")
      ->excludes(image_option)
      ->check(CLI::Range(0u, 968u));
  app.add_option("--ring-start", options.ring_start, "Generated image: slot of the oldest event")
      ->excludes(image_option);
  app.add_option("--seed", options.seed, "Generated image and noise: random seed");
  app.add_option("--save-image", options.save_image, "Also write the image sent to this file");
  // The lower bound also keeps the byte time's division away from zero.
  app.add_option("--baud", options.baud, "Line speed to pace the bytes at (10 bits a byte)")
      ->check(CLI::Range(50u, 4'000'000u));
  app.add_option("--packets", options.packets,
                 "Packets to send (default: what the event count asks for)");
  app.add_option("--start-delay-ms", options.start_delay_ms, "Wait before the first byte");
  app.add_option("--resend-ms", options.resend_ms,
                 "Send a packet again after this long without an acknowledgement");
  app.add_option("--give-up-s", options.give_up_s,
                 "End after this long without an acknowledgement (or in silence)");
  app.add_option("--linger-ms", options.linger_ms,
                 "Keep the line open this long after the last packet");
  app.add_option("--noise", options.faults.noise_bytes,
                 "Fault: random bytes before the first packet");
  app.add_option("--bad-crc", options.faults.bad_crc_packet,
                 "Fault: send packet K once with a wrong CRC");
  app.add_option("--bad-second-start", options.faults.bad_second_start_packet,
                 "Fault: send packet K once with a wrong second start byte");
  app.add_option("--silent-after", options.faults.silent_after,
                 "Fault: fall silent after K packets have been acknowledged");
  app.add_flag("--silent", options.faults.silent, "Fault: never send anything");
  app.add_option("--hang-up-after", options.hang_up_after,
                 "Fault: close the line (a connection ends) after K packets have been acknowledged");
  app.add_option("--line-faults", options.faults.line_fault_rate,
                 "Fault: a noisy line, both ways; each byte meets a fault with this chance")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--line-fault-kinds", options.line_fault_kinds,
                 "Faults of the noisy line: any of drop, repeat, flip, insert (default all)")
      ->delimiter(',')
      ->check(CLI::IsMember({"drop", "repeat", "flip", "insert"}));
  app.add_option("--fault-seed", options.fault_seed,
                 "Random seed of the noise and the noisy line (default: --seed)");
  app.add_flag("-q,--quiet", options.quiet, "No summary on standard error");
  // Returns from main here for --help, --version and a wrong command line.
  CLI11_PARSE(app, argc, argv);
  if (options.device.empty() && !options.pty && options.listen.empty())
    Fail("choose --device PATH, --pty or --listen ADDRESS:PORT");
  // Must follow the parsing, as it needs the final value of --seed.
  options.faults.seed = options.fault_seed.value_or(options.seed);
  if (!options.line_fault_kinds.empty()) {
    // Cleared so that only the listed kinds remain: "drop,flip" gives kDropByte | kFlipBit. The
    // last branch can take any other name as insert because IsMember has refused unknown ones.
    options.faults.line_fault_kinds = 0;
    for (const std::string& kind : options.line_fault_kinds) {
      options.faults.line_fault_kinds |= kind == "drop"     ? o340::kDropByte
                                         : kind == "repeat" ? o340::kRepeatByte
                                         : kind == "flip"   ? o340::kFlipBit
                                                            : o340::kInsertByte;
    }
  }

  ::prctl(PR_SET_TIMERSLACK, 1UL);
  std::signal(SIGPIPE, SIG_IGN);  // a closed connection is told by write's error  // wake up on time: the pacing is in microseconds
  // Loaded before the line is opened, so an unreadable or too large file ends the program before a
  // PC is given a device or address.
  const journex::JournalImage image = LoadImage(options);
  if (!options.save_image.empty()) {
    std::ofstream out(options.save_image, std::ios::binary);
    // Writes the whole image, including the zeros that fill up a shorter input file.
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    // The flush brings out a write error, such as a full disk, while it can still be reported.
    if (!out.flush())
      Fail("cannot write " + options.save_image);
  }
  const Line line = OpenLine(options);
  if (options.pty) {
    std::printf("%s\n", line.pc_path.c_str());
    // The caller reads the path from here to open its end, so it must not stay in the buffer.
    std::fflush(stdout);
  }
  // The clock starts with this object, and the start delay is measured from here.
  Simulator simulator(options, line, image);
  return simulator.Run();
}
