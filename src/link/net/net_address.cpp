#include "link/net/net_address.hpp"

#include <cctype>
#include <string_view>

namespace journex {
namespace {

constexpr std::string_view kRawScheme = "socket://";
constexpr std::string_view kTelnetScheme = "rfc2217://";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  // Only the text is lowered, so the prefix must already be in lower case. The cast is needed
  // because std::tolower is undefined for negative char values.
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
      return false;
  return true;
}

}  // namespace

bool IsNetworkAddress(const std::string& device) {
  return StartsWithNoCase(device, kRawScheme) || StartsWithNoCase(device, kTelnetScheme);
}

std::optional<NetworkAddress> ParseNetworkAddress(const std::string& device) {
  NetworkAddress address;
  std::string_view rest = device;
  if (StartsWithNoCase(rest, kRawScheme)) {
    rest.remove_prefix(kRawScheme.size());
  } else if (StartsWithNoCase(rest, kTelnetScheme)) {
    address.protocol = NetworkProtocol::kTelnetComPort;
    rest.remove_prefix(kTelnetScheme.size());
  } else {
    return std::nullopt;
  }
  // A slash after the port, as a browser would add, is taken as its end.
  if (!rest.empty() && rest.back() == '/')
    rest.remove_suffix(1);
  std::string_view port;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    // In "[::1]:4001" the bracket closes at 4 and the port starts at 6. The size test must come
    // before rest[close + 1], or a text ending in "]" would be read past its end.
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
      return std::nullopt;
    address.host = std::string(rest.substr(1, close - 1));
    port = rest.substr(close + 2);
    if (address.host.find(':') == std::string::npos)
      return std::nullopt;  // brackets are for IPv6 addresses only
  } else {
    // Splitting at the last colon leaves "::1" as the host of "::1:4001", which the colon test
    // below rejects.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos)
      return std::nullopt;
    address.host = std::string(rest.substr(0, colon));
    port = rest.substr(colon + 1);
    if (address.host.find(':') != std::string::npos)
      return std::nullopt;  // an IPv6 address needs its brackets
  }
  // At most five digits keep the number within 99999, so it cannot overflow; 70000 passes here and
  // fails the range test.
  if (address.host.empty() || port.empty() || port.size() > 5)
    return std::nullopt;
  for (const char c : address.host)
    if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '[' || c == ']')
      return std::nullopt;
  unsigned number = 0;
  for (const char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number == 0 || number > 65535)
    return std::nullopt;
  address.port = static_cast<std::uint16_t>(number);
  return address;
}

}  // namespace journex
