// The client's side of Telnet with the COM port control option (RFC 854,
// RFC 2217), as a byte-stream codec with no socket of its own: what to
// send to set the remote serial line up, how a data byte is sent, and what
// the bytes from the server carry (line data, and the server's answers).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace journex {

namespace telnet {
inline constexpr std::uint8_t kIac = 0xFF;
inline constexpr std::uint8_t kDont = 0xFE;
inline constexpr std::uint8_t kDo = 0xFD;
inline constexpr std::uint8_t kWont = 0xFC;
inline constexpr std::uint8_t kWill = 0xFB;
inline constexpr std::uint8_t kSb = 0xFA;
inline constexpr std::uint8_t kSe = 0xF0;
inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kComPortOption = 44;
// COM port option commands from the client; the server answers each with
// its number + 100.
inline constexpr std::uint8_t kSetBaudRate = 1;
inline constexpr std::uint8_t kSetDataSize = 2;
inline constexpr std::uint8_t kSetParity = 3;
inline constexpr std::uint8_t kSetStopSize = 4;
inline constexpr std::uint8_t kSetControl = 5;
inline constexpr std::uint8_t kPurgeData = 12;
inline constexpr std::uint8_t kServerReply = 100;
// Values.
inline constexpr std::uint8_t kParityNone = 1;
inline constexpr std::uint8_t kStopBitsOne = 1;
inline constexpr std::uint8_t kNoFlowControl = 1;         // outbound (and both)
inline constexpr std::uint8_t kNoInboundFlowControl = 14;
inline constexpr std::uint8_t kDtrOn = 8;
inline constexpr std::uint8_t kRtsOn = 11;
inline constexpr std::uint8_t kPurgeBoth = 3;
}  // namespace telnet

class TelnetComPortCodec {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // The line the remote port is set to: `baud`, 8 data bits, no parity,
  // one stop bit, no flow control, DTR and RTS raised.
  explicit TelnetComPortCodec(int baud) : baud_(baud) {}

  // The first bytes to the server: the client will use the COM port
  // option and binary transmission both ways. The line's settings follow
  // as soon as the server agrees to the option (from Receive).
  Bytes Greeting();

  // `byte` as it is sent: 0xFF doubled. The line's bytes go as they are
  // otherwise (binary transmission is asked for both ways; a server that
  // does not take it still gets them unchanged, as serial servers expect).
  void Encode(std::uint8_t byte, Bytes& out) const;

  // Asks the server to drop what waits in both directions of its line.
  Bytes PurgeRequest() const;

  // Bytes from the server: line data is appended to `data`, whatever has
  // to be answered to `replies` (option answers, and the settings once the
  // option is agreed).
  void Receive(const std::uint8_t* bytes, std::size_t size, std::deque<std::uint8_t>& data,
               Bytes& replies);

  enum class Agreement { kAsked, kAgreed, kRefused };
  // Whether the server takes COM port control commands.
  Agreement ComPortOption() const { return com_port_; }
  // The speed the server reports having set, once it has answered.
  std::optional<std::uint32_t> ReportedBaud() const { return reported_baud_; }
  // How many purge requests the server has confirmed.
  unsigned PurgesConfirmed() const { return purges_confirmed_; }

  // The settings subnegotiations, in the order they are sent.
  Bytes Settings() const;

 private:
  enum class Option { kNo, kAsked, kYes };
  void Command(std::uint8_t verb, std::uint8_t option, Bytes& replies);
  void Subnegotiation();
  Option& Ours(std::uint8_t option);
  Option& Theirs(std::uint8_t option);

  int baud_;
  Agreement com_port_ = Agreement::kAsked;
  std::optional<std::uint32_t> reported_baud_;
  unsigned purges_confirmed_ = 0;
  // Options this side performs and the server performs.
  Option our_binary_ = Option::kNo, our_com_port_ = Option::kNo, our_sga_ = Option::kNo;
  Option their_binary_ = Option::kNo, their_sga_ = Option::kNo, unsupported_ = Option::kNo;
  // Receiving.
  enum class State { kData, kIac, kVerb, kSb, kSbIac };
  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  std::vector<std::uint8_t> sb_;
};

}  // namespace journex
