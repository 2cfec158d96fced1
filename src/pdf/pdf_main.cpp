// journex-pdf JOURNAL.mes -o OUT.pdf [--landscape|--portrait] [criteria]:
// the report of a journal
// file, or of the events the criteria select, as a PDF document. A program
// of its own because it needs Qt GUI, which journex-cli does without;
// journex-cli export hands a *.pdf output to it.
#include <CLI/CLI.hpp>
#include <QDateTime>
#include <QGuiApplication>
#include <memory>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "base/version.hpp"
#include "cli_support.hpp"
#include "command_line.hpp"
#include "files/safe_writer.hpp"
#include "filter_options.hpp"
#include "pdf/pdf_report.hpp"

namespace journex::cli {
namespace {

struct PdfOptions {
  std::string journal;
  std::string output;
  bool portrait = false;
  SelectionOptions selection;
};

int RunPdf(const PdfOptions& options) {
  CliSession cli;
  const std::filesystem::path journal = PathFromUtf8(options.journal);
  cli.dialogs.Answer(FileDialogRequest::kOpenJournal, journal);
  cli.dialogs.Answer(FileDialogRequest::kExportFile, PathFromUtf8(options.output));
  cli.dialogs.AnswerChoice(ChoiceRequest::kPageOrientation, options.portrait ? 1 : 0);
  const bool selection = options.selection.Any();
  const pdf::ReportTitle title{selection ? pdf::SelectionTitle() : pdf::JournalTitle(),
                               QString::fromStdString(ToUtf8(PathText(journal.filename()))),
                               QDateTime::currentDateTime()};
  const auto write = [&](const JournalTable& table, const std::filesystem::path& path,
                         PageOrientation orientation, const std::function<void(int)>& progress) {
    pdf::WritePdfReport(path, table, title, orientation == PageOrientation::kLandscape, progress);
  };
  if (!selection) {
    return RunInTurn({[&] { return cli.commands.Open(); },
                      [&] { return cli.commands.ExportPdf(TableChoice::kJournal, write); }});
  }
  const FilterCriteria criteria = CriteriaOf(options.selection);
  return RunInTurn({[&] { return cli.commands.Open(); },
                    [&] { return cli.commands.Search(criteria); },
                    [&] { return cli.commands.ExportPdf(TableChoice::kReport, write); }});
}

}  // namespace
}  // namespace journex::cli

int main(int argc, char** argv) {
  using namespace journex::cli;
  journex::IgnoreFileSizeLimitSignal();
  journex::UseBinaryStandardStreams();
  // Fonts need a GUI application, but no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  QGuiApplication application(qt_argc, argv);

  CLI::App app{"journex-pdf: отчет по журналу событий пульта в виде документа PDF"};
  SetUpCommandLine(app, "journex-pdf");
  auto options = std::make_shared<PdfOptions>();
  app.add_option("journal", options->journal, "Файл журнала (*.mes)")->required();
  app.add_option("-o,--output", options->output, "Файл PDF для записи (*.pdf)")->required();
  AddPageOptions(app, options->portrait);
  AddSelectionOptions(app, options->selection);
  return ParseAndRun(app, argc, argv, [&options] { return RunPdf(*options); });
}
