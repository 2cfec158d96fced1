/*
 * Works on the sites of a SiteBook: joins journals to a site's history, rebuilds or exports that
 * history, edits sites, and searches and counts events. The commands run inside Guarded, so an
 * ErrorReport thrown at any depth, such as FindOrSay's for an unknown site, is shown and ends the
 * command. Synchronisation and rebuilding read the history's revision, decide, and pass that
 * revision to Store; when Store turns it down they start again. Search takes candidate lines from
 * the book, lets the filter decide what is uncertain, and fills a Found whose site_of list runs
 * parallel to its table rows, which WriteFound relies on.
 */
#include "commands/site_commands.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "archive/archive_output.hpp"
#include "archive/sync_decision.hpp"
#include "archive/sync_texts.hpp"
#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "export/csv_export.hpp"
#include "files/journal_file.hpp"
#include "files/report.hpp"
#include "files/safe_writer.hpp"
#include "files/save_open.hpp"
#include "filter/filter_engine.hpp"
#include "journal/event_time.hpp"

namespace journex {
namespace fs = std::filesystem;

namespace {

// Converts the name to Windows-1251 before quoting it, because the texts it is joined to are in
// that code page.
std::string Quoted(std::string_view site) {
  return "'" + ToCp1251(site) + "'";
}

// A site's history as the "chosen file" of a decision: lines fetched from
// the book when first asked for, membership answered by the book's index.
class BookLines final : public EventLines {
 public:
  // The reader is held by reference, so it must outlive this object.
  BookLines(HistoryReader& reader, HistorySpan span) : reader_(reader), span_(span) {}
  std::size_t size() const override { return static_cast<std::size_t>(span_.count); }
  std::string_view operator[](std::size_t i) const override {
    auto found = cache_.find(i);
    // A std::map does not move its entries when others are added, so views handed out earlier stay
    // valid as the cache grows.
    if (found == cache_.end())
      found = cache_.emplace(i, reader_.LineAt(span_.first + static_cast<LinePosition>(i))).first;
    return found->second;
  }
  std::size_t PositionOf(std::string_view line) const override {
    const std::optional<LinePosition> at = reader_.FirstPositionOf(line);
    // Turns a position in the book into a 1-based position in the history, with 0 for a line that
    // is absent: with span_.first 5, a line found at 7 gives 3.
    return at ? static_cast<std::size_t>(*at - span_.first) + 1 : 0;
  }

 private:
  HistoryReader& reader_;
  HistorySpan span_;
  // Mutable because the const operator[] fills it on first access.
  mutable std::map<std::size_t, std::string> cache_;
};

// The event lines of the journal table, rows 1 to RowCount - 1.
class TableLines final : public EventLines {
 public:
  explicit TableLines(const JournalTable& table) : table_(table) {}
  std::size_t size() const override { return static_cast<std::size_t>(table_.RowCount() - 1); }
  std::string_view operator[](std::size_t i) const override {
    return table_.EventLine(static_cast<int>(i) + 1);
  }

 private:
  const JournalTable& table_;
};

// The lines of a change made of the journal's lines and a marker line,
// the marker before them or after them.
HistoryChange ChangeOf(const SyncJoin& join, const HistorySpan& span, const EventLines& journal,
                       const std::string& marker) {
  // The change holds no text: line_at reads through references to the journal and the marker, so
  // both must live until the change has been stored. ApplyInMemory makes the same four joins on a
  // vector, and the two must stay in step.
  HistoryChange change;
  const std::size_t n = journal.size();
  const auto journal_at = [&journal](std::size_t i) { return journal[i]; };
  switch (join.kind) {
    case SyncJoin::kFileThenJournal:
      change.kind = HistoryChange::kTail;
      // Keeps the history's first file_kept lines and puts the journal in place of the rest. With
      // first 10, count 100 and file_kept 97, positions 10 to 106 stay and the change starts at
      // 107.
      change.from = span.first + static_cast<LinePosition>(join.file_kept);
      change.count = n;
      change.line_at = journal_at;
      break;
    case SyncJoin::kFileGapJournal:
      change.kind = HistoryChange::kTail;
      // Starts one past the last stored line, so nothing is replaced; the marker comes first and
      // shifts the journal's lines by one.
      change.from = span.first + span.count;
      change.count = n + 1;
      change.line_at = [&journal, &marker](std::size_t i) {
        return i == 0 ? std::string_view(marker) : journal[i - 1];
      };
      break;
    case SyncJoin::kJournalThenFile:
      change.kind = HistoryChange::kHead;
      // Here file_kept counts from the history's end. With first 10, count 100 and file_kept 97,
      // the change starts at 13, so the first 3 lines give way to the journal.
      change.from = span.first + (span.count - static_cast<LinePosition>(join.file_kept));
      change.count = n;
      change.line_at = journal_at;
      break;
    case SyncJoin::kJournalGapFile:
      change.kind = HistoryChange::kHead;
      change.from = span.first;
      change.count = n + 1;
      // The marker takes the last index, n, between the journal and the old history. The count n
      // is captured by value because it is a local that is gone when line_at is called.
      change.line_at = [&journal, &marker, n](std::size_t i) {
        return i == n ? std::string_view(marker) : journal[i];
      };
      break;
  }
  return change;
}

// A history in memory while it is rebuilt.
void ApplyInMemory(std::vector<std::string>& history, const SyncJoin& join,
                   const EventLines& journal) {
  // The lines are copied because the history must own its text after the journal's table is gone.
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < journal.size(); ++i)
    lines.emplace_back(journal[i]);
  switch (join.kind) {
    case SyncJoin::kFileThenJournal:
      history.resize(join.file_kept);
      history.insert(history.end(), lines.begin(), lines.end());
      break;
    case SyncJoin::kFileGapJournal:
      history.push_back(join.marker);
      history.insert(history.end(), lines.begin(), lines.end());
      break;
    case SyncJoin::kJournalThenFile:
      // Drops lines from the front until file_kept remain: a history of 100 with file_kept 97
      // loses its first 3.
      history.erase(history.begin(),
                    history.begin() + static_cast<std::ptrdiff_t>(history.size() - join.file_kept));
      history.insert(history.begin(), lines.begin(), lines.end());
      break;
    case SyncJoin::kJournalGapFile:
      lines.push_back(join.marker);
      history.insert(history.begin(), lines.begin(), lines.end());
      break;
  }
}

// A history's lines in one text, for the archive and the search.
struct LoadedHistory {
  // Lines stand back to back without separators; `starts` alone tells them apart.
  std::shared_ptr<LargeText> text = std::make_shared<LargeText>();
  std::vector<std::size_t> starts;  // where each line begins, and one past the last line
  // The closing entry of `starts` is not a line, hence one less; a default object with no entries
  // counts as empty.
  std::size_t size() const { return starts.empty() ? 0 : starts.size() - 1; }
  std::string_view operator[](std::size_t i) const {
    return std::string_view(*text).substr(starts[i], starts[i + 1] - starts[i]);
  }
};

LoadedHistory LoadHistory(SiteBook& book, SiteId site) {
  LoadedHistory loaded;
  book.StreamLines(site, [&](const HistoryLine& line) {
    loaded.starts.push_back(loaded.text->size());
    loaded.text->append(line.line);
  });
  loaded.starts.push_back(loaded.text->size());
  return loaded;
}

// The first event line of a journal file's text, for ordering the files of
// an import: lines from the second on, the first that is not a marker line
// and holds a timestamp.
std::optional<std::string> FirstEventOf(const fs::path& path) {
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr)
    return std::nullopt;
  // The beginning of the file is enough to find its first event, so a large journal is not read
  // whole just to be ordered.
  std::string head(64 * 1024, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), file));
  std::fclose(file);
  const Lines lines = SplitLines(head);
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    if (lines[i].size() >= 17 && !IsLostEventsMarker(lines[i])) {
      try {
        ReadEventTimestamp(lines[i]);
        return lines[i];
      } catch (const ErrorReport&) {
        // The first long enough line that is not a marker settles the matter: if its timestamp
        // cannot be read, the file counts as having no first event and later lines are not tried.
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// ---- texts ----

std::string SiteHistoryName(std::string_view site) {
  // Stands where DecideSync expects the name of the chosen file, since a site's history comes from
  // the book and has no path.
  return Ru("история объекта ") + Quoted(site);
}
std::string UnknownSiteMessage(std::string_view site) {
  return Ru("Объект ") + Quoted(site) + Ru(" не найден в базе объектов.");
}
std::string NoSiteHistoryMessage(std::string_view site) {
  return Ru("У объекта ") + Quoted(site) + Ru(" нет истории событий.");
}
std::string SiteSyncCompletedStatus(std::string_view site) {
  return Ru("Синхронизация завершена. События записаны в историю объекта ") + Quoted(site) + ".";
}
std::string FirstSiteHistoryStatus(std::string_view site, long long events) {
  return Ru("История объекта ") + Quoted(site) + Ru(" начата с этого журнала. Количество событий ") +
         Decimal(events) + ".";
}
std::string SiteArchiveWrittenStatus(std::string_view site, const fs::path& folder) {
  return Ru("Архив объекта ") + Quoted(site) + Ru(" записан в папку ") + PathText(folder);
}
std::string SiteRebuiltStatus(std::string_view site, long long reads, long long events) {
  return Ru("История объекта ") + Quoted(site) + Ru(" восстановлена по считываниям: ") +
         Decimal(reads) + Ru(", событий ") + Decimal(events) + ".";
}
std::string RemoveSiteQuestion(std::string_view site, long long reads, long long events) {
  return Ru("Удалить объект ") + Quoted(site) +
         Ru(" вместе со всеми считанными журналами и историей событий? Считанных журналов: ") +
         Decimal(reads) + Ru(", событий в истории: ") + Decimal(events) + ".";
}
std::string SiteRemovedStatus(std::string_view site) {
  return Ru("Объект ") + Quoted(site) + Ru(" удален из базы объектов.");
}
std::string SiteAddedStatus(std::string_view site) {
  return Ru("Объект ") + Quoted(site) + Ru(" добавлен в базу объектов.");
}
std::string SiteRenamedStatus(std::string_view site, std::string_view new_name) {
  return Ru("Объект ") + Quoted(site) + Ru(" переименован в ") + Quoted(new_name) + ".";
}
std::string SiteChangedStatus(std::string_view site) {
  return Ru("Объект ") + Quoted(site) + Ru(" изменен.");
}

// A text that fails the check leaves the journal untouched. An accepted text is shared with the
// table, whose lines point into it. LineLimitReached can escape from here with the table partly
// filled, so a caller that keeps the table must clear it.
bool JournalFromText(std::shared_ptr<const LargeText> text, JournalTable& journal) {
  if (!CheckJournalText(*text))
    return false;
  FillJournalFromText(std::move(text), journal);
  return true;
}

SiteCommands::SiteCommands(Session& session, Dialogs& dialogs, SiteBook& book)
    : session_(session), dialogs_(dialogs), book_(book) {}

Outcome SiteCommands::Guarded(const std::function<Outcome()>& steps) {
  return RunGuarded(dialogs_, steps);
}

// Throws instead of returning an empty optional, so callers may dereference the result without a
// test. It has to be called inside Guarded for the message to reach the user.
std::optional<Site> SiteCommands::FindOrSay(std::string_view site) {
  std::optional<Site> found = book_.FindSite(site);
  if (!found)
    throw ErrorReport(UnknownSiteMessage(site));
  return found;
}

std::vector<Site> SiteCommands::NamedSites(const std::vector<std::string>& names) {
  // An empty list means every site of the book. Otherwise the sites come in the order named, a
  // name given twice yields its site twice, and one unknown name abandons the whole list.
  if (names.empty())
    return book_.Sites();
  std::vector<Site> sites;
  for (const std::string& name : names)
    sites.push_back(*FindOrSay(name));
  return sites;
}

// ---- synchronisation ----

Outcome SiteCommands::SynchroniseFile(std::string_view site, const fs::path& journal,
                                      const std::string& source) {
  return Guarded([&] {
    // Checked before anything else, so that a mistyped site leaves the session's tables as they
    // were.
    FindOrSay(site);
    std::error_code ec;
    // The error_code overload does not throw, so a path that cannot be examined is reported like a
    // missing file.
    if (!fs::is_regular_file(journal, ec)) {
      dialogs_.Status(FileDoesNotExistStatus());
      return Outcome::kRefused;
    }
    // One text serves two uses: the journal table points into it, and its bytes go to
    // SynchroniseJournal to be stored with the read. It is read before the tables are cleared, so
    // a failed read leaves them intact.
    auto text = std::make_shared<const LargeText>(ReadFileText(journal));
    ClearJournalTable(session_.report);
    ClearJournalTable(session_.journal);
    bool accepted = false;
    try {
      accepted = JournalFromText(text, session_.journal);
    } catch (const LineLimitReached&) {
      // Filling may have stopped halfway, so the partial table is emptied before the error is
      // reported with the file's name.
      ClearJournalTable(session_.journal);
      throw LineLimitError(journal);
    }
    if (!accepted) {
      dialogs_.Message(FileRejectedMessage());
      dialogs_.Status(FileRejectedStatus());
      return Outcome::kRefused;
    }
    // Set after the text has been accepted, so a rejected file is not recorded as the journal's
    // origin.
    session_.journal_file = journal;
    dialogs_.Status(OpenedStatus(journal));
    // Without a given source the read is recorded under the bare file name, without its folder.
    return SynchroniseJournal(site, *text,
                              source.empty() ? Utf8FromPath(journal.filename()) : source);
  });
}

Outcome SiteCommands::SynchroniseJournal(std::string_view site_name,
                                         std::string_view journal_bytes,
                                         const std::string& source) {
  return Guarded([&] {
    const Site site = *FindOrSay(site_name);
    const JournalTable& table = session_.journal;
    const TableLines journal(table);
    NewRead read;
    read.journal = journal_bytes;
    read.read_at = NowText();
    read.user = CurrentUserName();
    read.machine = CurrentMachineName();
    read.source = source;
    // An empty journal table still has rows, so it is tested for separately; otherwise the header
    // row is taken off, and 4 rows give 3 events.
    read.events = IsJournalEmpty(table) ? 0 : table.RowCount() - 1;

    // Another program may change the history between the decision and its
    // storing: the decision is then made again on the new history.
    for (int attempt = 0;; ++attempt) {
      // Attempts 0 to 99 may each lose to another program's change; after those 100 the command
      // gives up with an error.
      if (attempt == 100)
        throw ErrorReport(Ru("История объекта ") + Quoted(site_name) +
                          Ru(" все время изменяется другими программами."));
      // Records how this attempt ended, with the history change if there is one. It returns false
      // when the book no longer stands at `revision`, and the caller must then decide again.
      // `read` is reused between attempts, so the fields that depend on the decision are set anew
      // each time.
      const auto store = [&](ReadOutcome outcome, int sync_case, const std::string& message,
                             std::int64_t revision,
                             const std::optional<HistoryChange>& change) {
        read.outcome = outcome;
        read.sync_case = sync_case;
        read.message = message;
        return book_.Store(site.id, revision, &read, change).has_value();
      };

      std::unique_ptr<HistoryReader> reader = book_.ReadHistory(site.id);
      // Revision and span come from the same reader, so the decision and the later Store speak of
      // the same state of the history.
      const std::int64_t revision = reader->Revision();
      const HistorySpan span = reader->Span();
      std::optional<SyncDecision> decision;
      std::optional<std::string> refusal;
      try {
        // A journal that cannot be synchronised at all is turned down before the history is looked
        // at. An empty span leaves both `refusal` and `decision` unset, which below means that the
        // site has no history yet.
        refusal = JournalSyncRefusal(table);
        if (!refusal && !span.Empty()) {
          const BookLines history(*reader, span);
          decision = DecideSync(journal, history, SiteHistoryName(site_name));
        }
      } catch (const ErrorReport& error) {
        // The reader is let go before the book is written to.
        reader.reset();
        // A read abandoned by an error is still recorded as refused, with the error's text and
        // case 0. The error is rethrown after that has been stored, so Guarded shows it once
        // however many attempts it took.
        if (!store(ReadOutcome::kRefused, 0, error.Text(), revision, std::nullopt))
          continue;
        throw;
      }
      // From here on the user may be asked questions, and the history is not kept open for reading
      // while the answers are awaited. The revision passed to Store catches any change made
      // meanwhile.
      reader.reset();

      if (refusal) {
        if (!store(ReadOutcome::kRefused, 0, *refusal, revision, std::nullopt))
          continue;
        // Shown after the store has succeeded; before it, a repeated attempt would show the
        // message again.
        dialogs_.Message(*refusal);
        return Outcome::kRefused;
      }
      if (!decision) {
        // No history yet: the journal becomes it.
        HistoryChange change;
        // The whole history is replaced, so no starting position is set.
        change.kind = HistoryChange::kAll;
        change.count = journal.size();
        change.line_at = [&journal](std::size_t i) { return journal[i]; };
        if (!store(ReadOutcome::kFirstHistory, 0, {}, revision, change))
          continue;
        dialogs_.Status(FirstSiteHistoryStatus(site_name, read.events));
        return Outcome::kDone;
      }
      // A refusal by the decision itself, unlike the earlier one, has a synchronisation case,
      // which is recorded with it.
      if (decision->Refused()) {
        if (!store(ReadOutcome::kRefused, decision->sync_case, decision->refusal, revision,
                   std::nullopt))
          continue;
        dialogs_.Message(decision->refusal);
        return Outcome::kRefused;
      }
      const SyncJoin& join = *decision->join;
      // The gap question comes first and only for a join that needs it; a No there skips the
      // second question. Either No records the read as declined and leaves the history unchanged.
      // If the history changed while the user was answering, the new decision asks again.
      if ((join.AsksGapQuestion() && !dialogs_.Ask(GapQuestion())) ||
          !dialogs_.Ask(ArchiveChangeQuestion())) {
        if (!store(ReadOutcome::kDeclined, decision->sync_case, {}, revision, std::nullopt))
          continue;
        return Outcome::kCancelled;
      }
      // The change reads from `journal` and `join.marker` while it is being stored; both live in
      // this attempt's scope until Store returns.
      if (!store(ReadOutcome::kJoined, decision->sync_case, {}, revision,
                 ChangeOf(join, span, journal, join.marker)))
        continue;
      dialogs_.Status(SiteSyncCompletedStatus(site_name));
      return Outcome::kDone;
    }
  });
}

std::vector<fs::path> ImportOrder(std::vector<fs::path> files) {
  std::vector<std::pair<std::optional<std::string>, fs::path>> ordered;
  // std::move is only a cast here: the path is taken over when the pair is built, after
  // FirstEventOf has read the file by it.
  for (fs::path& file : files)
    ordered.emplace_back(FirstEventOf(file), std::move(file));
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    // `a` goes first when b's first event is strictly later. Files whose first events are equal
    // keep the order they were given in, thanks to the stable sort.
    return a.first && b.first && !TimestampNotLater(*b.first, *a.first);
  });
  std::vector<fs::path> paths;
  for (auto& entry : ordered)
    paths.push_back(std::move(entry.second));
  return paths;
}

Outcome SiteCommands::Import(std::string_view site, std::vector<fs::path> files) {
  return Guarded([&] {
    // Checked once up front, so an unknown site is reported a single time and not again for every
    // file.
    FindOrSay(site);
    // A file without a first event tells why in its own synchronisation.
    Outcome result = Outcome::kDone;
    // Each file is synchronised against the history its predecessors left. SynchroniseFile guards
    // itself, so a file that fails has shown its error already and the next one still gets its
    // turn.
    for (const fs::path& file : ImportOrder(std::move(files))) {
      const Outcome outcome = SynchroniseFile(site, file);
      // The result is the first outcome other than kDone, but a failure outranks it and then
      // stays. Done, refused, cancelled gives kRefused; done, refused, failed, done gives kFailed.
      if (outcome == Outcome::kFailed || result == Outcome::kDone)
        result = result == Outcome::kFailed ? result : outcome;
    }
    return result;
  });
}

// ---- the archive, the history again, removal ----

Outcome SiteCommands::Export(std::string_view site_name, const fs::path& folder,
                             int archive_days, bool report_as_doc) {
  return Guarded([&] {
    const Site site = *FindOrSay(site_name);
    const LoadedHistory history = LoadHistory(book_, site.id);
    if (history.size() == 0) {
      dialogs_.Message(NoSiteHistoryMessage(site_name));
      return Outcome::kRefused;
    }
    const std::size_t first = FirstKeptLine(history, archive_days);
    WriteArchiveFiles(
        history.size() - first, [&](std::size_t i) { return history[first + i]; }, folder,
        report_as_doc);
    dialogs_.Status(SiteArchiveWrittenStatus(site_name, folder));
    return Outcome::kDone;
  });
}

Outcome SiteCommands::Rebuild(std::string_view site_name) {
  return Guarded([&] {
    const Site site = *FindOrSay(site_name);
    for (;;) {
      // The revision is taken before the reads are listed. A read stored in between then makes the
      // final Store fail, and the replay starts over instead of overwriting that newer history.
      std::int64_t revision = 0;
      {
        // The inner block lets the reader go as soon as its revision is known.
        const std::unique_ptr<HistoryReader> reader = book_.ReadHistory(site.id);
        revision = reader->Revision();
      }
      std::vector<std::string> history;
      long long replayed = 0;
      for (const StoredRead& read : book_.Reads(site.id)) {
        // Refused and declined reads did not enter the history, so they have no part in replaying
        // it.
        if (read.outcome != ReadOutcome::kJoined && read.outcome != ReadOutcome::kFirstHistory)
          continue;
        JournalTable journal;
        if (!JournalFromText(std::make_shared<const LargeText>(read.journal), journal))
          continue;
        const TableLines lines(journal);
        ++replayed;
        // While there is nothing to join to, a journal simply becomes the history, as in a first
        // synchronisation.
        if (history.empty()) {
          for (std::size_t i = 0; i < lines.size(); ++i)
            history.emplace_back(lines[i]);
          continue;
        }
        // Each join is decided afresh against the history rebuilt so far, not taken from the
        // stored case. No question is asked, because the user agreed when the read was first
        // joined.
        const SyncDecision decision =
            DecideSync(lines, ListedLines<std::vector<std::string>>(history),
                       SiteHistoryName(site_name));
        if (decision.join)
          ApplyInMemory(history, *decision.join, lines);
      }
      HistoryChange change;
      change.kind = HistoryChange::kAll;
      change.count = history.size();
      change.line_at = [&history](std::size_t i) { return std::string_view(history[i]); };
      // The null read means that the history is replaced without a new entry among the site's
      // reads.
      if (!book_.Store(site.id, revision, nullptr, change))
        continue;
      dialogs_.Status(SiteRebuiltStatus(site_name, replayed, static_cast<long long>(history.size())));
      return Outcome::kDone;
    }
  });
}

Outcome SiteCommands::Add(const SiteFields& fields) {
  return Guarded([&] {
    book_.AddSite(fields);
    dialogs_.Status(SiteAddedStatus(fields.name));
    return Outcome::kDone;
  });
}

Outcome SiteCommands::Rename(std::string_view site_name, std::string_view new_name) {
  return Guarded([&] {
    // FindOrSay's result can be dereferenced at once, since an unknown name throws before
    // RenameSite is reached.
    book_.RenameSite(FindOrSay(site_name)->id, new_name);
    dialogs_.Status(SiteRenamedStatus(site_name, new_name));
    return Outcome::kDone;
  });
}

Outcome SiteCommands::Change(std::string_view site_name, const SiteFields& fields) {
  return Guarded([&] {
    book_.ChangeSite(FindOrSay(site_name)->id, fields);
    // Names the site as the new fields have it, not as it was called in the request.
    dialogs_.Status(SiteChangedStatus(fields.name));
    return Outcome::kDone;
  });
}

Outcome SiteCommands::Remove(std::string_view site_name) {
  return Guarded([&] {
    const Site site = *FindOrSay(site_name);
    // The counts are fetched first so that the question can say how much would be lost; nothing is
    // removed before a Yes.
    const SiteSummary summary = book_.Summary(site.id);
    if (!dialogs_.AskBeforeLoss(
            RemoveSiteQuestion(site_name, summary.reads, summary.history.count)))
      return Outcome::kCancelled;
    book_.RemoveSite(site.id);
    dialogs_.Status(SiteRemovedStatus(site_name));
    return Outcome::kDone;
  });
}

// ---- searching and counting ----

JournalTable SiteCommands::HistoryTable(SiteId site) {
  // Builds the text of a journal file, a count line and then the event lines with CRLF, so that
  // the ordinary journal loader can make the table. A site without history gives a default table,
  // which Count tests for before counting.
  LoadedHistory history = LoadHistory(book_, site);
  JournalTable table;
  if (history.size() == 0)
    return table;
  // The history as a journal file's text, which the table points into.
  auto text = std::make_shared<LargeText>();
  text->append(Decimal(static_cast<long long>(history.size())));
  text->append("\r\n");
  for (std::size_t i = 0; i < history.size(); ++i) {
    text->append(history[i]);
    text->append("\r\n");
  }
  // The first copy of the history is freed before the table is filled, which keeps memory use down
  // for long histories. `history` must not be read after this.
  history.text.reset();
  FillJournalFromText(std::move(text), table);
  return table;
}

namespace {

// A list of lines as the table a journal file of them makes.
template <typename Line>
JournalTable TableOfLines(const std::vector<Line>& lines) {
  // lines[i] ends up in row i + 1, an order Search depends on when it matches rows to lines. The
  // text is copied, so the table does not depend on `lines` afterwards.
  JournalTable table;
  if (lines.empty())
    return table;
  auto text = std::make_shared<LargeText>();
  text->append(Decimal(static_cast<long long>(lines.size())));
  text->append("\r\n");
  for (const std::string_view line : lines) {
    text->append(line);
    text->append("\r\n");
  }
  FillJournalFromText(std::move(text), table);
  return table;
}

// True when a line holds its six cells, each followed by "R", and nothing
// else: its cells are then its own, whatever lines stand before it.
bool HoldsItsCells(std::string_view line) {
  // Six separators with the last one at the very end leave no room for a seventh, unfinished cell:
  // "aRbRcRdReRfR" passes, while "aRbRcRdReRf" has five and fails.
  return std::count(line.begin(), line.end(), kSeparator) == 6 && !line.empty() &&
         line.back() == kSeparator;
}

// Which stored lines a search with the criteria may admit: by event type
// and by day the book can tell; sources and partitions only by reading
// every line.
std::int32_t DayNumber(const CalendarDate& d) {
  // Packs the date into decimal digits, 14 December 2007 becoming 20071214. Such numbers compare
  // in calendar order but cannot be subtracted to count days.
  return static_cast<std::int32_t>(d.year * 10000 + d.month * 100 + d.day);
}

SearchCandidates CandidatesOf(const std::optional<FilterCriteria>& criteria,
                              const std::optional<SiteCommands::Days>& within) {
  SearchCandidates which;
  // The chosen days apply with or without criteria, so they are set before the early return below.
  if (within) {
    which.within = true;
    which.within_from = DayNumber(within->from);
    which.within_to = DayNumber(within->to);
  }
  // Returns with every_line still set, which sends Search down the path that reads all lines. Past
  // this point criteria are known to exist, and Search's other branch dereferences them on that
  // ground.
  if (!criteria || criteria->by_system || criteria->by_zone)
    return which;
  which.every_line = false;
  if (criteria->by_event) {
    for (int i = 0; i < kEventTypeCount; ++i)
      if (criteria->event[static_cast<std::size_t>(i)])
        which.event_types.push_back(i);
  }
  if (criteria->by_date) {
    // Normalised on a copy, as the criteria are const, and in the same way as Search does before
    // deciding rows. If the two differed, the book could hold back lines that the filter would
    // admit.
    FilterCriteria normal = *criteria;
    NormalisePeriod(normal);
    which.by_day = true;
    which.from_day = DayNumber(normal.period_from);
    which.to_day = DayNumber(normal.period_to);
  }
  return which;
}

}  // namespace

Outcome SiteCommands::Search(const std::vector<std::string>& names,
                             const std::optional<FilterCriteria>& criteria, Found& found,
                             const std::optional<Days>& within, bool counts_only) {
  return Guarded([&] {
    // Emptied first, so a search that fails or finds no site does not leave an earlier result
    // behind.
    found = Found{};
    std::vector<SiteId> ids;
    std::unordered_map<SiteId, std::string> name_of;
    if (names.empty()) {
      std::vector<SiteBook::SiteName> all = book_.SiteNames();
      ids.reserve(all.size());
      name_of.reserve(all.size());
      for (SiteBook::SiteName& site : all) {
        ids.push_back(site.id);
        name_of[site.id] = std::move(site.name);
      }
    } else {
      for (const Site& site : NamedSites(names)) {
        ids.push_back(site.id);
        name_of[site.id] = site.fields.name;
      }
    }
    // With no site in the book the command is done at once: no status is shown and the table stays
    // as a new Found has it.
    if (ids.empty())
      return Outcome::kDone;
    SearchCandidates which = CandidatesOf(criteria, within);
    // A count needs no text of a line its type alone decides.
    const bool by_types_alone = criteria && criteria->by_event && !criteria->by_system &&
                                !criteria->by_zone && !criteria->by_date && !criteria->by_kind;
    // Permits the book to leave out the text of lines whose type it knows. That holds for a count
    // by event types alone; any other search needs the text to decide or to show a line.
    which.typed_text = !(counts_only && by_types_alone);
    // A line of the chosen days, by its own date cell, as the book keeps it.
    const auto in_days = [&](std::string_view line) {
      if (!which.within)
        return true;
      // Day 0 stands for a line without a usable date, which is outside any chosen days. Both ends
      // of the range are included.
      const std::int32_t day = EventDayNumber(line);
      return day != 0 && which.within_from <= day && day <= which.within_to;
    };
    // The found lines as a journal file's lines (in ordinary memory: most
    // searches find far less than a whole archive).
    std::string text;
    std::size_t count = 0;
    // Takes one found line into the result. `named` belongs to the caller and is kept per site, so
    // a site is listed at its first found line and one with none does not appear. `dated` skips
    // the day check for candidates the book has already chosen by day.
    const auto add = [&](SiteId site, bool& named, std::string_view line, bool dated = false) {
      if (!dated && !in_days(line))
        return;
      if (!named) {
        found.sites.push_back(name_of[site]);
        named = true;
      }
      if (!counts_only) {
        text.append(line);
        text.append("\r\n");
      }
      // One entry per found line, giving its place in found.sites. Two lines of one site, none of
      // a second and one of a third give two names and the list 0, 0, 1; table row r belongs to
      // entry r - 1.
      found.site_of.push_back(found.sites.size() - 1);
      ++count;
    };
    // A site's lines decided as the filter decides them, alone.
    const auto decide_alone = [&](SiteId site, const std::vector<std::string>& lines) {
      // Also covers the first call in the streaming loop below, which comes before any site has
      // been collected.
      if (lines.empty())
        return;
      const JournalTable history = TableOfLines(lines);
      JournalTable report;
      const JournalTable* admitted = &history;
      if (criteria) {
        // The filter gets a copy because it takes the criteria by non-const reference, and the
        // next site must start from the caller's own.
        FilterCriteria used = *criteria;
        FilterJournal(history, used, report);
        // An empty search result still has a row 1 with the header texts; without this test that
        // row would be added as an event.
        if (IsEmptySearchResult(report))
          return;
        admitted = &report;
      }
      bool named = false;
      for (int r = 1; r < admitted->RowCount(); ++r)
        add(site, named, admitted->EventLine(r));
    };
    // Reads all of a site's lines, not just the candidates, for sites where a line's cells depend
    // on the lines before it.
    const auto whole_history = [&](SiteId site) {
      std::vector<std::string> lines;
      book_.StreamLines(site, [&](const HistoryLine& l) { lines.push_back(l.line); });
      return lines;
    };
    if (which.every_line) {
      // Every line of each site, one site at a time.
      std::vector<std::string> lines;
      SiteId current = 0;
      book_.StreamCandidates(ids, which, [&](SiteId site, const HistoryLine& line) {
        // A change of site means that the previous one is complete, so lines of a site must arrive
        // together. Collecting one site at a time keeps memory to the largest history.
        if (site != current) {
          decide_alone(current, lines);
          lines.clear();
          current = site;
        }
        lines.push_back(line.line);
      });
      // The last site has no following line to trigger its decision.
      decide_alone(current, lines);
    } else {
      // The candidates of every site, in turn. A line that holds its own
      // cells is decided by them alone, so the candidates of all such
      // sites are decided at once, as one table; a site with a line whose
      // cells come from the lines before it has its whole history decided
      // instead.
      // A criterion of event types alone admits a line of one chosen type
      // (as kept) without more ado. The candidates are of the chosen days.
      const auto certain = [&](const HistoryLine& line) {
        // The range is tested before the type is used as an index, so a line with no type, or with
        // several, is left for the filter to decide.
        return by_types_alone && line.event_type && *line.event_type >= 0 &&
               *line.event_type < kEventTypeCount &&
               criteria->event[static_cast<std::size_t>(*line.event_type)];
      };
      // The consecutive candidates of one site, as a range of indices into `at` and `admitted`.
      struct Run {
        SiteId site = 0;
        std::size_t first = 0;  // its first line, each admitted or not yet decided
        std::size_t count = 0;
        bool own_cells = true;
      };
      std::vector<Run> runs;
      std::string pool;  // the lines, one after another
      std::vector<std::pair<std::size_t, std::size_t>> at;  // each line's start and size in `pool`
      std::vector<bool> admitted;  // per line: by its type alone
      std::vector<std::string_view> undecided;
      book_.StreamCandidates(ids, which, [&](SiteId site, const HistoryLine& line) {
        if (runs.empty() || runs.back().site != site)
          runs.push_back({site, at.size(), 0, true});
        Run& run = runs.back();
        // A line of one type (or none) as kept holds its six cells.
        const bool typed = line.event_type && *line.event_type != kSeveralEventTypes;
        // Once false this stays false for the site. Its remaining candidates are then skipped, and
        // those already pooled go unused, because its whole history is read later.
        run.own_cells = run.own_cells && (typed || HoldsItsCells(line.line));
        if (!run.own_cells)
          return;
        // Offsets are kept instead of views, since the pool's memory may move while it grows; the
        // views are made after the last line is in.
        at.emplace_back(pool.size(), line.line.size());
        pool += line.line;
        admitted.push_back(certain(line));
        ++run.count;
      });
      std::vector<std::string_view> lines;
      lines.reserve(at.size());
      for (const auto& [start, size] : at)
        lines.push_back(std::string_view(pool).substr(start, size));
      // The other lines of the runs whose cells are their own, in one table
      // (row 1 on), and which of them the criteria admit.
      for (const Run& run : runs) {
        // Gathers undecided lines in run order and then line order, the same walk as the deciding
        // loop below.
        if (run.own_cells) {
          for (std::size_t i = run.first; i < run.first + run.count; ++i) {
            if (!admitted[i])
              undecided.push_back(lines[i]);
          }
        }
      }
      const JournalTable table = TableOfLines(undecided);
      FilterCriteria used = *criteria;
      if (used.by_system && used.rpd)
        NormaliseRpdRange(used);
      // Done once, ahead of the loop that hands the same criteria to RowAdmitted for every row.
      if (used.by_date)
        NormalisePeriod(used);
      // Counts through the table of undecided lines. It must advance exactly once for each line
      // not admitted by type, in runs with their own cells; a run with admitted yes, no, no uses
      // rows 1 and 2.
      int row = 1;
      for (const Run& run : runs) {
        bool named = false;
        if (!run.own_cells) {
          // Decided here, in the run's turn, so that the found lines keep the order of the sites.
          // These lines do go through the day check, because the whole history is not limited to
          // the chosen days.
          decide_alone(run.site, whole_history(run.site));
          continue;
        }
        for (std::size_t i = run.first; i < run.first + run.count; ++i) {
          if (admitted[i])
            add(run.site, named, lines[i], true);
          else if (RowAdmitted(table, row++, used))
            add(run.site, named, lines[i], true);
        }
      }
    }
    // A count is read from found.sites and found.site_of; the table stays unfilled and no status
    // is shown.
    if (counts_only)
      return Outcome::kDone;
    if (count == 0) {
      // The empty-result marker: the header texts in row 1.
      const JournalTable header;
      found.table.SetRowCount(2);
      found.table.CopyData(header, 0, 1);
      found.table.NumberRows(3);
    } else {
      // The count line that opens a journal file's text: 3 found lines give "3" and a line break.
      const std::string head = Decimal(static_cast<long long>(count)) + "\r\n";
      auto whole = std::make_shared<LargeText>();
      // Reserves the full size at once, so the text is not moved and copied while it is put
      // together.
      whole->reserve(head.size() + text.size());
      whole->append(head);
      whole->append(text);
      // Frees the collected lines, now copied into `whole`, before the table is filled.
      text = std::string();
      FillJournalFromText(std::move(whole), found.table);
      found.table.NumberRows(3);
    }
    dialogs_.Status(SearchResultStatus(found.table));
    return Outcome::kDone;
  });
}


Outcome SiteCommands::WriteFound(const Found& found, const fs::path& path) {
  return Guarded([&] {
    // Catches the empty-result marker too, whose row 1 holds header texts and no event.
    if (!ReportTableHasEvents(found.table)) {
      dialogs_.Message(NoEventsToSaveMessage());
      return Outcome::kRefused;
    }
    std::string ext = Utf8FromPath(path.extension());
    // Lower-cased so that ".CSV" also selects the CSV form. The cast to unsigned char is needed
    // because std::tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".csv") {
      // The journal file alone, as the selection's journal file is written.
      WriteJournalFile(path, found.table);
      dialogs_.Status(WrittenToStatus(path));
      return Outcome::kDone;
    }
    // CSV as the export writes it, with the site's name in a first column.
    std::vector<std::string> names;
    // Converted once per site, not once per row. The column function returns views into these
    // strings, so they must outlive the writing.
    names.reserve(found.sites.size());
    for (const std::string& name : found.sites)
      names.push_back(ToCp1251(name));
    const CsvFirstColumn site_column{
        "Объект", [&](int row) -> std::string_view {
          // Events start at row 1 while site_of starts at 0, so row 1 looks up entry 0.
          return names[found.site_of[static_cast<std::size_t>(row - 1)]];
        }};
    WriteCsvFile(path, found.table, {}, &site_column);
    dialogs_.Status(ExportedStatus(path));
    return Outcome::kDone;
  });
}

Outcome SiteCommands::Count(const std::vector<std::string>& names,
                            std::vector<SiteCounts>& counts) {
  return Guarded([&] {
    // Cleared first, so the list holds this call's sites alone, in the order NamedSites gives
    // them.
    counts.clear();
    for (const Site& site : NamedSites(names)) {
      // One site's history is held at a time and released before the next is loaded.
      const JournalTable history = HistoryTable(site.id);
      EventStatistics stats;
      // A site without history keeps the default statistics and still gets its entry, so the
      // caller sees it in the list.
      if (!IsJournalEmpty(history))
        stats = CountEvents(history);
      counts.push_back({site.fields.name, std::move(stats)});
    }
    return Outcome::kDone;
  });
}

}  // namespace journex
