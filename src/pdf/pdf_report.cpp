#include "pdf/pdf_report.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <array>
#include <cmath>

#include "base/text.hpp"
#include "export/csv_export.hpp"
#include "files/safe_writer.hpp"
#include "journal/event_time.hpp"

namespace journex::pdf {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

QString FromCp1251(std::string_view text) {
  return QString::fromStdString(ToUtf8(text));
}

// Shares of the printable width, columns 0 to 6 (the first three are sized
// by their texts).
constexpr std::array<double, kColumns> kColumnShares = {0.05, 0.09, 0.07, 0.13,
                                                        0.22, 0.27, 0.17};
constexpr int kTitleLines = 4;

QFont TableFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(7.5);
  return font;
}

QFont TitleFont() {
  QFont font = TableFont();
  font.setPointSizeF(11);
  return font;
}

// Heights of the parts of a page, in the device's pixels.
struct Measures {
  QRectF page;  // the printable area, from (0, 0)
  double row = 0;
  double title_line = 0;
  double footer = 0;
  double TitleBlock() const { return kTitleLines * title_line + row * 0.5; }
};

Measures MeasuresOf(QPagedPaintDevice& device) {
  Measures m;
  const int dpi = device.logicalDpiY();
  const QRect rect = device.pageLayout().paintRectPixels(dpi);
  m.page = QRectF(0, 0, rect.width(), rect.height());
  m.row = QFontMetricsF(TableFont(), &device).height() * 1.35;
  m.title_line = QFontMetricsF(TitleFont(), &device).height() * 1.3;
  m.footer = m.row * 1.5;
  return m;
}

// The bytes QPdfWriter produces, handed on to the safe writer.
class OutputDevice final : public QIODevice {
 public:
  explicit OutputDevice(ByteOutput& out) : out_(out) { open(QIODevice::WriteOnly); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    out_.Append(std::string_view(data, static_cast<std::size_t>(size)));
    return size;
  }

 private:
  ByteOutput& out_;
};

}  // namespace

QString JournalTitle() {
  return Text("Журнал событий");
}
QString SelectionTitle() {
  return Text("Отчет (выборка событий)");
}
QString PanelSource() {
  return Text("журнал прибора");
}

int PageLayout::Pages(long long rows) const {
  if (rows <= first_page_rows || rows_per_page <= 0)
    return 1;
  return 1 + static_cast<int>((rows - first_page_rows + rows_per_page - 1) / rows_per_page);
}

void SetUpPage(QPagedPaintDevice& device) {
  device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(15, 12, 12, 12), QPageLayout::Millimeter));
}

PageLayout LayoutFor(QPagedPaintDevice& device) {
  const Measures m = MeasuresOf(device);
  const double table = m.page.height() - m.footer - m.row;  // less the column names
  PageLayout layout;
  layout.rows_per_page = std::max(1, static_cast<int>(std::floor(table / m.row)));
  layout.first_page_rows = std::max(1, static_cast<int>(std::floor((table - m.TitleBlock()) / m.row)));
  return layout;
}

int PaintReport(QPainter& painter, QPagedPaintDevice& device, const JournalTable& table,
                const ReportTitle& title, const std::function<void(int percent)>& progress) {
  const Measures m = MeasuresOf(device);
  const PageLayout layout = LayoutFor(device);
  const long long rows = table.RowCount() - 1;
  const int pages = layout.Pages(rows);
  const QFont font = TableFont();
  const QFontMetricsF metrics(font, &device);
  const double pad = metrics.averageCharWidth() * 0.6;

  std::array<QString, kColumns> names;
  for (int c = 0; c < kColumns; ++c)
    names[static_cast<std::size_t>(c)] = QString::fromStdString(CsvColumnNames()[static_cast<std::size_t>(c)]);

  // The number, date and time columns as wide as their widest text (the
  // largest row number, a date with its full year, a time) or their name;
  // the texts' columns share the rest of the width.
  std::array<double, kColumns> widths{};
  const QString widest[] = {QString(QString::number(std::max(rows, 1LL)).size(), QLatin1Char('8')),
                            QStringLiteral("88.88.8888"), QStringLiteral("88:88:88")};
  double fixed = 0;
  for (int c = 0; c < 3; ++c) {
    widths[static_cast<std::size_t>(c)] =
        std::max(metrics.horizontalAdvance(widest[c]),
                 metrics.horizontalAdvance(names[static_cast<std::size_t>(c)])) +
        2.5 * pad;
    fixed += widths[static_cast<std::size_t>(c)];
  }
  double shares = 0;
  for (int c = 3; c < kColumns; ++c)
    shares += kColumnShares[static_cast<std::size_t>(c)];
  for (int c = 3; c < kColumns; ++c)
    widths[static_cast<std::size_t>(c)] =
        (m.page.width() - fixed) * kColumnShares[static_cast<std::size_t>(c)] / shares;
  std::array<double, kColumns + 1> x{};
  for (int c = 0; c < kColumns; ++c)
    x[static_cast<std::size_t>(c) + 1] = x[static_cast<std::size_t>(c)] + widths[static_cast<std::size_t>(c)];
  const auto cell_rect = [&](int first, int last, double top) {
    return QRectF(x[static_cast<std::size_t>(first)] + pad, top,
                  x[static_cast<std::size_t>(last) + 1] - x[static_cast<std::size_t>(first)] - 2 * pad,
                  m.row);
  };
  const auto draw_cell = [&](int first, int last, double top, const QString& text) {
    const QRectF rect = cell_rect(first, last, top);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideRight, rect.width()));
  };

  long long row = 1;
  int shown = -1;
  for (int page = 1; page <= pages; ++page) {
    if (page > 1)
      device.newPage();
    double y = 0;
    if (page == 1) {
      painter.setFont(TitleFont());
      const QStringList lines = {
          title.what,
          Text("Источник: ") + title.source,
          Text("Составлен: ") + title.made.toString(QStringLiteral("dd.MM.yyyy hh:mm")),
          Text("Событий: ") + QString::number(rows)};
      for (const QString& line : lines) {
        painter.drawText(QRectF(0, y, m.page.width(), m.title_line), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += m.title_line;
      }
      y += m.row * 0.5;
    }
    painter.setFont(font);
    // The column names, on every page.
    painter.fillRect(QRectF(0, y, m.page.width(), m.row), QColor(0xE8, 0xE8, 0xE8));
    for (int c = 0; c < kColumns; ++c)
      draw_cell(c, c, y, names[static_cast<std::size_t>(c)]);
    painter.drawLine(QPointF(0, y + m.row), QPointF(m.page.width(), y + m.row));
    y += m.row;

    const int on_page = page == 1 ? layout.first_page_rows : layout.rows_per_page;
    for (int i = 0; i < on_page && row <= rows; ++i, ++row) {
      const int r = static_cast<int>(row);
      draw_cell(kNumberColumn, kNumberColumn, y, QString::number(row));
      if (IsLostEventsMarker(table.EventLine(r))) {
        draw_cell(kEventColumn, kSourceColumn, y, FromCp1251(LostEventsText(table, r)));
      } else {
        const std::string_view date = table.Cell(kDateColumn, r);
        draw_cell(kDateColumn, kDateColumn, y, FromCp1251(DateWithFullYear(date)));
        for (int c = kTimeColumn; c <= kSourceColumn; ++c)
          draw_cell(c, c, y, FromCp1251(table.Cell(c, r)));
      }
      y += m.row;
      if (progress && rows > 0) {
        const int percent = static_cast<int>(row * 100 / rows);
        if (percent != shown) {
          shown = percent;
          progress(percent);
        }
      }
    }
    painter.drawText(QRectF(0, m.page.height() - m.footer, m.page.width(), m.footer),
                     Qt::AlignRight | Qt::AlignBottom,
                     Text("Страница %1 из %2").arg(page).arg(pages));
  }
  return pages;
}

void WritePdfReport(const std::filesystem::path& path, const JournalTable& table,
                    const ReportTitle& title, const std::function<void(int percent)>& progress) {
  WriteFileSafely(path, [&](ByteOutput& out) {
    OutputDevice device(out);
    QPdfWriter writer(&device);
    writer.setResolution(300);
    writer.setTitle(title.what);
    writer.setCreator(QStringLiteral("journex"));
    SetUpPage(writer);
    QPainter painter(&writer);
    PaintReport(painter, writer, table, title, progress);
    painter.end();
  });
}

}  // namespace journex::pdf
