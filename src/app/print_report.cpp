/*
 * Draws a journal table on a printer or into a PDF file, both under the same kind of title. Each
 * entry point builds the title first and hands a command a callback; the command supplies the
 * table and orientation, and the callback only draws. The callbacks capture the title by
 * reference, so the command has to call them before it returns.
 */
#include "print_report.hpp"

#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "base/platform.hpp"
#include "base/text.hpp"
#include "qt_text.hpp"

namespace journex::app {

pdf::ReportTitle ReportTitleFor(const Session& session, TableChoice table) {
  // Only the file's name goes into the title: a journal read from data/a.mes is shown as a.mes.
  return {table == TableChoice::kReport ? pdf::SelectionTitle() : pdf::JournalTitle(),
          session.journal_file.empty() ? pdf::PanelSource()
                                       : QStringFromPath(session.journal_file.filename()),
          QDateTime::currentDateTime()};
}

Outcome PrintReport(Commands& commands, const Session& session, TableChoice choice,
                    QWidget* parent) {
  const pdf::ReportTitle title = ReportTitleFor(session, choice);
  return commands.PrintTable(choice, [&](const JournalTable& table, PageOrientation& orientation) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(pdf::SourceLine(title));
    // The page is set up before the preview opens, so the first layout already has the proposed
    // orientation.
    pdf::SetUpPage(printer, orientation == PageOrientation::kLandscape);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QString::fromUtf8("Печать: ") + title.what);
    // Each request gets a painter of its own, whose destruction at the end of the lambda finishes
    // the drawing on the target.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) {
                       QPainter painter(target);
                       pdf::PaintReport(painter, *target, table, title);
                     });
    // The preview's own buttons turn the pages; the report is laid out
    // again for them, and the orientation left is the next one proposed.
    preview.exec();
    // The result of exec is not looked at, so the orientation goes back to the command even when
    // the preview is closed without printing.
    orientation = printer.pageLayout().orientation() == QPageLayout::Portrait
                      ? PageOrientation::kPortrait
                      : PageOrientation::kLandscape;
  });
}

Outcome SavePdfReport(Commands& commands, const Session& session, TableChoice choice) {
  const pdf::ReportTitle title = ReportTitleFor(session, choice);
  return commands.ExportPdf(choice, [&](const JournalTable& table, const std::filesystem::path& path,
                                        PageOrientation orientation,
                                        const std::function<void(int)>& progress) {
    pdf::WritePdfReport(path, table, title, orientation == PageOrientation::kLandscape, progress);
  });
}

}  // namespace journex::app
