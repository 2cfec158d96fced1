// An error that abandons the command in progress. It carries the text to
// show the user (Windows-1251); what the command had already changed stays
// changed.
#pragma once

#include <stdexcept>
#include <string>

namespace journex {

class ErrorReport : public std::runtime_error {
 public:
  explicit ErrorReport(const std::string& text) : std::runtime_error(text) {}
  // The text in Windows-1251.
  std::string Text() const { return what(); }
};

}  // namespace journex
