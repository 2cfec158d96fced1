/*
 * Joins the event lines of a chosen file and of the journal into one indexed list. Both FileSync
 * constructors end in Decide, which tests the file, checks its count, copies the journal's lines
 * and gets the decision; Merged then turns a join into runs of a MergedLines. Lines are handed out
 * as views, so the list shares ownership of the texts behind them and may outlive the FileSync.
 */
#include "archive/merged_lines.hpp"

#include "archive/sync_texts.hpp"
#include "base/error.hpp"
#include "base/text.hpp"
#include "files/journal_file.hpp"

namespace journex {

void MergedLines::AppendViews(std::span<const std::string_view> lines) {
  if (lines.empty())
    return;
  // Run ends are cumulative: runs of 3 and 5 lines end at 3 and 8. The run is recorded before the
  // insert, while views_.size() is still where its first view will stand.
  runs_.push_back({size_ + lines.size(), false, views_.size()});
  views_.insert(views_.end(), lines.begin(), lines.end());
  size_ += lines.size();
}

void MergedLines::AppendFileLines(std::shared_ptr<const TextLines> file, std::size_t first,
                                  std::size_t count) {
  if (count == 0)
    return;
  // One file_ serves the runs already listed too, so a later call must pass the same file.
  file_ = std::move(file);
  runs_.push_back({size_ + count, true, first});
  size_ += count;
}

std::string_view MergedLines::operator[](std::size_t k) const {
  std::size_t begin = 0;
  for (const Run& run : runs_) {
    if (k < run.end) {
      // With run ends 3 and 8, k = 5 falls in the second run, where begin is 3, so it is the line
      // at first + 2.
      const std::size_t i = run.first + (k - begin);
      return run.in_file ? (*file_)[i] : views_[i];
    }
    begin = run.end;
  }
  return {};
}

FileSync::FileSync(const JournalTable& journal, ArrivingText& file_text) {
  Decide(journal, file_text);
}

FileSync::FileSync(const JournalTable& journal, std::shared_ptr<const LargeText> file_text) {
  ArrivingText whole(std::move(file_text));
  Decide(journal, whole);
}

void FileSync::Decide(const JournalTable& journal, ArrivingText& file_text) {
  file_text_ = file_text.Text();
  file_lines_ = std::make_shared<const TextLines>(file_text);
  if (!CheckJournalText(file_text.WholeLines())) {
    decision_.refusal = ForeignFileSyncMessage();
    return;
  }
  const long long b = ReadCountLine((*file_lines_)[0]);
  const long long present = static_cast<long long>(file_lines_->size()) - 1;
  if (b < 1 || b > present) {
    throw ErrorReport(Ru("Ошибка: в указанном файле указано событий: ") + Decimal(b) +
                      Ru(", а строк событий в нем ") + Decimal(present) + ".");
  }
  file_count_ = static_cast<std::size_t>(b);

  // The journal's event lines, rows 1 to RowCount - 1, copied into one text.
  auto text = std::make_shared<std::string>();
  std::size_t size = 0;
  for (int r = 1; r < journal.RowCount(); ++r)
    size += journal.EventLine(r).size();
  text->reserve(size);
  for (int r = 1; r < journal.RowCount(); ++r)
    text->append(journal.EventLine(r));
  journal_lines_.reserve(static_cast<std::size_t>(journal.RowCount() - 1));
  std::size_t at = 0;
  // The views are cut only once the text is complete, since growing it could move its characters.
  // Moving the shared pointer afterwards leaves the string itself in place.
  for (int r = 1; r < journal.RowCount(); ++r) {
    const std::size_t length = journal.EventLine(r).size();
    journal_lines_.push_back(std::string_view(*text).substr(at, length));
    at += length;
  }
  journal_text_ = std::move(text);

  decision_ = DecideSync(ListedLines<LineViews>(journal_lines_),
                         ListedLines<TextLines>(*file_lines_, 1, file_count_), ChosenFileName());
  if (decision_.join && decision_.join->AsksGapQuestion())
    marker_ = std::make_shared<const std::string>(decision_.join->marker);
}

MergedLines FileSync::Merged() const {
  MergedLines merged;
  if (!decision_.join)
    return merged;
  const SyncJoin& join = *decision_.join;
  merged.Keep(file_text_);
  merged.Keep(journal_text_);
  merged.Keep(marker_);
  // File line i (from 0) of the set stands at file_lines_[1 + i].
  const std::string_view marker = marker_ ? std::string_view(*marker_) : std::string_view();
  const std::span<const std::string_view> marker_line(&marker, 1);
  switch (join.kind) {
    case SyncJoin::kFileThenJournal:
      merged.AppendFileLines(file_lines_, 1, join.file_kept);
      merged.AppendViews(journal_lines_);
      break;
    case SyncJoin::kJournalThenFile:
      merged.AppendViews(journal_lines_);
      merged.AppendFileLines(file_lines_, 1 + file_count_ - join.file_kept, join.file_kept);
      break;
    case SyncJoin::kFileGapJournal:
      merged.AppendFileLines(file_lines_, 1, file_count_);
      merged.AppendViews(marker_line);
      merged.AppendViews(journal_lines_);
      break;
    case SyncJoin::kJournalGapFile:
      merged.AppendViews(journal_lines_);
      merged.AppendViews(marker_line);
      merged.AppendFileLines(file_lines_, 1, file_count_);
      break;
  }
  return merged;
}

}  // namespace journex
