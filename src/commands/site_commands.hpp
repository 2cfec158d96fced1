// The commands of the site book, once for both faces: synchronising a
// journal into a site's history (the synchronisation's own decision, its
// messages and questions, with the site's history as the chosen file), the
// archive file on demand, import, rebuilding a history from its reads, and
// searching and counting across sites. Every journal that reaches a site is
// stored as a read whatever becomes of it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dialogs.hpp"
#include "commands/journal_commands.hpp"
#include "commands/session.hpp"
#include "export/event_stats.hpp"
#include "filter/filter_criteria.hpp"
#include "store/site_book.hpp"

namespace journex {

// Texts of the site book's commands (Windows-1251; a site's name is given
// as UTF-8).
std::string SiteHistoryName(std::string_view site);  // "история объекта 'NAME'"
std::string UnknownSiteMessage(std::string_view site);
std::string NoSiteHistoryMessage(std::string_view site);
std::string SiteSyncCompletedStatus(std::string_view site);
std::string FirstSiteHistoryStatus(std::string_view site, long long events);
std::string SiteArchiveWrittenStatus(std::string_view site, const std::filesystem::path& folder);
std::string SiteRebuiltStatus(std::string_view site, long long reads, long long events);
// Names how many reads and history events go with the site.
std::string RemoveSiteQuestion(std::string_view site, long long reads, long long events);
std::string SiteRemovedStatus(std::string_view site);
std::string SiteAddedStatus(std::string_view site);
std::string SiteRenamedStatus(std::string_view site, std::string_view new_name);
std::string SiteChangedStatus(std::string_view site);

// Where a read came from, as the book keeps it.
inline constexpr const char* kPanelSource = "panel";

class SiteCommands {
 public:
  SiteCommands(Session& session, Dialogs& dialogs, SiteBook& book);

  // The journal file as Open reads it (a file that does not exist or fails
  // the acceptance test is told so and nothing is stored), then
  // synchronised into the site, the file's bytes stored as the read.
  // `source` names where it came from ("panel", or empty for the file's
  // name).
  Outcome SynchroniseFile(std::string_view site, const std::filesystem::path& journal,
                          const std::string& source = {});
  // The journal table synchronised into the site; `journal_bytes` are its
  // file's bytes, stored as the read.
  Outcome SynchroniseJournal(std::string_view site, std::string_view journal_bytes,
                             const std::string& source);

  // Files into a site, oldest first by their first event, each a read.
  Outcome Import(std::string_view site, std::vector<std::filesystem::path> files);

  // "Archive_Journex-KUZ.mes" and its report into `folder`: the history
  // trimmed to `archive_days` event dates.
  Outcome Export(std::string_view site, const std::filesystem::path& folder, int archive_days,
                 bool report_as_doc);

  // The history made again from the joined reads, in the order they were
  // stored.
  Outcome Rebuild(std::string_view site);

  // A new site: its name not empty and not in use, else the book's error.
  Outcome Add(const SiteFields& fields);
  // A site's name, or every field of it at once.
  Outcome Rename(std::string_view site, std::string_view new_name);
  Outcome Change(std::string_view site, const SiteFields& fields);
  // Removal of a site with its reads and history, after asking.
  Outcome Remove(std::string_view site);

  // A search with `criteria` over the sites named (every site when none):
  // the admitted lines in site order, each with its site's name; every
  // line without criteria.
  struct Found {
    std::vector<std::string> sites;       // UTF-8 names, in order
    std::vector<std::size_t> site_of;     // per admitted row, its index in `sites`
    JournalTable table;                   // the admitted rows, as a report table
  };
  // With `within`, of the lines the criteria admit (joined by OR as ever)
  // only those of its days, by their own date cells: "one type in one
  // month". With `counts_only`, the table stays empty (no status either):
  // only the sites and each found line's site.
  struct Days {
    CalendarDate from;
    CalendarDate to;
  };
  Outcome Search(const std::vector<std::string>& sites,
                 const std::optional<FilterCriteria>& criteria, Found& found,
                 const std::optional<Days>& within = std::nullopt, bool counts_only = false);
  // The found rows as a journal file (the bytes Save selected writes for
  // them), or, for a name ending in ".csv", as CSV with the site's name in
  // a first column.
  Outcome WriteFound(const Found& found, const std::filesystem::path& path);

  // Counts per site.
  struct SiteCounts {
    std::string site;
    EventStatistics counts;
  };
  Outcome Count(const std::vector<std::string>& sites, std::vector<SiteCounts>& counts);

 private:
  Outcome Guarded(const std::function<Outcome()>& steps);
  std::optional<Site> FindOrSay(std::string_view site);
  std::vector<Site> NamedSites(const std::vector<std::string>& names);
  // The site's history in the journal table's place, as a table.
  JournalTable HistoryTable(SiteId site);

  Session& session_;
  Dialogs& dialogs_;
  SiteBook& book_;
};

// Files in the order an import takes them: oldest first by their first
// event; a file without one keeps its place among the others.
std::vector<std::filesystem::path> ImportOrder(std::vector<std::filesystem::path> files);

// A journal file's text as the journal table (as Open fills it); false
// when it fails the acceptance test. ErrorReport as Open's.
bool JournalFromText(std::shared_ptr<const LargeText> text, JournalTable& journal);

}  // namespace journex
