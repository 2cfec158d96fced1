// The report as a printable document: A4 portrait, a title block (what it
// is, from which file or "журнал прибора", when it was made, how many
// events), then the table with its column names repeated at the top of
// every page and "Страница k из n" at the foot. Painted with QPainter onto
// any paged device: a QPdfWriter for a PDF file (fonts embedded by Qt), a
// QPrinter for printing and its preview. Rows are painted page by page as
// they are read from the table, so no second copy of a large journal is
// made. Needs Qt GUI (a QGuiApplication must exist).
#pragma once

#include <QDateTime>
#include <QString>
#include <filesystem>
#include <functional>

#include "journal/journal_table.hpp"

class QPagedPaintDevice;
class QPainter;

namespace journex::pdf {

struct ReportTitle {
  QString what;    // "Журнал событий", "Отчет (выборка событий)"
  QString source;  // a file name, or "журнал прибора"
  QDateTime made;
};

// How many table rows each page holds, for `rows` rows on the device's
// page: the first page also carries the title block.
struct PageLayout {
  int first_page_rows = 0;
  int rows_per_page = 0;
  int Pages(long long rows) const;
};
PageLayout LayoutFor(QPagedPaintDevice& device);

// Sets A4 portrait and the margins on the device.
void SetUpPage(QPagedPaintDevice& device);

// Paints rows 1 to RowCount - 1 of the table onto `device` through a
// painter already begun on it; returns the number of pages.
int PaintReport(QPainter& painter, QPagedPaintDevice& device, const JournalTable& table,
                const ReportTitle& title, const std::function<void(int percent)>& progress = {});

// Writes the report as a PDF file through the safe writer.
void WritePdfReport(const std::filesystem::path& path, const JournalTable& table,
                    const ReportTitle& title,
                    const std::function<void(int percent)>& progress = {});

// The title's "what" for the journal table and for a search's result.
QString JournalTitle();
QString SelectionTitle();
// "журнал прибора": the source of a journal read from the panel.
QString PanelSource();

}  // namespace journex::pdf
