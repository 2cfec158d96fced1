// The journal file (*.mes): a count line, then one event line per row, the
// six cells of columns 1 to 6 each followed by the separator "R".
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "files/line_io.hpp"
#include "journal/journal_table.hpp"

namespace journex {

// Six field holders: views into the cells of a line cut at its separators.
using JournalFields = EventFields;

// The count line and one event line per data row, rows 1 to RowCount - 1,
// each followed by CR LF, as the file holds them.
void AppendJournalText(ByteOutput& out, const JournalTable& table);
// Lines 0 to count - 1 given by line_at, each followed by CR LF.
void AppendJournalLines(ByteOutput& out, std::size_t count,
                        const std::function<std::string_view(std::size_t)>& line_at);
// Writes the table as a journal file through the safe writer.
void WriteJournalFile(const std::filesystem::path& path, const JournalTable& table);

// What the acceptance test throws for a text that cannot be tested: not a
// journal file, with what it lacks ("в нем нет ни одной строки событий").
// Its own text names no file; NotJournalFileError gives the one that does.
class NotJournalFile : public ErrorReport {
 public:
  explicit NotJournalFile(std::string lack);
  const std::string& Lack() const { return lack_; }

 private:
  std::string lack_;
};
// "Ошибка: файл "X" не является файлом журнала - <lack>.", and, for a file
// that looks like a journal image, the line of JournalImageHint() after it.
ErrorReport NotJournalFileError(const std::filesystem::path& path, const NotJournalFile& error);

// A file that looks like a journal image as the panel sends it (no larger
// than an image, with bytes no text has): "\n" and the hint that
// journex-cli decode makes a journal file of it; empty for any other file.
std::string JournalImageHint(const std::filesystem::path& path);

// The acceptance test of a file's second line: a line as the program writes
// one (six fields, each ended by "R"), or else "R" as its 9th or its 2nd
// character. Any other line shorter than 9 characters cannot be tested:
// NotJournalFile.
bool CheckJournalLine(std::string_view line);

// The acceptance test of a whole file's text: fewer than two lines cannot
// be tested (NotJournalFile).
bool CheckJournalText(std::string_view text);

// The integer value of a count line; ErrorReport when it is not a decimal
// integer.
long long ReadCountLine(std::string_view line);

// The error report for a count line that promises more event lines than
// the file holds.
ErrorReport MissingEventLinesError(long long count, long long present);

// Fills the journal table from the whole text of an accepted file, in one
// pass: N data rows numbered 1 to N, cells from the event lines, each cut
// at its separators into six field holders that keep what the line before
// gave them where a line has fewer fields. A count of 0 or less leaves the table empty
// (header and one empty row). A count larger than the lines present fills
// the rows that have a line and then fails with ErrorReport. The table
// keeps the text and points into it rather than copying the cells.
void FillJournalFromText(std::shared_ptr<const LargeText> text, JournalTable& table);
// The same from a text as it arrives, its lines cut while the rest is
// still being read.
void FillJournalFromText(ArrivingText& text, JournalTable& table);

}  // namespace journex
