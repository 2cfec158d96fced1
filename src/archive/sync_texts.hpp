// What the synchronisation says and asks (Windows-1251), and the
// lost-events marker line it puts where events may be missing.
#pragma once

#include <string>
#include <string_view>

namespace journex {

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
// The question before the archive is changed, and the completion status.
std::string ArchiveChangeQuestion();
std::string SyncCompletedStatus();

// The lost-events marker line put between `earlier` (the newest event of
// the older set) and `later` (the oldest event of the newer set).
std::string LostEventsMarkerLine(std::string_view earlier, std::string_view later);

}  // namespace journex
