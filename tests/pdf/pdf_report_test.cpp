// The PDF report read back with pdftotext: the page count for a number of
// rows, the title, the column names on every page, every row once and in
// order with its Cyrillic intact, and the page numbers; and journex-cli
// export handing a *.pdf to journex-pdf.
#include "pdf/pdf_report.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPdfWriter>
#include <QBuffer>
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "files/journal_file.hpp"
#include "files/line_io.hpp"
#include "support/file_text.hpp"
#include "support/run_program.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

QGuiApplication& Application() {
  // QGuiApplication keeps references to argc and argv, so they must live as long as it does. As
  // statics declared before the application they are also destroyed after it.
  static int argc = 1;
  static char name[] = "pdf_tests";
  static char* argv[] = {name, nullptr};
  // Fonts need a GUI application, but no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Built on the first call, after the platform variable is set, because Qt reads that variable
  // during construction. Later calls return the same object, as Qt allows only one per process.
  static QGuiApplication application(argc, argv);
  return application;
}

bool HavePdfToText() {
  // CMake's find_program leaves a value ending in NOTFOUND when the tool is missing. That value
  // and an empty one both make the tests skip.
  return std::string(PDFTOTEXT).find("NOTFOUND") == std::string::npos &&
         !std::string(PDFTOTEXT).empty();
}

// The text of one page, laid out as on the page.
std::string PageText(const fs::path& pdf, int page) {
  // Equal -f and -l limit the output to one page, and "-" sends it to standard output. The row
  // checks depend on -layout, which keeps the cells of a table row on one text line.
  const auto r = test::RunProgram(PDFTOTEXT, {"-layout", "-f", std::to_string(page), "-l",
                                              std::to_string(page), pdf.string(), "-"});
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

int PageCount(const fs::path& pdf) {
  // pdftotext ends every page with a form feed.
  const auto r = test::RunProgram(PDFTOTEXT, {pdf.string(), "-"});
  return static_cast<int>(std::count(r.output.begin(), r.output.end(), '\f'));
}

// `rows` events: the k-th's event text names k, the area is Cyrillic, and
// every tenth is a lost-events marker.
JournalTable Journal(int rows) {
  // The first line holds the event count and each further line one event, with a Latin R after
  // each field.
  Lines lines = {std::to_string(rows)};
  for (int k = 1; k <= rows; ++k) {
    if (k % 10 == 0) {
      lines.push_back(Ru(" R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR1-2 дн.    !!!R"));
      continue;
    }
    char date[16];
    // Days stay within 1 to 28, so the date is valid in any month, and years within 07 to 96. Row
    // 1 becomes 02.02.08.
    std::snprintf(date, sizeof date, "%02d.%02d.%02d", k % 28 + 1, k % 12 + 1, k % 90 + 7);
    lines.push_back(std::string(date) + "R10:00:00R" + Ru("Событие-") + std::to_string(k) + "R" +
                    Ru("раздел №3 (ёлка ЁЖ)") + "R" + Ru("по коду №5") + "R" + Ru("пульт") + "R");
  }
  JournalTable table = MakeStartupJournalTable();
  test::FillFromLines(lines, table);
  return table;
}

// Asks the layout code how many rows fit, so the test has no fixed row counts that would break
// with another font. The page counts expected below hold only while this resolution and page
// set-up give the same layout as WritePdfReport uses.
pdf::PageLayout LayoutOfPdf() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(300);
  pdf::SetUpPage(writer);
  return pdf::LayoutFor(writer);
}

TEST(PdfReport, PagesHoldTheTitleTheColumnNamesAndEveryRowInOrder) {
  // Must come before LayoutOfPdf and WritePdfReport, which both need fonts.
  Application();
  if (!HavePdfToText())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const pdf::PageLayout layout = LayoutOfPdf();
  ASSERT_GT(layout.first_page_rows, 20);
  // Page one also carries the title block, so later pages have to hold more rows.
  ASSERT_GT(layout.rows_per_page, layout.first_page_rows);
  const int first = layout.first_page_rows, next = layout.rows_per_page;
  struct Case {
    int rows;
    int pages;
  };
  // The cases sit on both sides of each page break. If 30 rows fit on page one and 35 on the next,
  // 30 rows take one page, 31 and 65 take two, 66 take three and 135 take four.
  const Case cases[] = {{1, 1}, {first, 1}, {first + 1, 2}, {first + next, 2},
                        {first + next + 1, 3}, {first + 3 * next, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    test::TempDir dir;
    const JournalTable table = Journal(c.rows);
    pdf::WritePdfReport(dir / "r.pdf", table,
                        {pdf::JournalTitle(), QStringLiteral("Архив.mes"),
                         QDateTime(QDate(2027, 3, 5), QTime(14, 7))});
    ASSERT_EQ(PageCount(dir / "r.pdf"), c.pages);
    // Carried over from page to page, so each page has to continue exactly where the one before it
    // stopped.
    int expected_row = 1;
    for (int page = 1; page <= c.pages; ++page) {
      const std::string text = PageText(dir / "r.pdf", page);
      const std::size_t header = text.find("Дата");
      ASSERT_NE(header, std::string::npos) << text;
      for (const char* name : {"№", "Время", "Событие", "Область события",
                               "Детализация события", "Источник события"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
      if (page == 1) {
        // The title must be the first thing on the page that is not a space or a line break.
        EXPECT_EQ(text.find("Журнал событий"), text.find_first_not_of(" \n"));
        for (const std::string& line : std::vector<std::string>{"Источник: Архив.mes", "Составлен: 05.03.2027 14:07",
                                       "Событий: " + std::to_string(c.rows)})
          EXPECT_NE(text.find(line), std::string::npos) << line;
      }
      // The rows of the page, in order, each on a line of its own.
      std::size_t at = header;
      while (expected_row <= c.rows) {
        // The line break and the space around the number keep row 1 from matching inside row 10 or
        // in the middle of a date.
        const std::string number = "\n" + std::to_string(expected_row) + " ";
        const std::size_t found = text.find(number, at);
        if (found == std::string::npos)
          break;
        const std::size_t end = text.find('\n', found + 1);
        const std::string line = text.substr(found + 1, end - found - 1);
        // The marker's text is split over several fields in the journal line, but must read as one
        // sentence in the report.
        if (expected_row % 10 == 0) {
          EXPECT_NE(line.find("ВОЗМОЖНА ПОТЕРЯ СОБЫТИЙ ЗА ПЕРИОД 1-2 дн."), std::string::npos)
              << line;
        } else {
          EXPECT_NE(line.find("Событие-" + std::to_string(expected_row) + " "), std::string::npos)
              << line;
          // Ё, ё and № lie outside the unbroken А to я range of Windows-1251, so a conversion that
          // only shifts that range would damage them.
          EXPECT_NE(line.find("раздел №3 (ёлка ЁЖ)"), std::string::npos) << line;
          EXPECT_NE(line.find(".20"), std::string::npos) << line;  // four-digit year
        }
        // Stops on the line break itself, not behind it, because the search for the next row
        // begins with that character.
        at = end;
        ++expected_row;
      }
      EXPECT_NE(text.find("Страница " + std::to_string(page) + " из " + std::to_string(c.pages)),
                std::string::npos);
    }
    // A missing row ends the count for good: without row 7, the search looks for 7 on all
    // remaining pages and the value stays 7.
    EXPECT_EQ(expected_row, c.rows + 1) << "rows missing or out of order";
  }
}

// Runs the real programs as child processes, so this test needs no Application() of its own.
TEST(PdfReport, JournexCliExportHandsAPdfToJournexPdf) {
  if (!HavePdfToText())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  test::TempDir dir;
  Lines lines = {"2", "01.03.07R10:00:00R" + Ru("Взят") + "R" + Ru("раздел №1") + "RRR",
                 "05.03.07R11:00:00R" + Ru("Тревога") + "R" + Ru("раздел №3") + "R" + Ru("Тревога:") + "RR"};
  WriteLines(dir / "j.mes", lines);
  // Only the alarm event may remain, and the title changes to the one for a selection of events.
  auto r = test::RunProgram(JOURNEX_CLI, {"export", "j.mes", "-o", "out.pdf", "--events", "alarm"},
                            dir.path());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string text = PageText(dir / "out.pdf", 1);
  EXPECT_NE(text.find("Отчет (выборка событий)"), std::string::npos) << text;
  EXPECT_NE(text.find("Тревога"), std::string::npos);
  EXPECT_EQ(text.find("Взят"), std::string::npos);
  // No empty.mes was written to the folder, so the export must fail with status 1 and leave no PDF
  // behind.
  r = test::RunProgram(JOURNEX_CLI, {"export", "empty.mes", "-o", "out2.pdf"}, dir.path());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_FALSE(fs::exists(dir / "out2.pdf"));
}

}  // namespace
}  // namespace journex
