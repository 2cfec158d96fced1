#include "filter_options.hpp"

#include <CLI/CLI.hpp>
#include <string_view>
#include <type_traits>
#include <utility>

#include "cli_support.hpp"

namespace journex::cli {
namespace {

// A whole number from a piece of an argument; UsageError otherwise.
int Number(std::string_view text, std::string_view what) {
  if (text.empty() || text.size() > 6)
    throw UsageError("bad " + std::string(what) + ": '" + std::string(text) + "'");
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      throw UsageError("bad " + std::string(what) + ": '" + std::string(text) + "'");
    value = value * 10 + (c - '0');
  }
  return value;
}

int InRange(int value, int low, int high, std::string_view what) {
  if (value < low || value > high) {
    throw UsageError(std::string(what) + " must be " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not " + std::to_string(value));
  }
  return value;
}

// "FROM-TO" split at the dash.
std::pair<std::string_view, std::string_view> Range(std::string_view text, std::string_view what) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos)
    throw UsageError(std::string(what) + " must be written FROM-TO");
  return {text.substr(0, dash), text.substr(dash + 1)};
}

// "DD.MM.YYYY", years as the window's lists offer them.
CalendarDate ReadPeriodDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '.' || text[5] != '.')
    throw UsageError("a period date must be written DD.MM.YYYY, not '" + std::string(text) + "'");
  CalendarDate date;
  date.day = InRange(Number(text.substr(0, 2), "day"), 1, 31, "the day");
  date.month = InRange(Number(text.substr(3, 2), "month"), 1, 12, "the month");
  date.year = InRange(Number(text.substr(6, 4), "year"), kFirstListYear, kLastListYear, "the year");
  return date;
}

}  // namespace

FilterCriteria CriteriaOf(const SelectionOptions& o) {
  FilterCriteria c;
  if (o.pult) {
    c.by_system = c.pult = true;
  }
  if (!o.rpu.empty()) {
    c.by_system = c.rpu = true;
    for (int n : o.rpu)
      c.rpu_number[static_cast<std::size_t>(InRange(n, 1, kRpuCount, "an RPU number") - 1)] = true;
  }
  if (!o.rpd.empty()) {
    c.by_system = c.rpd = true;
    const auto [from, to] = Range(o.rpd, "--rpd");
    c.rpd_first = InRange(Number(from, "RPD number"), 1, kRpdNumbers, "an RPD number");
    c.rpd_last = InRange(Number(to, "RPD number"), 1, kRpdNumbers, "an RPD number");
  }
  if (o.gsm) {
    c.by_system = c.gsm = true;
  }
  if (!o.zone.empty()) {
    c.by_zone = true;
    for (int p : o.zone)
      c.zone[static_cast<std::size_t>(InRange(p, 1, kZoneCount, "a partition") - 1)] = true;
  }
  if (!o.period.empty()) {
    c.by_date = true;
    if (o.period.size() != 21 || o.period[10] != '-')
      throw UsageError("--period must be written DD.MM.YYYY-DD.MM.YYYY");
    const std::string_view period = o.period;
    c.period_from = ReadPeriodDate(period.substr(0, 10));
    c.period_to = ReadPeriodDate(period.substr(11));
  }
  for (const std::string& name : o.events) {
    std::size_t i = 0;
    while (i < kEventTypeNames.size() && kEventTypeNames[i].option != name)
      ++i;
    if (i == kEventTypeNames.size())
      throw UsageError("unknown event type '" + name + "'");
    c.by_event = true;
    c.event[i] = true;
  }
  return c;
}

bool SelectionOptions::Any() const {
  return pult || !rpu.empty() || !rpd.empty() || gsm || !zone.empty() || !period.empty() ||
         !events.empty();
}

std::vector<std::string> SelectionArguments(const SelectionOptions& o) {
  std::vector<std::string> args;
  const auto list = [](const auto& items) {
    std::string text;
    for (const auto& item : items) {
      if (!text.empty())
        text += ',';
      if constexpr (std::is_same_v<std::decay_t<decltype(item)>, int>)
        text += std::to_string(item);
      else
        text += item;
    }
    return text;
  };
  if (o.pult)
    args.push_back("--pult");
  if (!o.rpu.empty())
    args.insert(args.end(), {"--rpu", list(o.rpu)});
  if (!o.rpd.empty())
    args.insert(args.end(), {"--rpd", o.rpd});
  if (o.gsm)
    args.push_back("--gsm");
  if (!o.zone.empty())
    args.insert(args.end(), {"--zone", list(o.zone)});
  if (!o.period.empty())
    args.insert(args.end(), {"--period", o.period});
  if (!o.events.empty())
    args.insert(args.end(), {"--events", list(o.events)});
  return args;
}

void AddSelectionOptions(CLI::App& command, SelectionOptions& options) {
  command.add_flag("--pult", options.pult, "Events of the control panel");
  command.add_option("--rpu", options.rpu, "RPU numbers 1 to 4, e.g. 1,3")->delimiter(',');
  command.add_option("--rpd", options.rpd, "RPD numbers FROM-TO, 1 to 192");
  command.add_flag("--gsm", options.gsm, "Events of the GSM unit");
  command.add_option("--zone", options.zone, "Partitions 1 to 16, e.g. 1,12")->delimiter(',');
  command.add_option("--period", options.period,
                     "Dates DD.MM.YYYY-DD.MM.YYYY, years 2006 to 2099, both ends included");
  std::string event_help = "Event types, any of:";
  for (const EventTypeName& name : kEventTypeNames)
    event_help += " " + std::string(name.option);
  command.add_option("--events", options.events, event_help)->delimiter(',');
}

void AddPageOptions(CLI::App& command, bool& portrait) {
  auto* landscape = command.add_flag_callback(
      "--landscape", [&portrait] { portrait = false; },
      "PDF report: A4 landscape pages, every column of the journal on one line (the default)");
  auto* upright = command.add_flag("--portrait", portrait, "PDF report: A4 portrait pages");
  landscape->excludes(upright);
  upright->excludes(landscape);
}

}  // namespace journex::cli
