// A transfer from o340-sim through ser2net (started here on 127.0.0.1,
// raw and RFC 2217), beside the wire-time figure of transfer_bench: the
// time from the first byte to the end of the transfer divided by the time
// the bytes that crossed the line take on the wire (10 bits a byte). Then
// the same raw transfer through a proxy that holds every byte back by a
// fixed delay in each direction, as a slow network would: what the
// transfer then takes, and how it ends. ser2net runs with its default
// character delay (it gathers up to 64 bytes while they keep coming) or
// with `chardelay: false` (each byte passed on as it comes).
//
// Arguments after the benchmark's own: none. Needs ser2net on the path.
#include <arpa/inet.h>
#include <fcntl.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "link/net/net_port.hpp"
#include "link/posix/posix_port.hpp"
#include "link/transfer.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kEvents = "300";  // 42 packets

// Forwards both calls unchanged to the wrapped link and keeps only counts and one time stamp. It
// holds a reference, so the port it wraps must outlive it.
class CountingLink : public journex::ByteLink {
 public:
  explicit CountingLink(journex::ByteLink& line) : line_(line) {}
  std::optional<std::uint8_t> ReceiveByte() override {
    auto byte = line_.ReceiveByte();
    if (byte) {
      // Tested before the count goes up, so only the very first byte sets the stamp. first_byte
      // means something only once received is above 0.
      if (received == 0)
        first_byte = Clock::now();
      ++received;
    } else {
      ++timeouts;
    }
    return byte;
  }
  void SendByte(std::uint8_t byte) override {
    line_.SendByte(byte);
    ++sent;
  }
  long received = 0;
  long sent = 0;
  long timeouts = 0;
  Clock::time_point first_byte;

 private:
  journex::ByteLink& line_;
};

// Runs a program found on the path and returns its pid to the parent, which must reap it with
// waitpid. Standard error goes to /dev/null, and so does standard output unless out_fd names a
// descriptor to take it.
pid_t Spawn(const std::vector<std::string>& args, int out_fd = -1) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (out_fd >= 0)
      ::dup2(out_fd, STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    if (out_fd < 0)
      ::dup2(null, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    // execvp needs a null pointer at the end of the list. If it fails, _exit ends the child with
    // 127 without flushing the stdio buffers it shares by copy with the benchmark, which would
    // print their text twice.
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

struct Simulator {
  pid_t pid = -1;
  std::string device;
};

// The name comes from the benchmark's own pid. StartSimulator builds it before the fork, so the
// simulator writes the same path that BM_NetworkTransfer later reads and removes.
std::string SentImageFile() {
  return "/tmp/journex-bench-sent-" + std::to_string(::getpid()) + ".bin";
}

Simulator StartSimulator(long baud) {
  int out[2];
  if (::pipe(out) != 0)
    throw std::runtime_error("pipe");
  Simulator sim;
  sim.pid = Spawn({O340_SIM, "--pty", "--baud", std::to_string(baud), "--events", kEvents,
                   "--seed", "7", "--start-delay-ms", "1500", "--linger-ms", "300",
                   "--give-up-s", "20", "--save-image", SentImageFile(), "-q"},
                  out[1]);
  ::close(out[1]);
  char c;
  // Blocks until the simulator has printed its first line, the device name. The parent's copy of
  // the write end is closed by now, so a simulator that dies early ends the loop, with whatever
  // was read, instead of hanging it.
  while (::read(out[0], &c, 1) == 1 && c != '\n')
    sim.device += c;
  ::close(out[0]);
  return sim;
}

// Binds to port 0, which makes the kernel pick an unused port, and reads the choice back with
// getsockname. The socket is closed again so that ser2net can bind that number itself.
std::uint16_t FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof where;
  ::bind(s, reinterpret_cast<sockaddr*>(&where), sizeof where);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&where), &size);
  ::close(s);
  return ntohs(where.sin_port);
}

// Looks the port up in the kernel's table of IPv4 sockets. No connection is made, so asking does
// not make ser2net open the serial device.
bool Listening(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A")
      return true;
  }
  return false;
}

// ser2net in front of `device`; the raw port and the Telnet port.
struct Ser2net {
  pid_t pid = -1;
  std::uint16_t raw = 0, telnet = 0;
  std::string config;
  ~Ser2net() {
    // The default pid of -1 must not reach kill, where it stands for every process the user may
    // signal. The wait comes before the files are removed, so ser2net has ended by then.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    std::remove(config.c_str());
    std::remove((config + ".pid").c_str());
  }
};

std::unique_ptr<Ser2net> StartSer2net(const std::string& device, long baud, bool chardelay) {
  auto server = std::make_unique<Ser2net>();
  server->raw = FreePort();
  server->telnet = FreePort();
  server->config = "/tmp/journex-bench-ser2net-" + std::to_string(::getpid()) + ".yaml";
  // The end of a connector entry, used for both connections: at 1200 baud, the device followed by
  // ",1200n81,local". Without the character delay an options block follows, indented to belong to
  // the same connection.
  const std::string line = device + "," + std::to_string(baud) + "n81,local" +
                           (chardelay ? "" : "\n  options:\n    chardelay: false");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before ser2net is started to read it.
  std::ofstream(server->config) << "connection: &raw\n  accepter: tcp,127.0.0.1," << server->raw
                                << "\n  connector: serialdev," << line
                                << "\nconnection: &telnet\n  accepter: telnet(rfc2217),tcp,"
                                   "127.0.0.1,"
                                << server->telnet << "\n  connector: serialdev," << line << "\n";
  // ser2net removes its pid file when it ends: a file of its own, never a
  // device such as /dev/null.
  const std::string pid_file = server->config + ".pid";
  server->pid = Spawn({"ser2net", "-n", "-u", "-c", server->config, "-P", pid_file});
  // Polls until both ports listen, for at most 500 waits of 10 ms, about 5 s, and then returns
  // either way.
  for (int i = 0; i < 500 && !(Listening(server->raw) && Listening(server->telnet)); ++i)
    std::this_thread::sleep_for(10ms);
  return server;
}

// A proxy on 127.0.0.1 that passes every byte on `delay` after it came,
// both ways, to 127.0.0.1:`upstream`. One connection.
class DelayingProxy {
 public:
  // Listens before the thread starts, so port() is already valid when the constructor returns, and
  // a client may connect before Run gets to accept it.
  DelayingProxy(std::uint16_t upstream, std::chrono::milliseconds delay)
      : upstream_(upstream), delay_(delay) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &size);
    port_ = ntohs(where.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~DelayingProxy() {
    // The order matters: Run sees the flag within one of its short waits, the join lets it finish,
    // and only then is the listener it polls closed.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }

 private:
  struct Direction {
    int from, to;
    // Bytes with the time each is due. The delay is the same for all, so the queue is in order of
    // due time and looking at its front is enough.
    std::deque<std::pair<Clock::time_point, std::uint8_t>> queue;
    bool ended = false;
  };

  void Run() {
    pollfd wait{.fd = listener_, .events = POLLIN, .revents = 0};
    // Waits in steps of 50 ms, so that a proxy nobody connects to still notices stop_.
    while (!stop_ && ::poll(&wait, 1, 50) == 0) {
    }
    if (stop_)
      return;
    const int client = ::accept(listener_, nullptr, nullptr);
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    where.sin_port = htons(upstream_);
    ::connect(server, reinterpret_cast<sockaddr*>(&where), sizeof where);
    // Run sends one byte per call. With Nagle's algorithm on, small segments could wait for an
    // acknowledgement and add a delay beyond the one being measured.
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Direction up{.from = client, .to = server, .queue = {}, .ended = false};
    Direction down{.from = server, .to = client, .queue = {}, .ended = false};
    while (!stop_ && !(up.ended && down.ended && up.queue.empty() && down.queue.empty())) {
      const Clock::time_point now = Clock::now();
      // Wake after 20 ms at the latest to look at stop_ again, or sooner if a queued byte falls
      // due before that.
      Clock::time_point next = now + 20ms;
      for (Direction* d : {&up, &down}) {
        while (!d->queue.empty() && d->queue.front().first <= now) {
          ::send(d->to, &d->queue.front().second, 1, MSG_NOSIGNAL);
          d->queue.pop_front();
        }
        if (!d->queue.empty())
          next = std::min(next, d->queue.front().first);
        // The end of the stream is passed on only after the last held byte, and only for this
        // direction; the other one goes on.
        if (d->ended && d->queue.empty())
          ::shutdown(d->to, SHUT_WR);
      }
      // A direction that has ended asks for no input: a socket at its end stays readable and would
      // wake ppoll at once every time.
      pollfd fds[2] = {{.fd = up.from, .events = static_cast<short>(up.ended ? 0 : POLLIN),
                        .revents = 0},
                       {.fd = down.from, .events = static_cast<short>(down.ended ? 0 : POLLIN),
                        .revents = 0}};
      const auto wait_ms = std::chrono::duration_cast<std::chrono::microseconds>(next - now);
      // The count is in microseconds, despite its name, and becomes nanoseconds here. It is at
      // most 20 ms, or 20,000,000 ns, so the seconds field can stay 0. The lower bound of 0 covers
      // a byte already due.
      const timespec timeout{0, std::max<long>(wait_ms.count(), 0) * 1000};
      ::ppoll(fds, 2, &timeout, nullptr);
      for (int i = 0; i < 2; ++i) {
        Direction& d = i == 0 ? up : down;
        if (fds[i].revents == 0)
          continue;
        std::uint8_t buffer[512];
        const ssize_t got = ::recv(d.from, buffer, sizeof buffer, MSG_DONTWAIT);
        // An error ends the direction just as an orderly close does. Bytes already queued are
        // still sent when due.
        if (got <= 0) {
          d.ended = true;
          continue;
        }
        // All bytes of one read share a due time, so a burst leaves as a burst. With a delay of
        // 200 ms, a byte and the answer to it take 400 ms more than without the proxy.
        const Clock::time_point due = Clock::now() + delay_;
        for (ssize_t k = 0; k < got; ++k)
          d.queue.emplace_back(due, buffer[k]);
      }
    }
    ::close(client);
    ::close(server);
  }

  std::uint16_t upstream_;
  std::chrono::milliseconds delay_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  // Atomic because the destructor sets it while the proxy's thread reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

const char* OutcomeName(journex::TransferOutcome outcome) {
  switch (outcome) {
    case journex::TransferOutcome::kComplete:
      return "complete";
    case journex::TransferOutcome::kIncomplete:
      return "incomplete";
    case journex::TransferOutcome::kNoAnswer:
      return "no answer";
    case journex::TransferOutcome::kCancelled:
      return "cancelled";
  }
  return "?";
}

// range(0): 0 raw through ser2net, 1 RFC 2217 through ser2net, 2 raw
// through ser2net behind the delaying proxy; range(1): baud; range(2):
// the proxy's delay in milliseconds; range(3): 1 for ser2net's default
// character delay, 0 for none.
void BM_NetworkTransfer(benchmark::State& state) {
  const long kind = state.range(0);
  const long baud = state.range(1);
  const auto delay = std::chrono::milliseconds(state.range(2));
  const bool chardelay = state.range(3) != 0;
  for (auto _ : state) {
    // The simulator comes first, since its device name goes into ser2net's configuration; the
    // proxy comes last, since it needs the raw port.
    const Simulator sim = StartSimulator(baud);
    const std::unique_ptr<Ser2net> server = StartSer2net(sim.device, baud, chardelay);
    // Declared after server, so it is destroyed first and its connection is closed before ser2net
    // is stopped.
    std::optional<DelayingProxy> proxy;
    if (kind == 2)
      proxy.emplace(server->raw, delay);
    const std::string address =
        kind == 1 ? "rfc2217://127.0.0.1:" + std::to_string(server->telnet)
                  : "socket://127.0.0.1:" + std::to_string(kind == 2 ? proxy->port() : server->raw);
    journex::JournalImage image{};
    journex::TransferResult result;
    long received = 0, sent = 0, timeouts = 0;
    double elapsed = 0, total = 0;
    journex::RunOnPosixTransferThread([&] {
      journex::PortOpening opening =
          journex::OpenNetworkPort({.device = address, .baud = static_cast<int>(baud)});
      // The counts, times and result then keep their initial values, and the run is still
      // reported.
      if (!opening.port)
        return;
      opening.port->Purge();
      CountingLink link(*opening.port);
      const auto start = Clock::now();
      result = journex::ReceiveJournal(link, image);
      const auto end = Clock::now();
      // link ends with this lambda, so its counts are copied out.
      received = link.received;
      sent = link.sent;
      timeouts = link.timeouts;
      // The stamp is taken when the first byte has already crossed the line, so its own 10 bits
      // are added back: 8.3 ms at 1200 baud, 2.1 ms at 4800.
      elapsed = std::chrono::duration<double>(end - link.first_byte).count() + 10.0 / baud;
      total = std::chrono::duration<double>(end - start).count();
    });
    ::kill(sim.pid, SIGTERM);
    ::waitpid(sim.pid, nullptr, 0);
    // Whether what the transfer stored is the journal the panel sent.
    std::ifstream sent_file(SentImageFile(), std::ios::binary);
    const std::string sent_image{std::istreambuf_iterator<char>(sent_file),
                                 std::istreambuf_iterator<char>()};
    std::remove(SentImageFile().c_str());
    // A packet fills 128 bytes of the image, so 42 packets give 5376 bytes to compare, never more
    // than the image holds.
    const std::size_t stored = std::min<std::size_t>(result.packets * 128, image.size());
    // The size is checked first, since equal would otherwise read past the end of a shorter sent
    // image.
    const bool same = sent_image.size() >= stored &&
                      std::equal(image.begin(), image.begin() + static_cast<long>(stored),
                                 reinterpret_cast<const std::uint8_t*>(sent_image.data()));
    // Both directions are added up, as if the bytes crossed one after another: 4800 bytes at 4800
    // baud make 10 s.
    const double wire = static_cast<double>(received + sent) * 10.0 / baud;
    // Manual time, so starting the simulator and ser2net does not count. The floor of 1 ms keeps
    // the time above zero when nothing was measured.
    state.SetIterationTime(std::max(elapsed, 1e-3));
    state.counters["elapsed/wire"] = wire > 0 ? elapsed / wire : 0;
    state.counters["packets"] = result.packets;
    std::printf("%-8s %5ld baud, %-13s delay %3ld ms: %s, %u packets%s, %ld bytes, %ld receives "
                "timed out, wire %.3f s, elapsed %.3f s (from the start %.3f s), elapsed/wire "
                "%.4f\n",
                kind == 0 ? "raw" : kind == 1 ? "rfc2217" : "proxied", baud,
                chardelay ? "chardelay on," : "chardelay off,",
                static_cast<long>(delay.count()), OutcomeName(result.outcome), result.packets,
                same ? " as sent" : " NOT as sent",
                received + sent, timeouts, wire, elapsed, total, wire > 0 ? elapsed / wire : 0);
    std::fflush(stdout);
  }
}

// The arguments follow the order given above BM_NetworkTransfer: {2, 4800, 50, 0} is the proxied
// raw port at 4800 baud, 50 ms each way, with the character delay off.
BENCHMARK(BM_NetworkTransfer)
    ->Args({0, 1200, 0, 1})
    ->Args({1, 1200, 0, 1})
    ->Args({0, 4800, 0, 1})
    ->Args({1, 4800, 0, 0})
    ->Args({2, 4800, 50, 0})
    ->Args({2, 4800, 200, 0})
    ->Args({2, 1200, 50, 0})
    ->Args({2, 1200, 200, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
