#include "link/port_name.hpp"

#include <cctype>

#include "base/text.hpp"

namespace journex {

std::string ComPortPath(int number) {
#ifdef _WIN32
  return "\\\\.\\COM" + Decimal(number);
#else
  return "/dev/ttyS" + Decimal(number - 1);
#endif
}

std::string PanelDevicePath(const std::string& choice) {
  auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  if (choice.size() < 4 || lower(choice[0]) != 'c' || lower(choice[1]) != 'o' ||
      lower(choice[2]) != 'm')
    return choice;
  std::size_t i = 3;
  while (i < choice.size() && choice[i] == ' ')
    ++i;
  const std::size_t digits = i;
  int number = 0;
  for (; i < choice.size() && std::isdigit(static_cast<unsigned char>(choice[i])); ++i) {
    number = number * 10 + (choice[i] - '0');
    if (number > 255)
      return choice;
  }
  if (i == digits || i != choice.size() || number == 0)
    return choice;
  return ComPortPath(number);
}

int SpeedFromIndex(int index) {
  return index == 0 ? 1200 : 4800;
}

PortSettings PanelPortSettings(int port_index, int speed_index) {
  const int number = port_index >= 0 && port_index <= 9 ? port_index + 1 : 0;
  return {.device = ComPortPath(number), .baud = SpeedFromIndex(speed_index)};
}

}  // namespace journex
