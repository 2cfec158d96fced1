// What a synchronisation makes of two sets of event lines — the journal's
// and the chosen file's (or a site's history) — decided without asking
// anything: a refusal with its message, or a join with how the lines are
// put together. The command that runs it asks its questions and writes.
//
// Only the four bounds (the first and last event of each set) are read as
// timestamps, and membership is whole-line equality. A bound is taken from
// the nearest line that is not a lost-events marker line (an archive
// trimmed to its newest days can begin with one, and a marker has no
// timestamp); every line, markers included, stays where it stands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "journal/journal_table.hpp"

namespace journex {

// An ordered set of event lines.
class EventLines {
 public:
  virtual ~EventLines() = default;
  virtual std::size_t size() const = 0;
  // Line i, from 0.
  virtual std::string_view operator[](std::size_t i) const = 0;
  // The position (from 1) of the first line identical to `line`; 0 when
  // there is none. Goes through the lines unless a set knows better.
  virtual std::size_t PositionOf(std::string_view line) const;
};

// Lines [offset, offset + count) of any list that hands out views by index.
template <class List>
class ListedLines final : public EventLines {
 public:
  ListedLines(const List& list, std::size_t offset, std::size_t count)
      : list_(list), offset_(offset), count_(count) {}
  explicit ListedLines(const List& list) : ListedLines(list, 0, list.size()) {}
  std::size_t size() const override { return count_; }
  std::string_view operator[](std::size_t i) const override { return list_[offset_ + i]; }
  std::size_t PositionOf(std::string_view line) const override {
    for (std::size_t i = 0; i < count_; ++i) {
      if (list_[offset_ + i] == line)
        return i + 1;
    }
    return 0;
  }

 private:
  const List& list_;
  std::size_t offset_;
  std::size_t count_;
};

// How a join puts the two sets together.
struct SyncJoin {
  enum Kind {
    kFileThenJournal,  // overlap, file first: file lines 1 to p - 1, then the journal
    kJournalThenFile,  // overlap, journal first: the journal, then file lines q + 1 to b
    kFileGapJournal,   // gap, file first: the file, a marker line, the journal
    kJournalGapFile,   // gap, journal first: the journal, a marker line, the file
  };
  Kind kind = kFileThenJournal;
  // The file's lines that stay: the first `file_kept` ones (file first),
  // or the last `file_kept` ones (journal first); all of them in a gap.
  std::size_t file_kept = 0;
  // The lost-events marker line of a gap join.
  std::string marker;

  // A join without a common bound asks the user first.
  bool AsksGapQuestion() const { return kind == kFileGapJournal || kind == kJournalGapFile; }
  bool FileFirst() const { return kind == kFileThenJournal || kind == kFileGapJournal; }
};

struct SyncDecision {
  int sync_case = 0;     // 1 to 23 once the case table was reached
  std::string refusal;   // the message of a refusal
  std::optional<SyncJoin> join;

  bool Refused() const { return !join.has_value(); }
};

// The checks of the journal before a file is chosen: its message when the
// journal table is empty or its bounds are out of order; nothing when it
// can be synchronised. ErrorReport for a journal of marker lines only or a
// bound without a readable timestamp.
std::optional<std::string> JournalSyncRefusal(const JournalTable& journal);

// The decision for the journal's event lines and the file's: the file's
// order, then the case table and its join. ErrorReport when a set holds
// only marker lines (named by `file_name` for the file) or a bound has no
// readable timestamp.
SyncDecision DecideSync(const EventLines& journal, const EventLines& file,
                        const std::string& file_name);

// The name of the chosen file in the error reports ("указанный файл").
std::string ChosenFileName();

}  // namespace journex
