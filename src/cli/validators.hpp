// Checks of option values whose refusals speak Russian (the parser's own
// speak English): a number within bounds, one of some numbers, one of some
// names.
#pragma once

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <vector>

namespace journex::cli {

// A whole number from `low` to `high`.
inline CLI::Validator NumberFromTo(int low, int high) {
  const std::string bounds = std::to_string(low) + " до " + std::to_string(high);
  return CLI::Validator(
      [low, high, bounds](std::string& text) -> std::string {
        int value = 0;
        if (!CLI::detail::lexical_cast(text, value))
          return "\"" + text + "\" - не число";
        if (value < low || value > high)
          return "допустимо от " + bounds + ", а задано " + text;
        return {};
      },
      "[" + std::to_string(low) + "-" + std::to_string(high) + "]");
}

// One of `numbers`.
inline CLI::Validator OneOfNumbers(std::vector<int> numbers) {
  std::string list;
  for (int n : numbers)
    list += (list.empty() ? "" : ", ") + std::to_string(n);
  return CLI::Validator(
      [numbers, list](std::string& text) -> std::string {
        int value = 0;
        if (CLI::detail::lexical_cast(text, value)) {
          for (int n : numbers) {
            if (n == value)
              return {};
          }
        }
        return "недопустимое значение \"" + text + "\", нужно одно из: " + list;
      },
      "{" + list + "}");
}

// One of `names`, as written.
inline CLI::Validator OneOfNames(std::vector<std::string> names) {
  std::string list;
  for (const std::string& n : names)
    list += (list.empty() ? "" : ", ") + n;
  return CLI::Validator(
      [names, list](std::string& text) -> std::string {
        for (const std::string& n : names) {
          if (n == text)
            return {};
        }
        return "недопустимое значение \"" + text + "\", нужно одно из: " + list;
      },
      "{" + list + "}");
}

// One of the names of `values`, in any letter case; the value becomes the
// number of the one named.
template <typename T>
CLI::Validator NameOf(const std::map<std::string, T>& values) {
  std::string list;
  for (const auto& [name, value] : values)
    list += (list.empty() ? "" : ", ") + name;
  return CLI::Validator(
      [values, list](std::string& text) -> std::string {
        const std::string name = CLI::detail::to_lower(text);
        const auto found = values.find(name);
        if (found == values.end())
          return "недопустимое значение \"" + text + "\", нужно одно из: " + list;
        text = std::to_string(static_cast<long long>(found->second));
        return {};
      },
      "{" + list + "}");
}

}  // namespace journex::cli
