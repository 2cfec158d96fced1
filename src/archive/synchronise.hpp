// Synchronisation: joins the journal table with a chosen journal file into
// one chronological list (the merged list, in the shape of a journal
// file's lines), or refuses with a message that names the reason. Only the
// four bounds (first and last event of each set) are read as timestamps;
// every line is copied unchanged.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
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

struct SyncResult {
  enum Kind {
    kMerged,   // `merged` holds the merged list
    kRefused,  // `message` tells why
    kEnded,    // ended without a message (No, cancel, no such file)
  };
  Kind kind = kEnded;
  std::string message;
  // The merged list (count line first) as views into `texts`: the chosen
  // file's lines are not copied.
  LineViews merged;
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

// The whole command up to the merged list: the journal's checks, the first
// question (No shows the settings and ends), the file choice (a name that
// is not an existing file ends without a message), then MergeWithFile.
// The chosen file's path is stored in `chosen` when given.
SyncResult SynchroniseJournal(const JournalTable& journal, Dialogs& dialogs,
                              std::filesystem::path* chosen = nullptr);

}  // namespace journex
