// The report on paper and as PDF from the window: "Печать..." shows Qt's
// print preview of the report (landscape or portrait by its buttons) and
// prints it, "Сохранить отчет в PDF..." asks the orientation and writes it
// through the export command. The table is the current tab's.
#pragma once

#include "commands/journal_commands.hpp"
#include "pdf/pdf_report.hpp"

class QWidget;

namespace journex::app {

// The report's title: the journal or the selection, from the file Open
// read or "журнал прибора", made now.
pdf::ReportTitle ReportTitleFor(const Session& session, TableChoice table);

Outcome PrintReport(Commands& commands, const Session& session, TableChoice table,
                    QWidget* parent);
Outcome SavePdfReport(Commands& commands, const Session& session, TableChoice table);

}  // namespace journex::app
