// journal-open FILE: opens a journal file into the journal table as the
// Open command does and prints the row count. The benchmark times it beside
// `cat FILE > /dev/null`.
#include <cstdio>
#include <exception>

#include "files/save_open.hpp"
#include "base/error.hpp"
#include "journal/journal_table.hpp"
#include "base/text.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: journal-open FILE\n");
    return 2;
  }
  try {
    journex::JournalTable journal = journex::MakeStartupJournalTable();
    journex::JournalTable report = journex::MakeStartupJournalTable();
    if (journex::OpenJournalFile(argv[1], journal, report) != journex::OpenOutcome::kOpened) {
      std::fprintf(stderr, "journal-open: not a journal file\n");
      return 1;
    }
    std::printf("%d rows\n", journal.RowCount() - 1);
  } catch (const journex::ErrorReport& e) {
    std::fprintf(stderr, "journal-open: %s\n", journex::ToUtf8(e.Text()).c_str());
    return 3;
  }
  return 0;
}
