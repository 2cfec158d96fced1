// Synchronisation over a journal and a chosen file, both arbitrary: the
// decision refuses or joins; a merged list keeps every journal line in
// order, and the archive written from it is a tail of it, with one report
// row per archive line. The command then runs over the same inputs with
// its questions answered by the input, and ends whatever they are.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "archive/archive_output.hpp"
#include "archive/merged_lines.hpp"
#include "archive/sync_decision.hpp"
#include "commands/journal_commands.hpp"
#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "fuzz_input.hpp"
#include "base/error.hpp"
#include "journal/journal_table.hpp"
#include "base/text.hpp"
#include "settings/settings.hpp"
#include "support/file_text.hpp"

using namespace journex;

namespace {

// Answers from the bits of one byte: bits 0 to 6 answer the questions in
// turn (1 is No), bit 7 cancels the file dialog. The chosen file is written
// to the scratch folder when the dialog is reached.
class FuzzDialogs : public Dialogs {
 public:
  FuzzDialogs(std::uint8_t answers, std::string_view file) : answers_(answers), file_(file) {}

  bool Ask(const std::string&) override {
    const bool no = asked_ < 7 && ((answers_ >> asked_) & 1) != 0;
    ++asked_;
    return !no;
  }
  void Message(const std::string&) override {}
  void Error(const std::string&) override {}
  void Status(const std::string&) override {}
  void Progress(int) override {}
  void Pause(int) override {}
  void ShowSettings() override {}
  std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest&) override {
    if ((answers_ & 0x80) != 0)
      return std::nullopt;
    const std::filesystem::path path = fuzz::ScratchFolder::Path() / "chosen.mes";
    fuzz::PutFile(path, file_);
    return path;
  }

 private:
  std::uint8_t answers_;
  std::string_view file_;
  int asked_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t answers = input.Byte();
  const int archive_days = 1 + input.Byte() % kMaxArchiveDays;
  // The journal table holds the event lines before the separator, one row
  // each; the chosen file is what follows it.
  Lines journal_lines = SplitLines(input.Until("\n%%\n"));
  const std::string_view file = input.Rest();
  journal_lines.insert(journal_lines.begin(),
                       Decimal(static_cast<long long>(journal_lines.size())));
  JournalTable journal = MakeStartupJournalTable();
  ClearJournalTable(journal);
  FillJournalFromText(test::SharedTextOfLines(journal_lines), journal);

  const std::filesystem::path folder = fuzz::ScratchFolder::Path() / "archive";
  std::filesystem::create_directory(folder);
  {
    // The command, asking its questions.
    Session session(CalendarDate{2026, 12, 17});
    session.journal = journal;
    SettingsState settings;
    settings.archive_days = archive_days;
    session.settings = SettingsDialogModel(std::move(settings));
    FuzzDialogs dialogs(answers, file);
    Commands commands(session, dialogs, nullptr, [] { return CalendarDate{2026, 12, 17}; });
    commands.Synchronise();
  }

  std::optional<FileSync> sync;
  try {
    if (JournalSyncRefusal(journal))
      return 0;
    sync.emplace(journal, std::make_shared<const LargeText>(file));
  } catch (const ErrorReport&) {
    return 0;
  }
  const MergedLines merged_list = sync->Merged();
  if (sync->Decision().Refused()) {
    fuzz::Require(merged_list.empty(), "nothing merged on a refusal");
    return 0;
  }
  Lines merged{Decimal(static_cast<long long>(merged_list.size()))};
  for (std::size_t k = 0; k < merged_list.size(); ++k)
    merged.emplace_back(merged_list[k]);
  // The journal's rows stand together, in order, in every join.
  Lines journal_rows;
  for (int r = 1; r < journal.RowCount(); ++r)
    journal_rows.emplace_back(journal.EventLine(r));
  fuzz::Require(std::search(merged.begin() + 1, merged.end(), journal_rows.begin(),
                            journal_rows.end()) != merged.end(),
                "journal rows kept together and in order");

  ArchiveWritten written;
  try {
    const std::size_t first = FirstKeptLine(merged_list, archive_days);
    written = WriteArchiveFiles(
        merged_list.size() - first, [&](std::size_t i) { return merged_list[first + i]; }, folder,
        true);
  } catch (const ErrorReport&) {
    return 0;  // a line too short to give its date: nothing is written
  }
  const Lines archive = ReadLines(written.archive);
  fuzz::Require(
      !archive.empty() && archive[0] == Decimal(static_cast<long long>(archive.size()) - 1),
      "archive count line");
  fuzz::Require(archive.size() <= merged.size() &&
                    std::equal(archive.begin() + 1, archive.end(),
                               merged.end() - static_cast<std::ptrdiff_t>(archive.size() - 1)),
                "archive is the newest part of the merged list");
  const Lines report = ReadLines(written.report);
  fuzz::Require(report.size() == archive.size() + 4, "one report row per archive line");
  return 0;
}
