/*
 * Builds the commands that set up a remote serial line over Telnet and takes the server's byte
 * stream apart. Receive runs each byte through a state machine that keeps its place between calls,
 * so a command may be split anywhere across reads. Line data goes to the caller's queue, while
 * negotiation goes through Command, whose answers the caller must send. Greeting comes first and
 * marks its offers as asked, so that the server's consent is not answered again. Consent to the
 * COM port option puts the line settings into the replies.
 */
#include "link/net/telnet_com_port.hpp"

namespace journex {

using namespace telnet;

namespace {

// A value byte of 0xFF is doubled, or the server would take it for the start of a command. A speed
// of 65280 (00 00 FF 00) therefore goes out as 00 00 FF FF 00.
void AppendSubnegotiation(TelnetComPortCodec::Bytes& out, std::uint8_t command,
                          std::initializer_list<std::uint8_t> value) {
  out.insert(out.end(), {kIac, kSb, kComPortOption, command});
  for (const std::uint8_t byte : value) {
    out.push_back(byte);
    if (byte == kIac)
      out.push_back(kIac);
  }
  out.insert(out.end(), {kIac, kSe});
}

}  // namespace

TelnetComPortCodec::Bytes TelnetComPortCodec::Greeting() {
  our_com_port_ = Option::kAsked;
  our_binary_ = Option::kAsked;
  their_binary_ = Option::kAsked;
  return {kIac, kWill, kComPortOption, kIac, kWill, kBinary, kIac, kDo, kBinary};
}

// The speed goes as four bytes, highest first: 115200 is 00 01 C2 00.
TelnetComPortCodec::Bytes TelnetComPortCodec::Settings() const {
  Bytes out;
  const auto baud = static_cast<std::uint32_t>(baud_);
  AppendSubnegotiation(out, kSetBaudRate,
                       {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
                        static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)});
  AppendSubnegotiation(out, kSetDataSize, {8});
  AppendSubnegotiation(out, kSetParity, {kParityNone});
  AppendSubnegotiation(out, kSetStopSize, {kStopBitsOne});
  // Each control command carries one value, so flow control each way, DTR and RTS take four
  // commands.
  AppendSubnegotiation(out, kSetControl, {kNoFlowControl});
  AppendSubnegotiation(out, kSetControl, {kNoInboundFlowControl});
  AppendSubnegotiation(out, kSetControl, {kDtrOn});
  AppendSubnegotiation(out, kSetControl, {kRtsOn});
  return out;
}

// Changes nothing here. To see the confirmation, compare PurgesConfirmed with its value from
// before the request was sent.
TelnetComPortCodec::Bytes TelnetComPortCodec::PurgeRequest() const {
  Bytes out;
  AppendSubnegotiation(out, kPurgeData, {kPurgeBoth});
  return out;
}

void TelnetComPortCodec::Encode(std::uint8_t byte, Bytes& out) const {
  out.push_back(byte);
  if (byte == kIac)
    out.push_back(kIac);
}

TelnetComPortCodec::Option& TelnetComPortCodec::Ours(std::uint8_t option) {
  switch (option) {
    case kBinary:
      return our_binary_;
    case kComPortOption:
      return our_com_port_;
    case kSuppressGoAhead:
      return our_sga_;
    default:
      // Reset at each look-up, so an option not handled here always appears as off and every
      // request to turn it on is refused, whatever Command stored last time.
      unsupported_ = Option::kNo;
      return unsupported_;
  }
}

TelnetComPortCodec::Option& TelnetComPortCodec::Theirs(std::uint8_t option) {
  switch (option) {
    case kBinary:
      return their_binary_;
    case kSuppressGoAhead:
      return their_sga_;
    default:
      unsupported_ = Option::kNo;
      return unsupported_;
  }
}

// Answers only a request that changes something. Confirming a state already in force could set
// both sides answering each other without end.
void TelnetComPortCodec::Command(std::uint8_t verb, std::uint8_t option, Bytes& replies) {
  const bool ours_supported =
      option == kBinary || option == kComPortOption || option == kSuppressGoAhead;
  const bool theirs_supported = option == kBinary || option == kSuppressGoAhead;
  switch (verb) {
    case kDo: {
      Option& state = Ours(option);
      if (state == Option::kNo) {
        replies.insert(replies.end(), {kIac, ours_supported ? kWill : kWont, option});
        if (ours_supported)
          state = Option::kYes;
      } else {
        state = Option::kYes;  // the answer to our own offer
      }
      // The settings follow the WILL, if one was needed, and go once per agreement: a repeated DO
      // sends nothing more, but a DO after a refusal sends them again.
      if (option == kComPortOption && com_port_ != Agreement::kAgreed) {
        com_port_ = Agreement::kAgreed;
        const Bytes settings = Settings();
        replies.insert(replies.end(), settings.begin(), settings.end());
      }
      break;
    }
    case kDont: {
      Option& state = Ours(option);
      // A DONT that declines an offer still in the asked state needs no answer; one that ends an
      // option in use is acknowledged with WONT.
      if (state == Option::kYes)
        replies.insert(replies.end(), {kIac, kWont, option});
      state = Option::kNo;
      if (option == kComPortOption)
        com_port_ = Agreement::kRefused;
      break;
    }
    case kWill: {
      Option& state = Theirs(option);
      // The mirror of DO for what the server offers. The COM port option is not supported in this
      // direction, so a WILL for it gets DONT.
      if (state == Option::kNo) {
        replies.insert(replies.end(), {kIac, theirs_supported ? kDo : kDont, option});
        if (theirs_supported)
          state = Option::kYes;
      } else {
        state = Option::kYes;
      }
      break;
    }
    case kWont: {
      Option& state = Theirs(option);
      if (state == Option::kYes)
        replies.insert(replies.end(), {kIac, kDont, option});
      state = Option::kNo;
      break;
    }
    default:
      break;
  }
}

void TelnetComPortCodec::Subnegotiation() {
  // Guards the reads of the option and command bytes below; other options' subnegotiations are
  // dropped.
  if (sb_.size() < 2 || sb_[0] != kComPortOption)
    return;
  const std::uint8_t command = sb_[1];
  // Six bytes are the option, the command (101) and four of speed, highest first: 00 01 C2 00
  // gives 65536 + 49664 = 115200. A reply of another length leaves the reported speed as it was.
  if (command == kServerReply + kSetBaudRate && sb_.size() == 6)
    reported_baud_ = (std::uint32_t{sb_[2]} << 24) | (std::uint32_t{sb_[3]} << 16) |
                     (std::uint32_t{sb_[4]} << 8) | std::uint32_t{sb_[5]};
  else if (command == kServerReply + kPurgeData)
    ++purges_confirmed_;
}

void TelnetComPortCodec::Receive(const std::uint8_t* bytes, std::size_t size,
                                 std::deque<std::uint8_t>& data, Bytes& replies) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = bytes[i];
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kIac;
        } else {
          data.push_back(byte);
        }
        break;
      case State::kIac:
        if (byte == kIac) {
          data.push_back(kIac);
          state_ = State::kData;
        } else if (byte == kSb) {
          sb_.clear();
          state_ = State::kSb;
        } else if (byte >= kWill && byte <= kDont) {
          verb_ = byte;
          state_ = State::kVerb;
        } else {
          state_ = State::kData;  // NOP, GA, DM and the like: nothing to do
        }
        break;
      case State::kVerb:
        Command(verb_, byte, replies);
        state_ = State::kData;
        break;
      case State::kSb:
        if (byte == kIac)
          state_ = State::kSbIac;
        else
          sb_.push_back(byte);
        break;
      case State::kSbIac:
        if (byte == kIac) {
          // Undoubling here lets Subnegotiation count real value bytes, so a speed containing 0xFF
          // still makes six.
          sb_.push_back(kIac);
          state_ = State::kSb;
        } else {
          // Only IAC SE completes a subnegotiation. After any other command byte what was
          // collected is not acted on, and the next IAC SB clears it.
          if (byte == kSe)
            Subnegotiation();
          state_ = State::kData;
        }
        break;
    }
  }
}

}  // namespace journex
