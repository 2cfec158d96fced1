// The network port's parts that need no connection: its addresses, the
// Telnet COM port codec, and what the system's connect errors mean.
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "link/net/net_address.hpp"
#include "link/net/tcp_socket_errors.hpp"
#include "link/net/telnet_com_port.hpp"

#ifdef _WIN32
#include <winsock2.h>
#endif

namespace journex {
namespace {

using Bytes = TelnetComPortCodec::Bytes;
namespace tn = telnet;

TEST(NetworkAddress, GoodAddressesGiveTheirKindHostAndPort) {
  struct Case {
    std::string text;
    NetworkProtocol protocol;
    std::string host;
    unsigned port;
  };
  // Between them the cases show that the scheme's case does not matter, that brackets are taken
  // off an IPv6 host while its zone stays, that one closing slash is allowed, and that ports 1 and
  // 65535 are both valid.
  const Case cases[] = {
      {"socket://192.168.1.50:4001", NetworkProtocol::kRawTcp, "192.168.1.50", 4001},
      {"rfc2217://panel.example.org:2217", NetworkProtocol::kTelnetComPort, "panel.example.org",
       2217},
      {"RFC2217://10.0.0.5:23", NetworkProtocol::kTelnetComPort, "10.0.0.5", 23},
      {"socket://[::1]:7000", NetworkProtocol::kRawTcp, "::1", 7000},
      {"rfc2217://[fe80::1%eth0]:65535", NetworkProtocol::kTelnetComPort, "fe80::1%eth0", 65535},
      {"socket://localhost:1/", NetworkProtocol::kRawTcp, "localhost", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(IsNetworkAddress(c.text));
    const std::optional<NetworkAddress> address = ParseNetworkAddress(c.text);
    // The checks below dereference the address, so the test must stop here if there is none.
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->protocol, c.protocol);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
}

// The scheme alone makes a text a network address. A mistyped one therefore counts as a bad
// address and is not taken for a device path. The ports 0 and 65536 lie just outside the valid
// range, and an IPv6 host without brackets is refused because its colons cannot be told from the
// one before the port.
TEST(NetworkAddress, BadAddressesAreNetworkAddressesWithoutAHostAndPort) {
  for (const std::string text :
       {"socket://", "socket://host", "socket://:4001", "socket://host:", "socket://host:0",
        "socket://host:65536", "socket://host:40a1", "socket://host:123456", "socket://::1:4001",
        "socket://[::1]4001", "socket://[::1", "socket://[host]:4001", "rfc2217://my host:4001",
        "rfc2217://host/x:4001"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(IsNetworkAddress(text));
    EXPECT_FALSE(ParseNetworkAddress(text).has_value());
  }
  // These are left to the device opener: socket:/ lacks its second slash, and the other schemes
  // are not ones the port knows.
  for (const std::string text : {"com 1", "/dev/ttyUSB0", "\\\\.\\COM3", "socket:/host:1",
                                 "tcp://host:4001", "telnet://host:23"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(IsNetworkAddress(text));
    EXPECT_FALSE(ParseNetworkAddress(text).has_value());
  }
}

// What the server's bytes carry, fed in one piece and byte by byte.
struct Fed {
  // Bytes for the reader of the line, with the Telnet commands taken out.
  std::deque<std::uint8_t> data;
  // Bytes the codec wants sent back to the server.
  Bytes replies;
};
// Feeding single bytes makes the codec keep its place inside a command from one call to the next.
// All calls share the same two containers, so Receive has to append to them and not replace what
// they hold.
Fed Feed(TelnetComPortCodec& codec, const Bytes& bytes, bool byte_by_byte) {
  Fed fed;
  if (byte_by_byte)
    for (const std::uint8_t byte : bytes)
      codec.Receive(&byte, 1, fed.data, fed.replies);
  else
    codec.Receive(bytes.data(), bytes.size(), fed.data, fed.replies);
  return fed;
}

TEST(TelnetComPort, TheClientOffersTheOptionAndSetsTheLineUpOnceItIsAgreed) {
  TelnetComPortCodec codec(4800);
  EXPECT_EQ(codec.Greeting(), (Bytes{tn::kIac, tn::kWill, tn::kComPortOption, tn::kIac, tn::kWill,
                                     tn::kBinary, tn::kIac, tn::kDo, tn::kBinary}));
  EXPECT_EQ(codec.ComPortOption(), TelnetComPortCodec::Agreement::kAsked);
  // 4800 = 0x000012C0, then 8 data bits, no parity, one stop bit, no flow
  // control either way, DTR on, RTS on.
  auto sb = [](std::initializer_list<std::uint8_t> body) {
    // Wraps a body as IAC SB option, body, IAC SE. It does not double 0xFF, so it suits only
    // bodies without that byte.
    Bytes out = {tn::kIac, tn::kSb, tn::kComPortOption};
    out.insert(out.end(), body);
    out.insert(out.end(), {tn::kIac, tn::kSe});
    return out;
  };
  Bytes settings;
  // The first number of each body is the command. The last four share command 5 and differ only in
  // the value, so their order matters to the comparison.
  for (const Bytes& part : {sb({1, 0x00, 0x00, 0x12, 0xC0}), sb({2, 8}), sb({3, 1}), sb({4, 1}),
                            sb({5, 1}), sb({5, 14}), sb({5, 8}), sb({5, 11})})
    settings.insert(settings.end(), part.begin(), part.end());
  EXPECT_EQ(codec.Settings(), settings);

  // The server's DO is what releases the settings: they come back as the reply to it.
  const Fed fed = Feed(codec, {tn::kIac, tn::kDo, tn::kComPortOption}, false);
  EXPECT_EQ(codec.ComPortOption(), TelnetComPortCodec::Agreement::kAgreed);
  EXPECT_EQ(fed.replies, settings);  // our own offer needs no answer
  EXPECT_TRUE(fed.data.empty());
  // A speed whose bytes hold 0xFF is sent with it doubled.
  const Bytes odd = TelnetComPortCodec(0x0100FF).Settings();
  // The first request takes 11 bytes where a speed without 0xFF takes 10, because the last speed
  // byte is sent twice.
  EXPECT_EQ(Bytes(odd.begin(), odd.begin() + 11),
            (Bytes{tn::kIac, tn::kSb, tn::kComPortOption, 1, 0x00, 0x01, 0x00, 0xFF, 0xFF, tn::kIac,
                   tn::kSe}));
}

TEST(TelnetComPort, ServerBytesGiveTheLineDataAndTheAnswersWhateverTheirPieces) {
  for (const bool byte_by_byte : {false, true}) {
    SCOPED_TRACE(byte_by_byte ? "byte by byte" : "in one piece");
    // Each pass needs a new codec, as the reported speed and the purge count stay with it.
    TelnetComPortCodec codec(1200);
    // The greeting asks for binary mode, which makes the server's later WILL an answer. It needs
    // no reply, unlike an offer the codec did not ask for.
    codec.Greeting();
    // The server's reply codes are the client's plus 100: 101 answers the speed and 112 the purge.
    // In the last command the doubled 0xFF is a value and only IAC SE ends it; 0x42 then shows
    // that the codec is back to reading data.
    const Bytes from_server = {
        0x55, tn::kIac, tn::kIac, 0x7F,                           // data, 0xFF doubled
        tn::kIac, tn::kWill, 1,                                   // will echo: refused
        tn::kIac, tn::kDo, 24,                                    // do terminal type: refused
        tn::kIac, tn::kWill, tn::kBinary,                         // the answer to our DO
        tn::kIac, tn::kSb, tn::kComPortOption, 101, 0, 0, 4, 0xB0, tn::kIac, tn::kSe,  // 1200
        0x0D, 0x00, 0x0A,                                         // data as it is
        tn::kIac, tn::kSb, tn::kComPortOption, 112, 3, tn::kIac, tn::kSe,  // purge done
        tn::kIac, 0xF1,                                           // NOP
        tn::kIac, tn::kSb, tn::kComPortOption, 107, tn::kIac, tn::kIac, tn::kIac, tn::kSe,
        0x42};
    const Fed fed = Feed(codec, from_server, byte_by_byte);
    EXPECT_EQ(Bytes(fed.data.begin(), fed.data.end()),
              (Bytes{0x55, 0xFF, 0x7F, 0x0D, 0x00, 0x0A, 0x42}));
    // Only the two unwanted options are answered. The binary answer, the notices and the NOP bring
    // no reply.
    EXPECT_EQ(fed.replies, (Bytes{tn::kIac, tn::kDont, 1, tn::kIac, tn::kWont, 24}));
    // The four bytes are read with the highest first: 4 * 256 + 0xB0 = 1200.
    EXPECT_EQ(codec.ReportedBaud(), 1200u);
    EXPECT_EQ(codec.PurgesConfirmed(), 1u);
  }
}

TEST(TelnetComPort, AServerThatRefusesTheOptionIsNoted) {
  TelnetComPortCodec codec(1200);
  codec.Greeting();
  const Fed fed = Feed(codec, {tn::kIac, tn::kDont, tn::kComPortOption}, false);
  EXPECT_EQ(codec.ComPortOption(), TelnetComPortCodec::Agreement::kRefused);
  // A refusal gets no answer, and the settings are not sent either, since the server would not
  // understand them.
  EXPECT_TRUE(fed.replies.empty());
  // No report gives an empty value, which a caller can tell from a reported speed.
  EXPECT_FALSE(codec.ReportedBaud().has_value());
}

TEST(TelnetComPort, DataBytesAreSentAsTheyAreAndOnly0xFFIsDoubled) {
  const TelnetComPortCodec codec(1200);
  Bytes out;
  // Encode adds to the output, so six bytes in a row become seven. 0xFE is there to show that the
  // neighbour of 0xFF is not doubled.
  for (const std::uint8_t byte : {0x00, 0x0D, 0x0A, 0xFF, 0xFE, 0x55})
    codec.Encode(byte, out);
  EXPECT_EQ(out, (Bytes{0x00, 0x0D, 0x0A, 0xFF, 0xFF, 0xFE, 0x55}));
  // Command 12 is the request whose confirmation arrives as 112 in the test above.
  EXPECT_EQ(codec.PurgeRequest(),
            (Bytes{tn::kIac, tn::kSb, tn::kComPortOption, 12, 3, tn::kIac, tn::kSe}));
}

TEST(ConnectErrors, EachErrorMeansItsFailure) {
#ifdef _WIN32
  // Winsock has error numbers of its own, so each system gets its own table. The last entry stands
  // for errors without a meaning of their own, which become kOther.
  const std::pair<int, ConnectFailure> cases[] = {
      {WSAECONNREFUSED, ConnectFailure::kRefused},  {WSAENETUNREACH, ConnectFailure::kUnreachable},
      {WSAEHOSTUNREACH, ConnectFailure::kUnreachable}, {WSAETIMEDOUT, ConnectFailure::kTimedOut},
      {WSAEACCES, ConnectFailure::kOther}};
#else
  // ENETDOWN and EADDRNOTAVAIL also count as unreachable here, while EACCES falls through to
  // kOther.
  const std::pair<int, ConnectFailure> cases[] = {
      {ECONNREFUSED, ConnectFailure::kRefused},  {ENETUNREACH, ConnectFailure::kUnreachable},
      {EHOSTUNREACH, ConnectFailure::kUnreachable}, {ENETDOWN, ConnectFailure::kUnreachable},
      {EADDRNOTAVAIL, ConnectFailure::kUnreachable}, {ETIMEDOUT, ConnectFailure::kTimedOut},
      {EACCES, ConnectFailure::kOther}};
#endif
  for (const auto& [error, failure] : cases) {
    SCOPED_TRACE(error);
    EXPECT_EQ(ConnectFailureOfError(error), failure);
  }
  // Of several addresses, the most telling failure is reported.
  EXPECT_EQ(MoreTellingFailure(ConnectFailure::kTimedOut, ConnectFailure::kRefused),
            ConnectFailure::kRefused);
  // The refusal is the first argument here and the second above, so it wins from either place.
  EXPECT_EQ(MoreTellingFailure(ConnectFailure::kRefused, ConnectFailure::kUnreachable),
            ConnectFailure::kRefused);
  // Even a time-out says more than kOther.
  EXPECT_EQ(MoreTellingFailure(ConnectFailure::kOther, ConnectFailure::kTimedOut),
            ConnectFailure::kTimedOut);
}

}  // namespace
}  // namespace journex
