// journal-gen: writes a journal file or archive of any size as the program
// itself would have made it, and optionally a journal read from the panel
// that continues it (for synchronisation).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "archive_generator.hpp"
#include "base/error.hpp"
#include "base/text.hpp"

namespace {

// Reads the three numbers first, then checks the calendar: 2023-02-30 parses but is refused by
// ok(). Both failures throw a CLI11 error, so main reports them like any other bad option.
std::chrono::sys_days ParseDay(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  if (std::sscanf(text.c_str(), "%d-%u-%u", &y, &m, &d) != 3)
    throw CLI::ValidationError("--from", "write the day as YYYY-MM-DD");
  const std::chrono::year_month_day day{std::chrono::year{y}, std::chrono::month{m},
                                        std::chrono::day{d}};
  if (!day.ok() || y < 2000 || y > 2099)
    throw CLI::ValidationError("--from", "no such day in 2000 to 2099: " + text);
  return day;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "journal-gen: a journal file or archive of decoded events of every code, with named "
      "partitions, dates in order and a few lost-events marker lines"};
  journalgen::ArchiveShape shape;
  std::string output;
  std::string from = "2023-06-15";
  std::string journal;
  int journal_events = 968;
  int overlap = 400;
  app.add_option("--events", shape.events, "Number of events")->check(CLI::Range(1LL, 50000000LL));
  app.add_option("--seed", shape.seed, "Seed of the random choices");
  app.add_option("--from", from, "Day of the first event, YYYY-MM-DD");
  app.add_option("--days", shape.days, "Days the events spread over")->check(CLI::Range(1, 30000));
  app.add_option("--markers", shape.markers, "Lost-events marker lines among the events")
      ->check(CLI::Range(0, 1000000));
  app.add_option("-o,--output", output, "Journal file to write (*.mes)")->required();
  app.add_option("--journal", journal,
                 "Also write a journal as read from the panel that continues the archive");
  app.add_option("--journal-events", journal_events, "Events of that journal")
      ->check(CLI::Range(1, 968));
  // The range check looks at this option alone. WriteContinuingJournal compares it with the two
  // event counts and throws if it is larger than either, by which time the archive is already
  // written.
  app.add_option("--overlap", overlap, "Events the journal shares with the archive's end")
      ->check(CLI::Range(1, 968));
  // Returns from main on a bad option and also after printing the help.
  CLI11_PARSE(app, argc, argv);
  try {
    shape.first_day = ParseDay(from);
    // Two-digit years: the events must stay within 2000 to 2099.
    if (shape.first_day + std::chrono::days{shape.days + 30} >
        std::chrono::sys_days{std::chrono::year{2099} / 12 / 31}) {
      // The steps are random, so the events can overrun the days asked for; 30 days are kept in
      // reserve. With 360 days the latest accepted start is 2098-12-06.
      throw CLI::ValidationError("--days", "the events would run past 2099");
    }
    journalgen::WriteArchiveFile(shape, output);
    if (!journal.empty())
      journalgen::WriteContinuingJournal(shape, journal_events, overlap, journal);
  } catch (const CLI::Error& e) {
    // CLI::Error is itself a std::exception, so it has to be caught before the general handler to
    // keep CLI11's message and exit code.
    return app.exit(e);
  } catch (const journex::ErrorReport& e) {
    std::fprintf(stderr, "journal-gen: %s\n", journex::ToUtf8(e.Text()).c_str());
    // Exit code 3 marks an ErrorReport, and 2 other exceptions, such as an overlap that does not
    // fit.
    return 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "journal-gen: %s\n", e.what());
    return 2;
  }
  return 0;
}
