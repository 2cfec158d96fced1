/*
 * Decides whether two ordered sets of event lines can be put together, and how many of the file's
 * lines survive the join. Each set is first reduced to its two bounding events. Whole-line
 * searches and time comparisons of those bounds then pick a case number, which becomes either a
 * join or a refusal message. The journal's own order is tested in JournalSyncRefusal and not again
 * in DecideSync, so a caller needs the first to pass before it relies on the second.
 */
#include "archive/sync_decision.hpp"

#include "archive/sync_texts.hpp"
#include "base/error.hpp"
#include "base/text.hpp"
#include "journal/event_time.hpp"

namespace journex {
namespace {

// A set's bounds: the indexes of its first and last lines that are not
// marker lines.
struct Bounds {
  std::size_t first = 0;  // the upper bound (oldest event)
  std::size_t last = 0;   // the lower bound (newest event)
};

Bounds BoundsOf(const EventLines& set, const std::string& where) {
  const std::size_t count = set.size();
  std::size_t first = 0;
  while (first < count && IsMarkerLine(set[first]))
    ++first;
  // An empty set ends here too, so count - 1 below cannot wrap around.
  if (first == count) {
    throw ErrorReport(Ru("Ошибка: ") + where +
                      Ru(" содержит только строки возможной потери событий, без даты и времени."));
  }
  std::size_t last = count - 1;
  // Needs no index check: the line found at `first` stops the walk at the latest.
  while (IsMarkerLine(set[last]))
    --last;
  return {first, last};
}

std::string JournalName() {
  return Ru("вкладка 'Содержимое журнала'");
}

bool NotLater(std::string_view a, std::string_view b) {
  return TimestampNotLater(a, b);
}

// A set with its bounds.
struct Bounded {
  // Held by reference, so the set must outlive this object and the views taken from it.
  const EventLines& lines;
  Bounds bounds;
  std::string_view First() const { return lines[bounds.first]; }
  std::string_view Last() const { return lines[bounds.last]; }
  bool Contains(std::string_view line) const { return lines.PositionOf(line) != 0; }
};

// The case of the case table, tested in its order: F-last in the journal,
// F-first in the journal, J-last in the file, J-first in the file, then the
// time conditions.
int DecideCase(const Bounded& j, const Bounded& f) {
  const std::string_view jf = j.First(), jl = j.Last(), ff = f.First(), fl = f.Last();
  if (j.Contains(fl)) {
    if (j.Contains(ff))
      return 1;
    const bool jl_in_f = f.Contains(jl);
    const bool jf_in_f = f.Contains(jf);
    if (jl_in_f)
      return jf_in_f ? 2 : (NotLater(ff, jf) ? 3 : 4);
    if (jf_in_f)
      return 5;
    return NotLater(ff, jf) ? 6 : 7;
  }
  if (j.Contains(ff)) {
    if (f.Contains(jl)) {
      if (f.Contains(jf))
        return 8;
      return NotLater(ff, jf) ? 9 : 10;
    }
    return NotLater(jl, fl) ? 11 : 12;
  }
  const bool jl_in_f = f.Contains(jl);
  const bool jf_in_f = f.Contains(jf);
  if (jl_in_f)
    return jf_in_f ? 13 : (NotLater(ff, jf) ? 14 : 15);
  if (jf_in_f)
    return NotLater(jl, fl) ? 16 : 17;
  // No bound is shared from here on, so time alone decides. With a journal from 5 to 9, a file
  // from 1 to 3 gives 18, 1 to 6 gives 19 and 1 to 12 gives 20.
  if (NotLater(ff, jf)) {
    if (NotLater(fl, jf))
      return 18;
    return NotLater(fl, jl) ? 19 : 20;
  }
  // The file begins after the journal's first event. With the same journal, 6 to 8 gives 21, 6 to
  // 12 gives 22 and 10 to 12 gives 23.
  if (NotLater(ff, jl))
    return NotLater(fl, jl) ? 21 : 22;
  return 23;
}

}  // namespace

std::size_t EventLines::PositionOf(std::string_view line) const {
  const std::size_t count = size();
  for (std::size_t i = 0; i < count; ++i) {
    if ((*this)[i] == line)
      return i + 1;
  }
  return 0;
}

std::string ChosenFileName() {
  return Ru("указанный файл");
}

std::optional<std::string> JournalSyncRefusal(const JournalTable& journal) {
  if (IsJournalEmpty(journal))
    return EmptyJournalSyncMessage();
  struct Rows final : EventLines {
    const JournalTable& table;
    explicit Rows(const JournalTable& t) : table(t) {}
    std::size_t size() const override { return static_cast<std::size_t>(table.RowCount() - 1); }
    std::string_view operator[](std::size_t i) const override {
      return table.EventLine(static_cast<int>(i) + 1);
    }
  } rows(journal);
  const Bounds bounds = BoundsOf(rows, JournalName());
  if (!NotLater(rows[bounds.first], rows[bounds.last]))
    return JournalNotChronologicalMessage();
  return std::nullopt;
}

SyncDecision DecideSync(const EventLines& journal, const EventLines& file,
                        const std::string& file_name) {
  const Bounded j{journal, BoundsOf(journal, JournalName())};
  const Bounded f{file, BoundsOf(file, file_name)};
  SyncDecision decision;
  // Equal timestamps pass, so a file with a single event is in order. A refusal here leaves
  // sync_case at 0.
  if (!NotLater(f.First(), f.Last())) {
    decision.refusal = FileNotChronologicalMessage();
    return decision;
  }
  decision.sync_case = DecideCase(j, f);
  SyncJoin join;
  switch (decision.sync_case) {
    case 5:  // the file's lines before J-first stay
      join.kind = SyncJoin::kFileThenJournal;
      // Case 5 means J-first was found in the file, so the position is at least 1. File A B C D
      // with journal C D E: C is at 3, so A B stay and the journal supplies the rest.
      join.file_kept = file.PositionOf(j.First()) - 1;
      break;
    case 10:  // the file's lines after J-last stay
      join.kind = SyncJoin::kJournalThenFile;
      // Journal A B C with file B C D: C is at 2 of 3, so one line, D, follows the journal.
      join.file_kept = file.size() - file.PositionOf(j.Last());
      break;
    case 18:
      join.kind = SyncJoin::kFileGapJournal;
      join.file_kept = file.size();
      join.marker = LostEventsMarkerLine(f.Last(), j.First());
      break;
    case 23:
      join.kind = SyncJoin::kJournalGapFile;
      join.file_kept = file.size();
      join.marker = LostEventsMarkerLine(j.Last(), f.First());
      break;
    // The other 19 cases leave `join` unset, which is what Refused() tests.
    default:
      decision.refusal = MessageOfCase(decision.sync_case);
      return decision;
  }
  decision.join = std::move(join);
  return decision;
}

}  // namespace journex
