// The site book: every site a service looks after, every journal that ever
// reached one (as read, never changed), and each site's history, the
// merged event lines that synchronisation makes of those journals, never
// trimmed. One small interface; each back end (store/sqlite/, ...) keeps it
// in its own folder and passes the one contract test.
//
// Texts: names, addresses, contacts, notes, ports, users and sources are
// UTF-8 (what a terminal or a window gives); journal bytes, event lines and
// messages are Windows-1251, kept as bytes.
//
// The history is kept by position: lines at consecutive positions from
// First() to Last(), which may go below zero, so that either end changes
// without renumbering the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace journex {

using SiteId = std::int64_t;
using LinePosition = std::int64_t;

struct SiteFields {
  std::string name;  // unique in the book
  std::string address;
  std::string contact;
  std::string note;
  std::string port;  // empty: none given
  int speed = 0;     // 1200 or 4800; 0: none given
};

struct Site {
  SiteId id = 0;
  SiteFields fields;
  std::string created;  // "YYYY-MM-DD hh:mm:ss", UTC
};

// What a synchronisation made of a read.
enum class ReadOutcome : int {
  kFirstHistory = 0,  // the site had no history: the journal became it
  kJoined = 1,        // joined by `sync_case` (5, 10, 18 or 23)
  kRefused = 2,       // refused with `message` (or abandoned by the error report in it)
  kDeclined = 3,      // the user answered No
};

// Who read what, when and from where, and what became of it.
struct ReadFacts {
  std::string read_at;  // "YYYY-MM-DD hh:mm:ss", UTC
  std::string user;
  std::string machine;
  std::string source;  // "panel", or the file's name
  std::int64_t events = 0;
  ReadOutcome outcome = ReadOutcome::kRefused;
  int sync_case = 0;
  std::string message;  // Windows-1251
};

// A read to store: its facts and the journal file's bytes (not copied).
struct NewRead : ReadFacts {
  std::string_view journal;
};

struct StoredRead : ReadFacts {
  std::int64_t id = 0;  // increasing in the order reads were stored
  SiteId site = 0;
  std::string journal;  // the journal file's bytes
};

struct HistoryLine {
  LinePosition position = 0;
  std::string line;
  // The line's event type as kept (EventTypeOfLine), where it is given
  // (always to a search's candidates).
  std::optional<int> event_type;
};

// Where a site's history lies: lines at First() .. Last(), `count` of them.
struct HistorySpan {
  LinePosition first = 0;
  std::int64_t count = 0;
  LinePosition Last() const { return first + count - 1; }
  bool Empty() const { return count == 0; }
};

// A change of a history: the lines from `from` on (the tail), or up to
// `from` (the head), or every line, are replaced by `lines`. A new tail
// starts at `from`; a new head ends just before the first kept line.
struct HistoryChange {
  enum Kind { kTail, kHead, kAll };
  Kind kind = kTail;
  LinePosition from = 0;  // kTail: the first replaced position; kHead: the first kept one
  // The new lines, line i (from 0) given by `line_at` (not copied).
  std::size_t count = 0;
  std::function<std::string_view(std::size_t)> line_at;
};

// What a change makes of a history of `span`: where its first new line
// goes, and the history's span after it. Every back end keeps its lines
// and its span by this.
struct ChangedSpan {
  LinePosition first_new = 0;
  HistorySpan after;
};
ChangedSpan SpanAfter(const HistorySpan& span, const HistoryChange& change);

struct SiteSummary {
  std::int64_t reads = 0;
  std::string last_read;  // the newest read's `read_at`, empty without reads
  HistorySpan history;
  std::string first_line;  // the history's first and last lines, if any
  std::string last_line;
};

// Which lines a search looks at: every line, or those of the chosen event
// types (EventTypeOfLine, lines of several types always among them), and
// those of the days from `from_day` to `to_day` (YYYYMMDD) or without a
// readable day. With `within`, of those only the lines of the days from
// `within_from` to `within_to` (a line without a readable day is never
// among them).
struct SearchCandidates {
  bool every_line = true;
  std::vector<int> event_types;
  bool by_day = false;
  std::int32_t from_day = 0;
  std::int32_t to_day = 0;
  bool within = false;
  std::int32_t within_from = 0;
  std::int32_t within_to = 0;
  // False: a line of one type (not of several) may come with an empty
  // text, where its type is all that is needed (a count).
  bool typed_text = true;
};

// A consistent view of one site's history as it was when the view was
// made (a read transaction, ended when the view is destroyed).
class HistoryReader {
 public:
  virtual ~HistoryReader() = default;
  // Increases with every change of the site's history.
  virtual std::int64_t Revision() = 0;
  virtual HistorySpan Span() = 0;
  virtual std::string LineAt(LinePosition position) = 0;
  // The first position holding a line identical to `line`.
  virtual std::optional<LinePosition> FirstPositionOf(std::string_view line) = 0;
};

class SiteBook {
 public:
  virtual ~SiteBook() = default;

  // What names the book in messages (its file, ...), UTF-8.
  virtual std::string Name() const = 0;

  // ---- sites ----
  // ErrorReport for a name already in use or an empty name.
  virtual SiteId AddSite(const SiteFields& fields) = 0;
  virtual std::optional<Site> FindSite(std::string_view name) = 0;
  virtual std::vector<Site> Sites() = 0;  // by name
  struct SiteName {
    SiteId id = 0;
    std::string name;
  };
  virtual std::vector<SiteName> SiteNames() = 0;  // the same, only their names
  virtual void RenameSite(SiteId site, std::string_view new_name) = 0;
  // Every field at once (the name as RenameSite takes it).
  virtual void ChangeSite(SiteId site, const SiteFields& fields) = 0;
  // The site, its reads and its history.
  virtual void RemoveSite(SiteId site) = 0;
  virtual SiteSummary Summary(SiteId site) = 0;

  // ---- reads ----
  virtual std::vector<StoredRead> Reads(SiteId site) = 0;  // in the order stored

  // ---- the history ----
  virtual HistorySpan Span(SiteId site) = 0;
  // Lines [from, to], in order.
  virtual std::vector<HistoryLine> Lines(SiteId site, LinePosition from, LinePosition to) = 0;
  // Every line in order, given one at a time.
  virtual void StreamLines(SiteId site, const std::function<void(const HistoryLine&)>& each) = 0;

  // A view of the history for a decision, and the decision stored: in one
  // transaction, the read (when given) is added and the change applied,
  // both or neither, unless the history's revision is no longer
  // `revision` (another program changed it meanwhile): then nothing is
  // stored and the result is empty. A writer waits for another one on the
  // same book (up to the back end's wait) instead of interleaving.
  virtual std::unique_ptr<HistoryReader> ReadHistory(SiteId site) = 0;
  virtual std::optional<std::int64_t> Store(SiteId site, std::int64_t revision, const NewRead* read,
                                            const std::optional<HistoryChange>& change) = 0;

  // The history lines of the given sites (every site when none are given)
  // that a search may admit, in site order then position, each with its
  // event type: a search's candidates, which the search itself then decides.
  virtual void StreamCandidates(const std::vector<SiteId>& sites, const SearchCandidates& which,
                                const std::function<void(SiteId, const HistoryLine&)>& each) = 0;
};

// Whether opening a book may make it where there is none: only what adds a
// site makes one, so that a mistyped name is told, never taken for a new
// empty book.
enum class BookMaking { kWhenMissing, kNever };

// The day of an event line as YYYYMMDD (20yy), or 0 when its date cell is
// not "dd.mm.yy" in digits.
std::int32_t EventDayNumber(std::string_view line);

// The book's default place and the current user and machine, UTF-8.
std::string DefaultBookPath();
// The book to use: `given` (--db) when not empty, else the JOURNEX_DB
// variable's, else the default place.
std::string ChosenBookLocation(std::string_view given);
std::string CurrentUserName();
std::string CurrentMachineName();
// Now, "YYYY-MM-DD hh:mm:ss" UTC.
std::string NowText();

}  // namespace journex
