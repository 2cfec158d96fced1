/*
 * Turns the command line's selection options into the criteria of a search, and back into
 * arguments. AddSelectionOptions binds the options to a SelectionOptions; once the line is parsed,
 * CriteriaOf checks the values and fills a FilterCriteria, throwing UsageError at the first bad
 * one. PeriodOf reads a pair of dates for whichever option the caller names. The help texts walk
 * the same names that CriteriaOf looks up, so a name added there is both accepted and listed.
 */
#include "filter_options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/text.hpp"
#include "cli_support.hpp"
#include "command_line.hpp"
#include "filter/filter_engine.hpp"

namespace journex::cli {
namespace {

// Texts of the usage errors are UTF-8; `what` names the value in Russian
// ("номер РПУ").

// A whole number from a piece of an argument; UsageError otherwise.
int Number(std::string_view text, std::string_view what) {
  const auto bad = [&] {
    return UsageError(std::string(what) + ": \"" + std::string(text) + "\" - не число");
  };
  // At most six digits keep the value at 999999 or below, so the sum below cannot overflow an int.
  // Leading zeros count too: "0000001" is refused.
  if (text.empty() || text.size() > 6)
    throw bad();
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      throw bad();
    value = value * 10 + (c - '0');
  }
  return value;
}

// Both bounds are allowed values. The value is returned so that the check can stand inside an
// expression, as in CriteriaOf.
int InRange(int value, int low, int high, std::string_view what) {
  if (value < low || value > high) {
    throw UsageError(std::string(what) + ": допустимо от " + std::to_string(low) + " до " +
                     std::to_string(high) + ", а задано " + std::to_string(value));
  }
  return value;
}

// "FROM-TO" split at the dash.
std::pair<std::string_view, std::string_view> Range(std::string_view text, std::string_view what) {
  // The first dash splits: "5-20" gives "5" and "20". "5-" and "5-20-30" pass here, but Number
  // then refuses the empty piece and "20-30". The pieces are views into `text`, whose characters
  // must outlive them.
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos)
    throw UsageError(std::string(what) + " записывается как ОТ-ДО, например 5-20");
  return {text.substr(0, dash), text.substr(dash + 1)};
}

// "DD.MM.YYYY", years as the window's lists offer them.
CalendarDate ReadPeriodDate(std::string_view text, std::string_view option = "--period") {
  // The length is tested first, which makes the positions 2 and 5 safe to read. Day and month need
  // two digits: "1.3.2024" is refused.
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') {
    throw UsageError(std::string(option) + ": дата записывается как ДД.ММ.ГГГГ, а не \"" +
                     std::string(text) + "\"");
  }
  CalendarDate date;
  date.day = InRange(Number(text.substr(0, 2), "день"), 1, 31, "день");
  date.month = InRange(Number(text.substr(3, 2), "месяц"), 1, 12, "месяц");
  date.year = InRange(Number(text.substr(6, 4), "год"), kFirstListYear, kLastListYear, "год");
  return date;
}

}  // namespace

std::pair<CalendarDate, CalendarDate> PeriodOf(std::string_view text, std::string_view option) {
  // Ten characters, a dash and ten more make 21, so the second date starts at position 11. Spaces
  // around the dash are refused.
  if (text.size() != 21 || text[10] != '-')
    throw UsageError(std::string(option) + " записывается как ДД.ММ.ГГГГ-ДД.ММ.ГГГГ");
  return {ReadPeriodDate(text.substr(0, 10), option), ReadPeriodDate(text.substr(11), option)};
}

// The four sources share by_system; zones, dates, event types and kinds have a by_ flag of their
// own. A flag is set only when its option was given, so empty options give a FilterCriteria as
// constructed.
FilterCriteria CriteriaOf(const SelectionOptions& o) {
  FilterCriteria c;
  if (o.pult) {
    c.by_system = c.pult = true;
  }
  if (!o.rpu.empty()) {
    c.by_system = c.rpu = true;
    // Numbers count from 1 and slots from 0: 1,3 sets the slots 0 and 2. The range check comes
    // before the cast, so 0 or a negative number cannot become a huge index. A repeated number
    // sets its slot again.
    for (int n : o.rpu)
      c.rpu_number[static_cast<std::size_t>(InRange(n, 1, kRpuCount, "--rpu: номер РПУ") - 1)] =
          true;
  }
  if (!o.rpd.empty()) {
    c.by_system = c.rpd = true;
    const auto [from, to] = Range(o.rpd, "--rpd");
    // Unlike the slots above, the ends of this range are kept as typed, counting from 1.
    c.rpd_first = InRange(Number(from, "--rpd: номер РПД"), 1, kRpdNumbers, "--rpd: номер РПД");
    c.rpd_last = InRange(Number(to, "--rpd: номер РПД"), 1, kRpdNumbers, "--rpd: номер РПД");
  }
  if (o.gsm) {
    c.by_system = c.gsm = true;
  }
  if (!o.zone.empty()) {
    c.by_zone = true;
    for (int p : o.zone)
      c.zone[static_cast<std::size_t>(InRange(p, 1, kZoneCount, "--zone: раздел") - 1)] = true;
  }
  if (!o.period.empty()) {
    c.by_date = true;
    const std::pair<CalendarDate, CalendarDate> period = PeriodOf(o.period, "--period");
    c.period_from = period.first;
    c.period_to = period.second;
  }
  for (const std::string& name : o.events) {
    // The position of the name is also the index into c.event, so the two must keep the same
    // order. Reaching the end of the names means that none matched.
    std::size_t i = 0;
    while (i < kEventTypeNames.size() && kEventTypeNames[i].option != name)
      ++i;
    if (i == kEventTypeNames.size())
      throw UsageError("--events: неизвестный вид события \"" + name +
                       "\" (список видов: --help)");
    c.by_event = true;
    c.event[i] = true;
  }
  for (const std::string& name : o.kinds) {
    // Kinds have no table here: the names come from EventKindOption for the values 0 to
    // kEventKinds - 1, so the enumerators must run from 0 without gaps.
    int k = 0;
    while (k < kEventKinds && EventKindOption(static_cast<EventKind>(k)) != name)
      ++k;
    if (k == kEventKinds)
      throw UsageError("--kinds: неизвестный вид \"" + name + "\" (список видов: --help)");
    c.by_kind = true;
    c.kind[static_cast<std::size_t>(k)] = true;
  }
  return c;
}

// A new option has to be added here as well as to CriteriaOf and SelectionArguments; otherwise
// history would search without criteria when it is the only one given.
bool SelectionOptions::Any() const {
  return pult || !rpu.empty() || !rpd.empty() || gsm || !zone.empty() || !period.empty() ||
         !events.empty() || !kinds.empty();
}

// Only options that were given are written, each name and value as separate arguments: rpu {1, 3}
// becomes "--rpu" and "1,3". Values are not checked here.
std::vector<std::string> SelectionArguments(const SelectionOptions& o) {
  std::vector<std::string> args;
  // Joins with the comma at which AddSelectionOptions splits the lists again.
  const auto list = [](const auto& items) {
    std::string text;
    for (const auto& item : items) {
      if (!text.empty())
        text += ',';
      // The branch is chosen at compile time, since std::to_string does not compile for the
      // strings of events and kinds.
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
  if (!o.kinds.empty())
    args.insert(args.end(), {"--kinds", list(o.kinds)});
  return args;
}

namespace {

// Texts in the help, Windows-1251 in «».
std::string Quoted(const std::string& cp1251) {
  return "«" + ToUtf8(cp1251) + "»";
}

std::string Joined(const std::vector<std::string>& cp1251) {
  std::string text;
  for (const std::string& t : cp1251)
    text += (text.empty() ? "" : ", ") + Quoted(t);
  return text;
}

}  // namespace

std::string EventsHelp() {
  std::string help =
      "Виды событий через запятую, как флажки вкладки фильтра; каждый выбирает события с "
      "таким текстом:";
  const auto& tests = EventTypeTests();
  // One index serves both tables, so tests[i] must describe the type that kEventTypeNames[i]
  // names.
  for (std::size_t i = 0; i < kEventTypeNames.size(); ++i) {
    const EventTypeName& name = kEventTypeNames[i];
    std::string option = name.option;
    // Pads to 18 characters to align the texts. The maximum matters because resize would otherwise
    // cut a longer name.
    option.resize(std::max<std::size_t>(option.size(), 18), ' ');
    help += "\n  " + option + "\"" + std::string(name.caption) + "\": " +
            (tests[i].column == kEventColumn ? "событие " : "детализация ") +
            Joined(tests[i].texts);
  }
  help +=
      "\nТревога с детализацией «Вскрытие:» или «Нет связи:» - это damage или no-connect, не "
      "alarm; подсчет по видам (stats --by kind) дает --kinds.";
  return help;
}

std::string KindsHelp() {
  std::string help =
      "Виды событий статистики через запятую (как их считает stats --by kind): событие с "
      "датой, у которого текст события:";
  for (int k = 0; k < kEventKinds; ++k) {
    const auto kind = static_cast<EventKind>(k);
    std::string option = EventKindOption(kind);
    option.resize(std::max<std::size_t>(option.size(), 18), ' ');
    help += "\n  " + option + ToUtf8(EventKindName(kind)) + ": " + Joined(EventTextsOfKind(kind)) +
            (kind == EventKind::kOther ? " и любой другой" : "");
  }
  return help;
}

// The options are bound by reference and written during parsing, so `options` must live until
// then; the commands hold it in a shared pointer.
void AddSelectionOptions(CLI::App& command, SelectionOptions& options) {
  command.add_flag("--pult", options.pult, "События пульта (источник или область «пульт»)");
  command.add_option("--rpu", options.rpu, "Номера РПУ от 1 до 4, например 1,3")->delimiter(',');
  command.add_option("--rpd", options.rpd, "Номера РПД ОТ-ДО, от 1 до 192, например 5-20");
  command.add_flag("--gsm", options.gsm, "События блока GSM");
  command.add_option("--zone", options.zone, "Разделы от 1 до 16, например 1,12")->delimiter(',');
  command.add_option("--period", options.period,
                     "Период ДД.ММ.ГГГГ-ДД.ММ.ГГГГ, годы от 2006 до 2099, оба конца включены");
  DescribeOnHelp(command.add_option("--events", options.events)->delimiter(','), &EventsHelp);
  DescribeOnHelp(command.add_option("--kinds", options.kinds)->delimiter(','), &KindsHelp);
}

// Both flags write the same variable, --landscape through its callback. With neither given it
// keeps the caller's value, so landscape is the default only if the caller starts with false.
void AddPageOptions(CLI::App& command, bool& portrait) {
  auto* landscape = command.add_flag_callback(
      "--landscape", [&portrait] { portrait = false; },
      "отчет PDF на альбомных листах A4, все столбцы журнала в одну строку (так по умолчанию)");
  auto* upright = command.add_flag("--portrait", portrait, "отчет PDF на книжных листах A4");
  landscape->excludes(upright);
  upright->excludes(landscape);
}

}  // namespace journex::cli
