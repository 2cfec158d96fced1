#include "cli_support.hpp"

#include <cstdio>

#include "files/save_open.hpp"
#include "journal/decoder.hpp"
#include "journal/journal_table.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"

namespace journex::cli {

void Say(const std::string& cp1251) {
  WriteUtf8(stdout, ToUtf8(cp1251) + "\n");
}

void SayError(const std::string& cp1251) {
  WriteUtf8(stderr, ToUtf8(cp1251) + "\n");
}

bool OpenJournalForCommand(const std::filesystem::path& path, JournalTable& journal) {
  JournalTable report;
  switch (OpenJournalFile(path, journal, report)) {
    case OpenOutcome::kNotFound:
      Say(FileDoesNotExistStatus());
      return false;
    case OpenOutcome::kRejected:
      Say(FileRejectedMessage());
      return false;
    case OpenOutcome::kOpened:
      break;
  }
  return true;
}

int DecodeForCommand(const JournalImage& image, JournalTable& table) {
  table = MakeStartupJournalTable();
  ClearJournalTable(table);
  const DecodeOutcome outcome = DecodeJournal(image, table);
  int code = kExitOk;
  if (outcome.events_not_received != 0) {
    Say(EventsBeyondImageMessage());
    code = kExitRefused;
  }
  if (outcome.non_standard) {
    Say(NonStandardJournalMessage());
    Say(NonStandardJournalStatus());
    code = kExitRefused;
  }
  return code;
}

}  // namespace journex::cli
