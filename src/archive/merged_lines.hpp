// The merged list of a synchronisation with a chosen file: the event lines
// of a join in order, made of runs, each either lines of the chosen file,
// listed by where they begin, or lines held as views (the journal's, a
// marker line). An archive of a million lines is listed in 4 MB instead of
// a view's 16 bytes a line, and nothing of the file is copied.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/sync_decision.hpp"
#include "files/line_io.hpp"
#include "journal/journal_table.hpp"

namespace journex {

class MergedLines {
 public:
  MergedLines() = default;
  // Every line given as a view.
  explicit MergedLines(std::span<const std::string_view> lines) { AppendViews(lines); }

  void AppendViews(std::span<const std::string_view> lines);
  // Lines [first, first + count) of `file`, which every run of the list
  // shares.
  void AppendFileLines(std::shared_ptr<const TextLines> file, std::size_t first, std::size_t count);

  // Keeps a text that lines of the list lie in for as long as the list.
  void Keep(std::shared_ptr<const void> text) { kept_.push_back(std::move(text)); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view operator[](std::size_t k) const;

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
  std::vector<std::shared_ptr<const void>> kept_;
};

// A synchronisation of the journal table with a chosen file's text: the
// file's lines and a copy of the journal's, and the decision on them.
class FileSync {
 public:
  // The file's acceptance test, its count, then the decision. ErrorReport
  // for a file too short to test, a count that is not a number, below 1 or
  // beyond the lines present, and the decision's own error reports.
  FileSync(const JournalTable& journal, ArrivingText& file_text);
  FileSync(const JournalTable& journal, std::shared_ptr<const LargeText> file_text);

  const SyncDecision& Decision() const { return decision_; }
  // The merged list of a join; empty for a refusal. The list keeps the
  // texts its lines lie in.
  MergedLines Merged() const;

 private:
  void Decide(const JournalTable& journal, ArrivingText& file_text);

  SyncDecision decision_;
  std::shared_ptr<const LargeText> file_text_;
  std::shared_ptr<const TextLines> file_lines_;
  std::size_t file_count_ = 0;  // b: the file's event lines are lines 1 to b
  // The journal's event lines, copied so that the list does not depend on
  // the table staying unchanged, and the marker line of a gap.
  std::shared_ptr<const std::string> journal_text_;
  LineViews journal_lines_;
  std::shared_ptr<const std::string> marker_;
};

}  // namespace journex
