// A full 124-packet transfer (960 events) from o340-sim over a
// pseudo-terminal, with the simulator pacing the line at 1200, 4800 and
// 115200 baud. Reports the time from the first byte to the end of the
// transfer divided by the time the bytes that crossed the line take on the
// wire (10 bits a byte): 1.0 means the PC side adds no stalls of its own.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "link/serial/panel_port.hpp"
#include "link/transfer.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Counts what crosses the line and notes when the first byte arrived.
class CountingLink : public journex::ByteLink {
 public:
  explicit CountingLink(journex::ByteLink& line) : line_(line) {}
  std::optional<std::uint8_t> ReceiveByte() override {
    auto byte = line_.ReceiveByte();
    if (byte) {
      if (received == 0)
        first_byte = Clock::now();
      ++received;
    }
    return byte;
  }
  void SendByte(std::uint8_t byte) override {
    line_.SendByte(byte);
    ++sent;
  }
  long received = 0;
  long sent = 0;
  Clock::time_point first_byte;

 private:
  journex::ByteLink& line_;
};

struct Simulator {
  pid_t pid = -1;
  std::string device;
};

Simulator StartSimulator(long baud) {
  int out[2];
  if (::pipe(out) != 0)
    throw std::runtime_error("pipe");
  Simulator sim;
  sim.pid = ::fork();
  if (sim.pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    const std::string rate = std::to_string(baud);
    ::execl(O340_SIM, O340_SIM, "--pty", "--baud", rate.c_str(), "--events", "960", "--seed", "7",
            "--start-delay-ms", "1000", "--linger-ms", "300", "-q", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n')
    sim.device += c;
  ::close(out[0]);
  return sim;
}

void BM_Transfer(benchmark::State& state) {
  const long baud = state.range(0);
  for (auto _ : state) {
    const Simulator sim = StartSimulator(baud);
    journex::JournalImage image{};
    journex::TransferResult result;
    long received = 0, sent = 0;
    double elapsed = 0;
    journex::RunOnTransferThread([&] {
      journex::PanelPort port({.device = sim.device, .baud = static_cast<int>(baud)});
      port.Purge();
      CountingLink link(port);
      result = journex::ReceiveJournal(link, image);
      const auto end = Clock::now();
      received = link.received;
      sent = link.sent;
      // The first byte had crossed the line when it arrived.
      elapsed = std::chrono::duration<double>(end - link.first_byte).count() + 10.0 / baud;
    });
    ::waitpid(sim.pid, nullptr, 0);
    if (result.outcome != journex::TransferOutcome::kComplete || result.packets != 124) {
      state.SkipWithError("the transfer did not complete");
      return;
    }
    const double wire = static_cast<double>(received + sent) * 10.0 / baud;
    state.SetIterationTime(elapsed);
    state.counters["bytes"] = static_cast<double>(received + sent);
    state.counters["wire_s"] = wire;
    state.counters["elapsed_s"] = elapsed;
    state.counters["elapsed/wire"] = elapsed / wire;
    std::printf("%6ld baud: %ld bytes, wire %.3f s, elapsed %.3f s, elapsed/wire %.4f\n", baud,
                received + sent, wire, elapsed, elapsed / wire);
    std::fflush(stdout);
  }
}

// A fast line takes about 1.6 s, where one scheduling hiccup of the machine
// shows; five repetitions give its median. The slow lines run once.
BENCHMARK(BM_Transfer)
    ->Arg(115200)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_Transfer)
    ->Arg(4800)
    ->Arg(1200)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
