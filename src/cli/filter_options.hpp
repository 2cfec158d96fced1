// The selection options that filter and export share: sources, partitions,
// the period and event types, read into the criteria of a search.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filter/filter_criteria.hpp"

namespace CLI {
class App;
}

namespace journex::cli {

struct SelectionOptions {
  bool pult = false;
  std::vector<int> rpu;
  std::string rpd;
  bool gsm = false;
  std::vector<int> zone;
  std::string period;
  std::vector<std::string> events;
  std::vector<std::string> kinds;

  // True when any criterion was given.
  bool Any() const;
};

// Adds --pult, --rpu, --rpd, --gsm, --zone, --period, --events and --kinds.
void AddSelectionOptions(CLI::App& command, SelectionOptions& options);

// --landscape (the default) and --portrait, for a PDF report's pages.
void AddPageOptions(CLI::App& command, bool& portrait);

// The options as arguments again, for a program they are handed on to.
std::vector<std::string> SelectionArguments(const SelectionOptions& options);

// The help of --events and --kinds: each name with the texts it selects
// (UTF-8).
std::string EventsHelp();
std::string KindsHelp();

// "ДД.ММ.ГГГГ-ДД.ММ.ГГГГ" given to `option`; UsageError naming it otherwise.
std::pair<CalendarDate, CalendarDate> PeriodOf(std::string_view text, std::string_view option);

// The criteria of the options; UsageError for a value out of range.
FilterCriteria CriteriaOf(const SelectionOptions& options);

}  // namespace journex::cli
