/*
 * Translates between the port names a user sees and the device paths the system opens, and builds
 * the list of ports to choose from.
 */
#include "link/port_name.hpp"

#include <algorithm>
#include <cctype>

#include "base/text.hpp"

namespace journex {

std::string ComPortPath(int number) {
#ifdef _WIN32
  // The "\\.\" prefix is required by Windows for COM10 and above and works for lower numbers too.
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
    // Checked after each digit, so a long run of digits can't overflow the int.
    if (number > 255)
      return choice;
  }
  // Rejects a choice with no digits, text after them, or number 0: "com 3x" stays as it is, while
  // "COM 12" and "com012" both mean port 12.
  if (i == digits || i != choice.size() || number == 0)
    return choice;
  return ComPortPath(number);
}

std::string PortChoiceOfSystemName(const std::string& name) {
  // Only uppercase "COM" with one to three digits and no leading zero is rewritten: "COM3" becomes
  // "com 3".
  if (name.size() < 4 || name.size() > 6 || name.compare(0, 3, "COM") != 0 || name[3] == '0')
    return name;
  for (std::size_t i = 3; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i])))
      return name;
  return "com " + name.substr(3);
}

int SpeedFromIndex(int index) {
  return index == 0 ? 1200 : 4800;
}

PortList MakePortList(const std::vector<std::string>& machine_ports,
                      const std::vector<std::string>& given_devices) {
  PortList list;
  std::vector<std::string> com_paths;
  for (int n = 1; n <= 10; ++n) {
    list.names.push_back("com " + Decimal(n));
    com_paths.push_back(ComPortPath(n));
  }
  auto listed = [&list](const std::string& name) {
    return std::find(list.names.begin(), list.names.end(), name) != list.names.end();
  };
  for (const std::string& port : machine_ports) {
    // Machine ports are compared by path as well, since the first ten are listed as "com n" and
    // not by their paths.
    if (std::find(com_paths.begin(), com_paths.end(), port) == com_paths.end() && !listed(port))
      list.names.push_back(port);
  }
  for (const std::string& device : given_devices) {
    if (!listed(device))
      list.names.push_back(device);
  }
  if (!given_devices.empty()) {
    // The search always succeeds, because the loop above has listed every given device.
    const auto at = std::find(list.names.begin(), list.names.end(), given_devices.back());
    list.selected = static_cast<int>(at - list.names.begin());
  }
  return list;
}

}  // namespace journex
