// Synchronisation: joins the journal table with a chosen journal file into
// one chronological list (the merged list, in the shape of a journal
// file's lines), or refuses with a message that names the reason. Only the
// four bounds (first and last event of each set) are read as timestamps;
// every line is copied unchanged.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/dialogs.hpp"
#include "files/line_io.hpp"
#include "journal/journal_table.hpp"

namespace journex {

// Texts of the command (Windows-1251).
std::string EmptyJournalSyncMessage();
std::string JournalNotChronologicalMessage();
std::string ChooseFileQuestion();
std::string ForeignFileSyncMessage();
std::string FileNotChronologicalMessage();
std::string GapQuestion();
std::string SyncFileDialogTitle();  // "Указать файл с событиями"
// The messages of the case table, 1 to 15.
std::string SyncCaseMessage(int message);
// The message of a case 1 to 23 of the case table; empty for the four
// joins (cases 5, 10, 18, 23).
std::string MessageOfCase(int sync_case);

// The lost-events marker line put between `earlier` (the newest event of
// the older set) and `later` (the oldest event of the newer set).
std::string LostEventsMarkerLine(std::string_view earlier, std::string_view later);

// The merged list: the count line, then runs of lines, each either lines
// of the chosen file, listed by where they begin, or lines held as views
// (the journal's, a marker line). An archive of a million lines is listed
// in 4 MB instead of a view's 16 bytes a line.
class MergedLines {
 public:
  MergedLines() = default;
  // Every line given as a view.
  explicit MergedLines(const LineViews& lines) { AppendViews(lines); }

  void AppendViews(std::span<const std::string_view> lines);
  // Lines [first, first + count) of `file`, which every run of the list
  // shares.
  void AppendFileLines(std::shared_ptr<const TextLines> file, std::size_t first, std::size_t count);
  // Puts `line` in place of the first line, which must be a view.
  void SetFirst(std::string_view line);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view operator[](std::size_t k) const;
  // std::out_of_range beyond the list.
  std::string_view at(std::size_t k) const;
  // Every line as a view.
  LineViews Views() const;

 private:
  struct Run {
    std::size_t end;    // one past its last line in the list
    bool in_file;       // lines of file_, or of views_
    std::size_t first;  // its first line there
  };
  std::shared_ptr<const TextLines> file_;
  LineViews views_;
  std::vector<Run> runs_;
  std::size_t size_ = 0;
};

struct SyncResult {
  enum Kind {
    kMerged,   // `merged` holds the merged list
    kRefused,  // `message` tells why
    kEnded,    // ended without a message (No, cancel, no such file)
  };
  Kind kind = kEnded;
  std::string message;
  // The merged list (count line first), lying in `texts`: the chosen
  // file's lines are not copied.
  MergedLines merged;
  int sync_case = 0;  // 1 to 23 once the case table was reached
  std::vector<std::shared_ptr<const void>> texts;
};

// Steps from reading the chosen file's whole text on (the result keeps the
// text): the line test, the file's count and order, the case table and the
// join (with the gap question). ErrorReport for a file too short to test, a
// count that is not a number, below 1 or beyond the lines present, and a
// bound without a readable timestamp.
SyncResult MergeWithFile(const JournalTable& journal, std::shared_ptr<const LargeText> file_text,
                         Dialogs& dialogs);
// The same with the file's text as it arrives: its lines are listed while
// the rest is read.
SyncResult MergeWithFile(const JournalTable& journal, ArrivingText& file_text, Dialogs& dialogs);

// The whole command up to the merged list: the journal's checks, the first
// question (No shows the settings and ends), the file choice (a name that
// is not an existing file ends without a message), then MergeWithFile.
// The chosen file's path is stored in `chosen` when given.
SyncResult SynchroniseJournal(const JournalTable& journal, Dialogs& dialogs,
                              std::filesystem::path* chosen = nullptr);

}  // namespace journex
