// The PDF report read back with pdftotext: the page count for a number of
// rows, the running header and the column names on every page, the count
// line, every row once and in order with its Cyrillic intact and its texts
// whole (a journal read from the panel and a generated archive, in
// landscape; a text too wide for portrait wraps within its cell), and the
// page numbers; and journex-cli export handing a *.pdf to journex-pdf.
#include "pdf/pdf_report.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPdfWriter>
#include <QBuffer>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "files/journal_file.hpp"
#include "archive_generator.hpp"
#include "export/csv_export.hpp"
#include "export/journal_summary.hpp"
#include "files/line_io.hpp"
#include "journal/decoder.hpp"
#include "journal_generator.hpp"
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

// The header lines every page starts with.
void ExpectRunningHeader(const std::string& text, const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(PdfReport, PagesHoldTheHeaderTheColumnNamesAndEveryRowInOrder) {
  Application();
  if (!HavePdfToText())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const pdf::PageLayout layout = LayoutOfPdf();
  ASSERT_GT(layout.first_page_rows, 20);
  ASSERT_GT(layout.rows_per_page, layout.first_page_rows);
  const int first = layout.first_page_rows, next = layout.rows_per_page;
  struct Case {
    int rows;
    int pages;
  };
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
    // The period, worked out here from the rows' dates (every tenth row
    // is a marker).
    int low = 999999, high = 0;
    for (int k = 1; k <= c.rows; ++k) {
      if (k % 10 == 0)
        continue;
      const int key = (k % 90 + 7) * 10000 + (k % 12 + 1) * 100 + k % 28 + 1;
      low = std::min(low, key);
      high = std::max(high, key);
    }
    const auto day = [](int key) {
      char text[32];
      std::snprintf(text, sizeof text, "%02d.%02d.%04d 10:00:00", key % 100, key / 100 % 100,
                    2000 + key / 10000);
      return std::string(text);
    };
    const std::vector<std::string> header = {"Журнал событий. Источник: Архив.mes",
                                             "Составлен: 05.03.2027 14:07",
                                             "Период: с " + day(low) + " по " + day(high)};
    const int markers = c.rows / 10;
    const std::string count =
        "Событий: " + std::to_string(c.rows - markers) +
        (markers == 0 ? std::string(", отметок о возможной потере событий нет")
                      : ", отметок о возможной потере событий: " + std::to_string(markers));
    int expected_row = 1;
    for (int page = 1; page <= c.pages; ++page) {
      const std::string text = PageText(dir / "r.pdf", page);
      EXPECT_EQ(text.find("Журнал событий"), text.find_first_not_of(" \n"));
      ExpectRunningHeader(text, header);
      EXPECT_EQ(text.find(count) != std::string::npos, page == 1) << count;
      const std::size_t names = text.find("Дата");
      ASSERT_NE(names, std::string::npos) << text;
      for (const char* name : {"№", "Время", "Событие", "Область события",
                               "Детализация события", "Источник события"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
      // The rows of the page, in order, each on a line of its own.
      std::size_t at = names;
      while (expected_row <= c.rows) {
        const std::string number = "\n" + std::to_string(expected_row) + " ";
        const std::size_t found = text.find(number, at);
        if (found == std::string::npos)
          break;
        const std::size_t end = text.find('\n', found + 1);
        const std::string line = text.substr(found + 1, end - found - 1);
        if (expected_row % 10 == 0) {
          EXPECT_NE(line.find("ВОЗМОЖНА ПОТЕРЯ СОБЫТИЙ ЗА ПЕРИОД 1-2 дн."), std::string::npos)
              << line;
        } else {
          EXPECT_NE(line.find("Событие-" + std::to_string(expected_row) + " "), std::string::npos)
              << line;
          EXPECT_NE(line.find("раздел №3 (ёлка ЁЖ)"), std::string::npos) << line;
          EXPECT_NE(line.find(".20"), std::string::npos) << line;  // four-digit year
        }
        at = end;
        ++expected_row;
      }
      EXPECT_NE(text.find("Страница " + std::to_string(page) + " из " + std::to_string(c.pages)),
                std::string::npos);
    }
    EXPECT_EQ(expected_row, c.rows + 1) << "rows missing or out of order";
  }
}

// A cell's text as the PDF shows it: without the vocabulary's trailing
// blanks.
std::string Shown(std::string_view cell) {
  while (!cell.empty() && cell.back() == ' ')
    cell.remove_suffix(1);
  return ToUtf8(cell);
}

// 300 events in the default layout, as a journal read from the panel and
// as an archive with lost-events markers: every row's texts whole on its
// own line, the running header on every page, the count line right.
TEST(PdfReport, ThreeHundredEventsInLandscapeWithNoTextCut) {
  Application();
  if (!HavePdfToText())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  JournalTable panel = MakeStartupJournalTable();
  ClearJournalTable(panel);
  DecodeJournal(o340::GenerateJournalImage({.events = 300, .ring_start = 77, .seed = 9}), panel);
  ASSERT_EQ(panel.RowCount(), 301);
  Lines archive_lines = {"300"};
  journalgen::GenerateArchiveLines({.events = 296, .seed = 4, .days = 40, .markers = 4},
                                   [&](std::string_view line) { archive_lines.emplace_back(line); });
  ASSERT_EQ(archive_lines.size(), 301u);
  JournalTable archive = MakeStartupJournalTable();
  test::FillFromLines(archive_lines, archive);
  struct Case {
    const char* name;
    const JournalTable& table;
    long long markers;
  };
  const Case cases[] = {{"read from the panel", panel, 0}, {"an archive", archive, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    pdf::WritePdfReport(dir / "r.pdf", c.table,
                        {pdf::JournalTitle(), pdf::PanelSource(),
                         QDateTime(QDate(2027, 1, 3), QTime(9, 5))});
    const JournalSummary summary = SummariseJournal(c.table);
    EXPECT_EQ(summary.markers, c.markers);
    const std::vector<std::string> header = {
        "Журнал событий. Источник: журнал прибора", "Составлен: 03.01.2027 09:05",
        "Период: с " + MomentText(*summary.first) + " по " + MomentText(*summary.last)};
    const int pages = PageCount(dir / "r.pdf");
    ASSERT_GE(pages, 2);
    int row = 1;
    int wrapped_or_cut = 0;
    for (int page = 1; page <= pages; ++page) {
      SCOPED_TRACE(page);
      const std::string text = PageText(dir / "r.pdf", page);
      ExpectRunningHeader(text, header);
      if (page == 1) {
        EXPECT_NE(text.find("Событий: " + std::to_string(300 - c.markers) +
                            (c.markers ? ", отметок о возможной потере событий: 4"
                                       : ", отметок о возможной потере событий нет")),
                  std::string::npos)
            << text;
      }
      EXPECT_NE(text.find("Страница " + std::to_string(page) + " из " + std::to_string(pages)),
                std::string::npos);
      std::size_t at = text.find("Источник события");
      ASSERT_NE(at, std::string::npos);
      for (;; ++row) {
        const std::size_t found = text.find("\n" + std::to_string(row) + " ", at);
        if (row > 300 || found == std::string::npos)
          break;
        const std::size_t end = text.find('\n', found + 1);
        const std::string line = text.substr(found + 1, end - found - 1);
        at = end;
        if (IsMarkerLine(c.table.EventLine(row))) {
          EXPECT_NE(line.find(ToUtf8(LostEventsText(c.table, row))), std::string::npos) << line;
          continue;
        }
        // Each text whole, and after the one before it.
        std::size_t from = 0;
        for (int column = kTimeColumn; column <= kSourceColumn; ++column) {
          const std::string cell = Shown(c.table.Cell(column, row));
          const std::size_t place = line.find(cell, from);
          if (place == std::string::npos) {
            ++wrapped_or_cut;
            ADD_FAILURE() << "row " << row << ": «" << cell << "» not whole in: " << line;
            break;
          }
          from = place + cell.size();
        }
      }
    }
    EXPECT_EQ(row, 301) << "rows missing or out of order";
    EXPECT_EQ(wrapped_or_cut, 0);
  }
}

// A text wider than its column wraps within the cell: every word of it is
// there, in order, on the row's lines; the rows after it follow in order.
TEST(PdfReport, ATextTooWideForItsColumnWrapsInPortrait) {
  Application();
  if (!HavePdfToText())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string long_event =
      "Неисправность линии связи с пультом централизованного наблюдения после "
      "восстановления питания от резервного источника";
  Lines lines = {"3", "01.03.07R10:00:00R" + Ru(long_event) + "R" + Ru("раздел №1") + "RRR",
                 "01.03.07R10:00:05R" + Ru("Взят") + "R" + Ru("раздел №2") + "R" +
                     Ru("по коду №5") + "R" + Ru("пульт") + "R",
                 "02.03.07R11:00:00R" + Ru("Снят") + "R" + Ru("раздел №2") + "RRR"};
  JournalTable table = MakeStartupJournalTable();
  test::FillFromLines(lines, table);
  test::TempDir dir;
  pdf::WritePdfReport(dir / "r.pdf", table,
                      {pdf::JournalTitle(), QStringLiteral("j.mes"), QDateTime::currentDateTime()},
                      /*landscape=*/false);
  const std::string text = PageText(dir / "r.pdf", 1);
  std::size_t at = text.find("\n1 ");
  ASSERT_NE(at, std::string::npos) << text;
  const std::size_t first_line_end = text.find('\n', at + 1);
  std::istringstream words(long_event);
  std::string word;
  while (words >> word) {
    const std::size_t found = text.find(word, at);
    ASSERT_NE(found, std::string::npos) << "«" << word << "» missing:\n" << text;
    at = found + word.size();
  }
  EXPECT_GT(at, first_line_end) << "the text was not wrapped";
  EXPECT_NE(text.find("\n2 ", at), std::string::npos) << text;
  EXPECT_NE(text.find("\n3 ", at), std::string::npos) << text;
}

TEST(PdfReport, JournexCliExportHandsAPdfToJournexPdf) {
  if (!HavePdfToText())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  test::TempDir dir;
  Lines lines = {"2", "01.03.07R10:00:00R" + Ru("Взят") + "R" + Ru("раздел №1") + "RRR",
                 "05.03.07R11:00:00R" + Ru("Тревога") + "R" + Ru("раздел №3") + "R" + Ru("Тревога:") + "RR"};
  WriteLines(dir / "j.mes", lines);
  auto r = test::RunProgram(JOURNEX_CLI, {"export", "j.mes", "-o", "out.pdf", "--events", "alarm"},
                            dir.path());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string text = PageText(dir / "out.pdf", 1);
  EXPECT_NE(text.find("Отчет (выборка событий)"), std::string::npos) << text;
  EXPECT_NE(text.find("Тревога"), std::string::npos);
  EXPECT_EQ(text.find("Взят"), std::string::npos);
  r = test::RunProgram(JOURNEX_CLI, {"export", "empty.mes", "-o", "out2.pdf"}, dir.path());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_FALSE(fs::exists(dir / "out2.pdf"));

  // The pages: landscape unless --portrait; the two options exclude each
  // other and name no CSV's pages.
  struct Case {
    std::vector<std::string> options;
    int status;
    const char* media_box;  // of the PDF written, or none
  };
  const Case cases[] = {
      {{"-o", "p.pdf"}, 0, "/MediaBox [0 0 842"},
      {{"-o", "p.pdf", "--landscape"}, 0, "/MediaBox [0 0 842"},
      {{"-o", "p.pdf", "--portrait"}, 0, "/MediaBox [0 0 595"},
      {{"-o", "p.pdf", "--portrait", "--landscape"}, 2, nullptr},
      {{"-o", "p.csv", "--portrait"}, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    fs::remove(dir / "p.pdf");
    std::vector<std::string> args = {"export", "j.mes"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    r = test::RunProgram(JOURNEX_CLI, args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_FALSE(fs::exists(dir / "p.csv"));
    if (c.media_box == nullptr) {
      EXPECT_FALSE(fs::exists(dir / "p.pdf"));
      continue;
    }
    EXPECT_NE(test::FileText(dir / "p.pdf").find(c.media_box), std::string::npos);
  }
}

}  // namespace
}  // namespace journex
