// The report as a printable document: A4, landscape unless portrait is
// asked for; on every page a running header (what it is, from which file
// or "журнал прибора", the period from the first to the last event, when
// it was made), the column names and "Страница k из n" at the foot; on the
// first page the count of events and of lost-events markers. No text is
// cut: the columns take the widths their texts need where the page has
// the room, and a text wider than its column wraps within its cell.
// Painted with QPainter onto any paged device: a QPdfWriter for a PDF file
// (fonts embedded by Qt), a QPrinter for printing and its preview. Rows
// are read from the table as they are measured and painted, so no second
// copy of a large journal is made (each distinct text is measured once).
// Needs Qt GUI (a QGuiApplication must exist).
#pragma once

#include <QDateTime>
#include <QString>
#include <filesystem>
#include <functional>

#include "export/journal_summary.hpp"
#include "journal/journal_table.hpp"

class QPagedPaintDevice;
class QPainter;

namespace journex::pdf {

struct ReportTitle {
  QString what;    // "Журнал событий", "Отчет (выборка событий)"
  QString source;  // a file name, or "журнал прибора"
  QDateTime made;
};

// How many table rows of one line each a page holds (the first page also
// carries the count line), with the column names on one line.
struct PageLayout {
  int first_page_rows = 0;
  int rows_per_page = 0;
  int Pages(long long rows) const;
};
PageLayout LayoutFor(QPagedPaintDevice& device);

// Sets A4, landscape or portrait, and the margins on the device.
void SetUpPage(QPagedPaintDevice& device, bool landscape = true);

// Paints rows 1 to RowCount - 1 of the table onto `device` through a
// painter already begun on it, in the device's own orientation; returns
// the number of pages.
int PaintReport(QPainter& painter, QPagedPaintDevice& device, const JournalTable& table,
                const ReportTitle& title, const std::function<void(int percent)>& progress = {});

// Writes the report as a PDF file through the safe writer.
void WritePdfReport(const std::filesystem::path& path, const JournalTable& table,
                    const ReportTitle& title, bool landscape = true,
                    const std::function<void(int percent)>& progress = {});

// The title's "what" for the journal table and for a search's result.
QString JournalTitle();
QString SelectionTitle();
// "журнал прибора": the source of a journal read from the panel.
QString PanelSource();

// The lines of the running header and the first page's count line:
// "<what>. Источник: <source>", "Составлен: dd.mm.yyyy hh:mm",
// "Период: с <first> по <last>" ("Период: нет событий с датой" without one),
// "Событий: N, отметок о возможной потере событий: M" ("..., отметок о
// возможной потере событий нет" without one).
QString SourceLine(const ReportTitle& title);
QString MadeLine(const ReportTitle& title);
QString PeriodLine(const JournalSummary& summary);
QString CountLine(const JournalSummary& summary);

}  // namespace journex::pdf
