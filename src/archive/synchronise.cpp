/*
 * Joins a journal table and a journal file by comparing only the oldest and newest event of each.
 * SynchroniseJournal checks the table, asks its questions and opens the file; Merge then lists the
 * file's lines, finds the bounds of both sides, lets DecideCase pick one of 23 cases, and either
 * builds a run list for the four that join or refuses. The merged list holds views and line
 * numbers, not text, so whatever it points into must first be handed to the result's texts, which
 * have to live as long as the list.
 */
#include "archive/synchronise.hpp"

#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "base/error.hpp"
#include "base/text.hpp"
#include "files/input_limits.hpp"
#include "files/journal_file.hpp"
#include "journal/timestamp.hpp"

namespace journex {
namespace {

// A set of event lines and its bounds: lines [offset, offset + count) of a
// list. A bound is taken from the nearest line that is not a lost-events
// marker line (an archive trimmed to its newest days can begin with one,
// and a marker has no timestamp); every line, markers included, stays
// where it stands.
template <class List>
struct EventSet {
  // Borrowed, so the list must outlive the set.
  const List* list = nullptr;
  std::size_t offset = 0;
  std::size_t count = 0;
  std::size_t first = 0;  // index of the upper bound (oldest event)
  std::size_t last = 0;   // index of the lower bound (newest event)

  // Here i counts within the set, as do first and last. For the file's set, whose offset is 1,
  // Line(0) is file_lines[1], the line after the count.
  std::string_view Line(std::size_t i) const { return (*list)[offset + i]; }
  std::string_view First() const { return Line(first); }
  std::string_view Last() const { return Line(last); }

  bool Contains(std::string_view line) const { return PositionOf(line) != 0; }
  // 1-based position of the first identical line, 0 when absent.
  std::size_t PositionOf(std::string_view line) const {
    // Lines match only when all their bytes are equal; timestamps play no part here.
    for (std::size_t i = 0; i < count; ++i) {
      if (Line(i) == line)
        return i + 1;
    }
    return 0;
  }
};

bool IsMarkerLine(std::string_view line) {
  // The length is tested first, so IsLostEventsMarker is not called with fewer than two
  // characters.
  return line.size() >= 2 && IsLostEventsMarker(line);
}

[[noreturn]] void FailNoEvents(const std::string& where) {
  throw ErrorReport(Ru("Ошибка: ") + where +
                    Ru(" содержит только строки возможной потери событий, без даты и времени."));
}

template <class List>
EventSet<List> BoundedSet(const List& list, std::size_t offset, std::size_t count,
                          const std::string& where) {
  EventSet<List> set{&list, offset, count};
  std::size_t first = 0;
  while (first < count && IsMarkerLine(set.Line(first)))
    ++first;
  // This also catches a count of 0, before count - 1 below could wrap around.
  if (first == count)
    FailNoEvents(where);
  std::size_t last = count - 1;
  // Needs no lower limit: the line at first is known not to be a marker and stops the loop at the
  // latest.
  while (IsMarkerLine(set.Line(last)))
    --last;
  set.first = first;
  set.last = last;
  return set;
}

std::string JournalName() {
  return Ru("вкладка 'Содержимое журнала'");
}

// The event lines of journal rows 1 to RowCount - 1, as views into the
// table.
LineViews JournalEventLines(const JournalTable& journal) {
  LineViews lines;
  // The table must have at least its row 0. With that row alone the list is empty, and BoundedSet
  // then reports that there are no events.
  lines.reserve(static_cast<std::size_t>(journal.RowCount() - 1));
  for (int r = 1; r < journal.RowCount(); ++r)
    lines.push_back(journal.EventLine(r));
  return lines;
}

// The same lines copied into one text that `owner` keeps, so that the
// merged list does not depend on the table staying unchanged.
LineViews CopiedLines(const LineViews& lines, SyncResult& owner) {
  auto text = std::make_shared<std::string>();
  std::size_t size = 0;
  for (std::string_view line : lines)
    size += line.size();
  text->reserve(size);
  for (std::string_view line : lines)
    text->append(line);
  // Views are made only now that the text is complete, since an append that moved its buffer would
  // leave earlier views dangling. Lines of 3 and 5 bytes become views at 0 and 3.
  LineViews copies;
  copies.reserve(lines.size());
  std::size_t at = 0;
  for (std::string_view line : lines) {
    copies.push_back(std::string_view(*text).substr(at, line.size()));
    at += line.size();
  }
  // Moving the pointer leaves the string object where it is, so the views stay valid.
  owner.texts.push_back(std::move(text));
  return copies;
}

bool NotLater(std::string_view a, std::string_view b) {
  return TimestampNotLater(a, b);
}

// Keeps the case number with the refusal; refusals made before the case table was reached carry 0.
SyncResult Refuse(int sync_case) {
  SyncResult result;
  result.kind = SyncResult::kRefused;
  result.sync_case = sync_case;
  result.message = MessageOfCase(sync_case);
  return result;
}

// A text the result keeps, and a view of it.
std::string_view Keep(SyncResult& result, std::string text) {
  // The string gets its own shared allocation, so the view survives growth of texts and moves of
  // the result, even for a text short enough to lie inside the string object.
  auto kept = std::make_shared<const std::string>(std::move(text));
  const std::string_view view = *kept;
  result.texts.push_back(std::move(kept));
  return view;
}

// The case of the case table, tested in its order: F-last in the journal,
// F-first in the journal, J-last in the file, J-first in the file, then the
// time conditions.
template <class J, class F>
int DecideCase(const EventSet<J>& j, const EventSet<F>& f) {
  const std::string_view jf = j.First(), jl = j.Last(), ff = f.First(), fl = f.Last();
  // Shared lines are looked for before any times are compared, because an identical line proves an
  // overlap while times only tell which side reaches further.
  if (j.Contains(fl)) {
    if (j.Contains(ff))
      return 1;
    const bool jl_in_f = f.Contains(jl);
    const bool jf_in_f = f.Contains(jf);
    if (jl_in_f)
      return jf_in_f ? 2 : (NotLater(ff, jf) ? 3 : 4);
    // The file is older and overlaps. With file A B C and journal B C D, C is in the journal, A is
    // not, D is not in the file and B is, which gives 5.
    if (jf_in_f)
      return 5;
    return NotLater(ff, jf) ? 6 : 7;
  }
  if (j.Contains(ff)) {
    if (f.Contains(jl)) {
      if (f.Contains(jf))
        return 8;
      // Case 10 is the mirror of case 5. With journal A B C and file B C D, D is not in the
      // journal but B is, C is in the file but A is not, and B is later than A.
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
  // No bound is shared from here on, so times alone decide. Against a journal of days 5 to 9, a
  // file of days 1 to 3 gives 18, 3 to 7 gives 19, 1 to 12 gives 20, 6 to 7 gives 21, 8 to 12
  // gives 22 and 10 to 12 gives 23. Only 18 and 23, where the sets lie apart, can be joined.
  if (NotLater(ff, jf)) {
    if (NotLater(fl, jf))
      return 18;
    return NotLater(fl, jl) ? 19 : 20;
  }
  if (NotLater(ff, jl))
    return NotLater(fl, jl) ? 21 : 22;
  return 23;
}

// The merged list is made of runs: the file's lines are listed once, by
// where they begin, and not copied.
SyncResult Merge(const JournalTable& journal, ArrivingText& file_text, SyncResult result,
                 Dialogs& dialogs) {
  // The result takes a share of the text first, because file runs in the merged list yield views
  // into it.
  result.texts.push_back(file_text.Text());
  const auto file_lines = std::make_shared<const TextLines>(file_text);
  if (!CheckJournalText(file_text.WholeLines()))
    return {SyncResult::kRefused, ForeignFileSyncMessage(), {}, 0, {}};

  const long long b = ReadCountLine((*file_lines)[0]);
  // The count line itself is not an event. A file may hold more lines than it declares: with a
  // count of 3 and 5 lines present, only the first 3 take part.
  const long long present = static_cast<long long>(file_lines->size()) - 1;
  if (b < 1 || b > present) {
    throw ErrorReport(Ru("Ошибка: в указанном файле указано событий: ") + Decimal(b) +
                      Ru(", а строк событий в нем ") + Decimal(present) + ".");
  }

  const LineViews journal_lines = CopiedLines(JournalEventLines(journal), result);
  const auto j = BoundedSet(journal_lines, 0, journal_lines.size(), JournalName());
  const auto f = BoundedSet(*file_lines, 1, static_cast<std::size_t>(b), Ru("указанный файл"));

  // Only the file's two bounds are compared. The journal's order is not tested here;
  // SynchroniseJournal does that before it calls, and a direct caller of MergeWithFile must see to
  // it.
  if (!NotLater(f.First(), f.Last()))
    return {SyncResult::kRefused, FileNotChronologicalMessage(), {}, 0, {}};

  const int sync_case = DecideCase(j, f);
  const std::size_t fn = f.count;
  // File line i (0-based) of the set stands at file_lines[1 + i].
  MergedLines merged;
  std::string_view count_line;  // its place, filled once the count is known
  // The empty view reserves index 0 of the list and of views_, which SetFirst relies on, so this
  // has to be the first append.
  merged.AppendViews(std::span<const std::string_view>(&count_line, 1));
  switch (sync_case) {
    case 5: {  // overlap, file first: file lines before J-first, then the journal
      const std::size_t p = f.PositionOf(j.First());
      // p is 1-based, so J-first is file_lines[p] and p - 1 lines stand before it. File A B C D
      // and journal C D E give p = 3, so A and B are taken, then the whole journal.
      merged.AppendFileLines(file_lines, 1, p - 1);
      merged.AppendViews(journal_lines);
      break;
    }
    case 10: {  // overlap, journal first: the journal, then file lines after J-last
      const std::size_t q = f.PositionOf(j.Last());
      merged.AppendViews(journal_lines);
      // J-last is file_lines[q], so the new lines begin at 1 + q. Journal A B C and file B C D
      // give q = 2, so one line, D, is taken from file_lines[3].
      merged.AppendFileLines(file_lines, 1 + q, fn - q);
      break;
    }
    case 18: {  // gap, file first
      if (!dialogs.Ask(GapQuestion()))
        return {SyncResult::kEnded, {}, {}, sync_case, {}};
      // AppendViews copies the view, not the characters, so the marker's text has to be kept in
      // the result.
      const std::string_view marker = Keep(result, LostEventsMarkerLine(f.Last(), j.First()));
      merged.AppendFileLines(file_lines, 1, fn);
      merged.AppendViews(std::span<const std::string_view>(&marker, 1));
      merged.AppendViews(journal_lines);
      break;
    }
    case 23: {  // gap, journal first
      if (!dialogs.Ask(GapQuestion()))
        return {SyncResult::kEnded, {}, {}, sync_case, {}};
      const std::string_view marker = Keep(result, LostEventsMarkerLine(j.Last(), f.First()));
      merged.AppendViews(journal_lines);
      merged.AppendViews(std::span<const std::string_view>(&marker, 1));
      merged.AppendFileLines(file_lines, 1, fn);
      break;
    }
    default:
      return Refuse(sync_case);
  }
  // The count covers every line after the first, an inserted marker included: 3 file lines, a
  // marker and 2 journal lines give 6.
  merged.SetFirst(Keep(result, Decimal(static_cast<long long>(merged.size() - 1))));
  result.merged = std::move(merged);
  result.kind = SyncResult::kMerged;
  result.sync_case = sync_case;
  return result;
}

}  // namespace

std::string EmptyJournalSyncMessage() {
  return Ru("Вкладка 'Содержимое журнала' пустая. Синхронизация событий невозможна.");
}
std::string JournalNotChronologicalMessage() {
  return Ru(
      "Синхронизация событий невозможна, т.к. события на вкладке 'Содержимое журнала' не в "
      "хронологическом порядке.");
}
std::string ChooseFileQuestion() {
  return Ru(
      "Укажите файл, на основе данных которого будут сохранены текущие события в хронологическом "
      "порядке в соответствии с настройками из меню 'Сервис'. Продолжить процедуру сохранения с "
      "текущими настройками? ");
}
std::string ForeignFileSyncMessage() {
  return Ru("Синхронизация событий невозможна, т.к. указанный файл не соответствует программе!");
}
std::string FileNotChronologicalMessage() {
  return Ru(
      "Синхронизация событий невозможна, т.к. события указанного файла не в хронологическом "
      "порядке.");
}
// Asked in cases 18 and 23 only; the answer No ends the command without a message.
std::string GapQuestion() {
  return Ru(
      "Внимание! Синхронизируемые пакеты событий не имеют общей границы. События будут "
      "синхронизированы с временным разрывом. Продожить?");
}
std::string SyncFileDialogTitle() {
  return Ru("Указать файл с событиями");
}

std::string SyncCaseMessage(int message) {
  static const std::string kPrefix = "Архивный файл не обновлен, т.к. ";
  static const char* const kReasons[15] = {
      "все события из указанного файла содержатся на вкладке 'Содержимое журнала'.",
      "все события на вкладке 'Содержимое журнала' содержатся в указанном файле.",
      "верхняя граница событий на вкладке 'Содержимое журнала' попадает в область потеренных "
      "данных указанного файла.",
      "верхняя граница событий указанного файла попадает в область потеренных данных на вкладке "
      "'Содержимое журнала'.",
      "верхняя граница событий на вкладке 'Содержимое журнала' попала в область потеренных "
      "событий указанного файла.",
      "верхняя граница событий указанного файла попала в область потеренных событий на вкладке "
      "'Содержимое журнала'.",
      "все события  на вкладке 'Содержимое журнала' содержатся в указанном файле.",
      "нижняя граница событий на вкладке 'Содержимое журнала' попала в область потеренных "
      "событий указанного файла.",
      "нижняя граница событий указанного файла попала в область потеренных событий на вкладке "
      "'Содержимое журнала'.",
      "верхняя граница событий на вкладке 'Содержимое журнала' в область потеренных событий "
      "указанного файла.",
      "нижняя граница событий на вкладке 'Содержимое журнала' в область потеренных событий "
      "указанного файла.",
      "нижняя граница указанного файла попадает в область потеренных событий на вкладке "
      "'Содержимое журнала'.",
      "и верхняя и нижняя границы событий на вкладке 'Содержимое журнала' попадают в область "
      "потеренных событий  указанного файла.",
      "и верхняя и нижняя границы указанного файла попадают в область потеренных событий на "
      "вкладке 'Содержимое журнала'.",
      "верхняя граница указанного файла попадает в область потеренных событий на вкладке "
      "'Содержимое журнала'.",
  };
  // Number 0, which stands for a join in the table of cases, falls out here and yields an empty
  // text.
  if (message < 1 || message > 15)
    return {};
  return Ru(kPrefix + kReasons[message - 1]);
}

std::string MessageOfCase(int sync_case) {
  // Message number of each case 1 to 23; 0 for a join.
  static constexpr int kMessageOfCase[24] = {0, 1, 2,  3, 4,  0, 5, 6,  7,  5,  0,  8,
                                             9, 7, 10, 6, 11, 9, 0, 12, 13, 14, 15, 0};
  if (sync_case < 1 || sync_case > 23)
    return {};
  // Several cases share a message: 8 and 13 both give 7, while case 11 gives 8.
  return SyncCaseMessage(kMessageOfCase[sync_case]);
}

std::string LostEventsMarkerLine(std::string_view earlier, std::string_view later) {
  const TimestampDifference d = FirstTimestampDifference(earlier, later);
  const std::string period =
      Decimal(d.first) + "-" + Decimal(d.second) + " " + TimestampUnitWord(d.unit) + "    !!!";
  // Only the fixed words pass through Ru; the period is appended as it was built.
  return Ru(" R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR") + period + "R";
}

SyncResult MergeWithFile(const JournalTable& journal, std::shared_ptr<const LargeText> file_text,
                         Dialogs& dialogs) {
  // Wraps the text already read, so both overloads run the same steps.
  ArrivingText whole(std::move(file_text));
  return MergeWithFile(journal, whole, dialogs);
}

SyncResult MergeWithFile(const JournalTable& journal, ArrivingText& file_text, Dialogs& dialogs) {
  return Merge(journal, file_text, SyncResult{}, dialogs);
}

void MergedLines::AppendViews(std::span<const std::string_view> lines) {
  if (lines.empty())
    return;
  // The run is recorded before the views are inserted, while views_.size() is still the index of
  // its first view. With a count line and 2 file lines listed, 3 journal lines make a run ending
  // at 6 whose first view is 1.
  runs_.push_back({size_ + lines.size(), false, views_.size()});
  views_.insert(views_.end(), lines.begin(), lines.end());
  size_ += lines.size();
}

void MergedLines::AppendFileLines(std::shared_ptr<const TextLines> file, std::size_t first,
                                  std::size_t count) {
  if (count == 0)
    return;
  // There is one file_ for the whole list, so a different file passed later would also redirect
  // the runs already added.
  file_ = std::move(file);
  runs_.push_back({size_ + count, true, first});
  size_ += count;
}

void MergedLines::SetFirst(std::string_view line) {
  views_.at(0) = line;
}

// Walks the runs from the front, which stays cheap because Merge makes at most four. With runs
// ending at 1, 3 and 6, k = 4 lies in the third, which begins at 3; if its first view is 1, the
// line is views_[2]. An index past the end gives an empty view.
std::string_view MergedLines::operator[](std::size_t k) const {
  std::size_t begin = 0;
  for (const Run& run : runs_) {
    if (k < run.end) {
      const std::size_t i = run.first + (k - begin);
      return run.in_file ? (*file_)[i] : views_[i];
    }
    begin = run.end;
  }
  return {};
}

std::string_view MergedLines::at(std::size_t k) const {
  // Tested here because operator[] does not throw for an index past the end.
  if (k >= size_)
    throw std::out_of_range("MergedLines::at");
  return (*this)[k];
}

LineViews MergedLines::Views() const {
  LineViews lines;
  lines.reserve(size_);
  for (std::size_t k = 0; k < size_; ++k)
    lines.push_back((*this)[k]);
  return lines;
}

SyncResult SynchroniseJournal(const JournalTable& journal, Dialogs& dialogs,
                              std::filesystem::path* chosen) {
  if (IsJournalEmpty(journal))
    return {SyncResult::kRefused, EmptyJournalSyncMessage(), {}, 0, {}};

  {
    // These views into the table last only for this block and are gone before a dialog opens;
    // Merge collects the lines again.
    const LineViews journal_lines = JournalEventLines(journal);
    const auto j = BoundedSet(journal_lines, 0, journal_lines.size(), JournalName());
    if (!NotLater(j.First(), j.Last()))
      return {SyncResult::kRefused, JournalNotChronologicalMessage(), {}, 0, {}};
  }

  if (!dialogs.Ask(ChooseFileQuestion())) {
    dialogs.ShowSettings();
    // A default result is kEnded with no message.
    return {};
  }
  const std::optional<std::filesystem::path> path =
      dialogs.ChooseFile({.purpose = FileDialogRequest::kSyncFile,
                          .mode = FileDialogRequest::kSave,
                          .title = SyncFileDialogTitle(),
                          .proposed_name = {},
                          .default_suffix = "mes",
                          .confirm_overwrite = false});
  // With an error code, a path that cannot be examined counts as no file instead of throwing. The
  // test is needed because a save dialog also accepts names that do not exist yet.
  std::error_code ec;
  if (!path || !std::filesystem::is_regular_file(*path, ec))
    return {};
  // Stored before the file is read, so the caller has the path even when the merge refuses or
  // throws.
  if (chosen != nullptr)
    *chosen = *path;
  try {
    ArrivingText file_text(*path);
    return MergeWithFile(journal, file_text, dialogs);
  } catch (const LineLimitReached&) {
    // The path is known here, so the error is rebuilt with it.
    throw LineLimitError(*path);
  }
}

}  // namespace journex
