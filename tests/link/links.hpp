// In-process lines for the transfer: a scripted one and one with the
// simulated panel at the other end. Neither waits: a receive that finds no
// byte returns at once, and the panel's clock moves by a byte time per byte
// and by 110 ms per such receive.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "link/byte_link.hpp"
#include "link/opened_port.hpp"
#include "link/transfer.hpp"
#include "panel.hpp"

namespace journex::test {

// Plays a list of receives (a missing value is a time-out), then time-outs
// for ever; Feed adds to the list. A purge drops what is left of it; once
// closed, it gives nothing and keeps nothing it is sent. Every operation is
// logged: 'R' receive, 'S' send, 'P' purge, 'C' close.
class ScriptedLink : public OpenedPort {
 public:
  using Script = std::vector<std::optional<std::uint8_t>>;
  explicit ScriptedLink(Script script = {}) : script_(script.begin(), script.end()) {}

  std::optional<std::uint8_t> ReceiveByte() override {
    ++receives;
    log += 'R';
    if (closed_ || script_.empty())
      return std::nullopt;
    const auto byte = script_.front();
    script_.pop_front();
    return byte;
  }
  void SendByte(std::uint8_t byte) override {
    log += 'S';
    if (!closed_)
      sent.push_back(byte);
  }
  void Purge() override {
    log += 'P';
    script_.clear();
  }
  void Close() override {
    log += 'C';
    closed_ = true;
  }
  void Feed(std::uint8_t byte) { script_.push_back(byte); }
  bool ScriptDone() const { return script_.empty(); }

  unsigned receives = 0;
  std::string log;
  std::vector<std::uint8_t> sent;

 private:
  std::deque<std::optional<std::uint8_t>> script_;
  bool closed_ = false;
};

// Script pieces.
inline void Append(ScriptedLink::Script& script, std::size_t count, std::uint8_t byte) {
  script.insert(script.end(), count, byte);
}
inline void AppendPacket(ScriptedLink::Script& script, const Packet& packet) {
  script.insert(script.end(), packet.begin(), packet.end());
}
// The six echoes the PC reads back while acknowledging a packet.
inline void AppendEchoes(ScriptedLink::Script& script, unsigned index) {
  const Acknowledgement ack = BuildAcknowledgement(index);
  script.insert(script.end(), ack.begin(), ack.end());
}

// The simulated panel on a line at 4800 baud, after an optional prefix of
// bytes that reach the PC first.
class PanelLink : public ByteLink {
 public:
  PanelLink(const JournalImage& image, const o340::PanelOptions& options,
            std::vector<std::uint8_t> prefix = {})
      : panel(image, options), prefix_(prefix.begin(), prefix.end()) {}

  std::optional<std::uint8_t> ReceiveByte() override {
    log += 'R';
    if (!prefix_.empty()) {
      const std::uint8_t byte = prefix_.front();
      prefix_.pop_front();
      now_ += kByteTime;
      return byte;
    }
    panel.Advance(now_);
    if (auto byte = panel.TakeByte(now_ + kByteTime)) {
      now_ += kByteTime;
      return byte;
    }
    now_ += std::chrono::milliseconds(110);
    return std::nullopt;
  }
  void SendByte(std::uint8_t byte) override {
    log += 'S';
    sent.push_back(byte);
    now_ += kByteTime;
    panel.ByteFromPc(byte);
  }

  o340::Time Now() const { return now_; }

  o340::PanelSession panel;
  std::string log;
  std::vector<std::uint8_t> sent;

 private:
  static constexpr o340::Time kByteTime = std::chrono::microseconds(10'000'000 / 4800);
  std::deque<std::uint8_t> prefix_;
  o340::Time now_{};
};

}  // namespace journex::test
