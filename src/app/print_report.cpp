/*
 * Makes the heading of a table's report and hands it, inside a callback, to the command layer,
 * which supplies the table. Preview and PDF share the heading and differ in the callback: one
 * paints on a printer through Qt's preview, the other writes to the path the command passes in.
 */
#include "print_report.hpp"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "base/platform.hpp"
#include "base/text.hpp"
#include "qt_text.hpp"

namespace journex::app {

std::string SavePdfDialogTitle() {
  return Ru("Сохранить отчет в PDF");
}

// Only the file name is shown, without its folders; an empty journal_file gives the panel's source
// text instead.
pdf::ReportTitle ReportTitleFor(const Session& session, TableChoice table) {
  return {table == TableChoice::kReport ? pdf::SelectionTitle() : pdf::JournalTitle(),
          session.journal_file.empty() ? pdf::PanelSource()
                                       : QStringFromPath(session.journal_file.filename()),
          QDateTime::currentDateTime()};
}

Outcome PrintReport(Commands& commands, const Session& session, TableChoice choice,
                    QWidget* parent) {
  // Made once, before the command runs, so every repaint of the preview carries the same time.
  const pdf::ReportTitle title = ReportTitleFor(session, choice);
  return commands.PrintTable(choice, [&](const JournalTable& table) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title.what);
    pdf::SetUpPage(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QString::fromUtf8("Печать: ") + title.what);
    // Qt emits this again whenever pages must be regenerated, so each pass needs a new painter.
    // The reference captures hold because exec() blocks until the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) {
                       QPainter painter(target);
                       pdf::PaintReport(painter, *target, table, title);
                     });
    preview.exec();
  });
}

Outcome SavePdfReport(Commands& commands, const Session& session, TableChoice choice) {
  const pdf::ReportTitle title = ReportTitleFor(session, choice);
  return commands.ExportTable(choice, SavePdfDialogTitle(), "pdf",
                              [&](const JournalTable& table, const std::filesystem::path& path,
                                  const std::function<void(int)>& progress) {
                                pdf::WritePdfReport(path, table, title, progress);
                              });
}

}  // namespace journex::app
