/*
 * Lays a journal table out on pages and paints it in two passes. ReportPlan first measures the
 * texts, fixes the column edges and notes the row each page begins with; PaintReport then paints
 * page by page from that plan. Both passes take row heights from the same cached line breaks, so
 * what is painted fits the pages as planned. WritePdfReport runs this on a QPdfWriter, whose bytes
 * go through OutputDevice to the safe writer. The page has to be set up before anything is
 * measured, since all sizes come from the device's layout and resolution.
 */
#include "pdf/pdf_report.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <vector>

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

// A cell's text without the blanks the vocabulary leaves at its end.
std::string_view Trimmed(std::string_view cell) {
  while (!cell.empty() && cell.back() == ' ')
    cell.remove_suffix(1);
  // Still a view into the caller's storage, which is what lets Cell use it as a cache key.
  return cell;
}

// The size is in points, so its height in pixels follows the device's resolution. The style hint
// guides the substitute when the named family is absent.
QFont TableFont(bool bold = false) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8);
  font.setBold(bold);
  return font;
}

QFont HeaderFont(bool bold = false) {
  QFont font = TableFont(bold);
  font.setPointSizeF(9);
  return font;
}

// Heights of the parts of a page, in the device's pixels.
struct Measures {
  QRectF page;          // the printable area, from (0, 0)
  double line = 0;      // a line of the table
  double row_pad = 0;   // added to the lines of every row
  double header_line = 0;
  double header = 0;    // the running header with the space under it
  double count = 0;     // the first page's count line with the space under it
  double footer = 0;
  double Row(int lines) const { return lines * line + row_pad; }
  // Where the column names begin; the first row of events comes below them.
  double TableTop(bool first_page) const { return header + (first_page ? count : 0); }
  double TableBottom() const { return page.height() - footer; }
};

Measures MeasuresOf(QPagedPaintDevice& device) {
  Measures m;
  const int dpi = device.logicalDpiY();
  const QRect rect = device.pageLayout().paintRectPixels(dpi);
  // Only the size is kept: the painter's origin is already the corner of the printable area, so
  // the margins must not be added again.
  m.page = QRectF(0, 0, rect.width(), rect.height());
  const QFontMetricsF table(TableFont(), &device);
  m.line = table.lineSpacing();
  m.row_pad = table.height() * 0.35;
  m.header_line = QFontMetricsF(HeaderFont(), &device).lineSpacing() * 1.15;
  m.header = 2 * m.header_line + m.line * 0.8;
  m.count = m.header_line + m.line * 0.4;
  // One and a half rows high; the page number sits at the bottom of it, which leaves a gap under
  // the table.
  m.footer = m.Row(1) * 1.5;
  return m;
}

// The texts of one column, each measured (and, when too wide, wrapped)
// once: a journal repeats a few hundred texts over its rows. Past a
// bound, texts are measured each time they come.
class ColumnTexts {
 public:
  struct Entry {
    QString text;
    double width = 0;
    QStringList lines;  // wrapped at the column's width; empty: one line
    // Set once Lines has run for this entry, even if the text fitted on one line.
    bool wrapped = false;
  };

  ColumnTexts(const QFont& font, QPaintDevice* device) : font_(font), device_(device), metrics_(font, device) {}

  // `key` must stay valid while this object lives (a view into the table,
  // or a text kept here).
  Entry& Get(std::string_view key, const std::function<QString()>& make) {
    if (const auto found = cache_.find(key); found != cache_.end())
      return found->second;
    Entry entry;
    entry.text = make();
    entry.width = metrics_.horizontalAdvance(entry.text);
    if (cache_.size() >= kBound) {
      // Past the bound the one scratch entry is reused, so the reference returned here holds only
      // until the next such call. Use it up before asking for another text.
      scratch_ = std::move(entry);
      return scratch_;
    }
    // References into an unordered_map survive later insertions, so cached entries may be held
    // while others are added.
    return cache_.emplace(key, std::move(entry)).first->second;
  }

  // The entry's lines at `width`.
  const QStringList& Lines(Entry& entry, double width) {
    // The first width asked for is final and later ones are ignored. An entry must therefore be
    // asked for one width only, and not before the column edges are known.
    if (!entry.wrapped) {
      entry.wrapped = true;
      entry.lines = entry.width <= width ? QStringList{entry.text} : Wrap(entry.text, width);
    }
    return entry.lines;
  }

 private:
  static constexpr std::size_t kBound = 20000;

  QStringList Wrap(const QString& text, double width) const {
    QTextLayout layout(text, font_, device_);
    QTextOption option;
    // Breaks between words where it can, and inside a word that is wider than the column by
    // itself.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      // The line's range includes the blank at which it was broken; trimming drops it.
      lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // At least one line is returned, because row heights are counted from the number of lines.
    if (lines.isEmpty())
      lines.push_back(text);
    return lines;
  }

  QFont font_;
  QPaintDevice* device_;
  QFontMetricsF metrics_;
  std::unordered_map<std::string_view, Entry> cache_;
  Entry scratch_;
};

// Everything measured about the table before the first page: the column
// widths and where each page begins.
class ReportPlan {
 public:
  ReportPlan(QPagedPaintDevice& device, const JournalTable& table)
      : table_(table),
        m_(MeasuresOf(device)),
        font_(TableFont()),
        bold_(TableFont(true)),
        metrics_(font_, &device),
        pad_(metrics_.averageCharWidth() * 0.6),
        rows_(table.RowCount() - 1) {
    columns_.reserve(kColumns);
    for (int c = 0; c < kColumns; ++c)
      columns_.emplace_back(font_, &device);
    markers_ = std::make_unique<ColumnTexts>(bold_, &device);
    names_ = std::make_unique<ColumnTexts>(bold_, &device);
    // Column edges come first: Paginate needs row heights, and these depend on where the texts
    // wrap.
    MeasureColumns();
    Paginate();
  }

  // At least 1, even for a table without events, because Paginate notes the first page before it
  // looks at a row.
  int Pages() const { return static_cast<int>(page_starts_.size()); }
  const Measures& measures() const { return m_; }

  // Paints the column names at `y`; returns their height.
  double PaintNames(QPainter& painter, double y) {
    // The same height that Paginate set aside for the names on each page.
    const double height = m_.Row(names_lines_);
    painter.fillRect(QRectF(0, y, m_.page.width(), height), QColor(0xE4, 0xE4, 0xE4));
    painter.setFont(bold_);
    for (int c = 0; c < kColumns; ++c)
      PaintLines(painter, c, c, y, names_->Lines(Name(c), Inner(c, c)));
    painter.drawLine(QPointF(0, y + height), QPointF(m_.page.width(), y + height));
    return height;
  }

  // Paints the rows of page `page` (1 first) from `y`.
  void PaintRows(QPainter& painter, int page, double y, const std::function<void(long long)>& done) {
    const int first = page_starts_[static_cast<std::size_t>(page - 1)];
    // The range is half-open. With page starts 1 and 41 and 60 rows, page 1 paints rows 1 to 40
    // and page 2 rows 41 to 60. Without rows, first and end are both 1 and nothing is painted.
    const int end = page < Pages() ? page_starts_[static_cast<std::size_t>(page)] : rows_ + 1;
    for (int r = first; r < end; ++r) {
      const double height = m_.Row(RowLines(r));
      // Shading goes by the row's number in the table, not its place on the page, and is painted
      // before the text, which it would otherwise cover.
      if (r % 2 == 0)
        painter.fillRect(QRectF(0, y, m_.page.width(), height), QColor(0xF3, 0xF3, 0xF3));
      const bool marker = IsMarkerLine(table_.EventLine(r));
      // The font changes only where a marker's bold line begins or ends.
      if (r == first || marker != last_marker_)
        painter.setFont(marker ? bold_ : font_);
      // The value lasts from one page to the next, but PaintNames leaves the bold font set in
      // between; that is why the first row of a page sets its font regardless.
      last_marker_ = marker;
      PaintLines(painter, kNumberColumn, kNumberColumn, y, {QString::number(r)});
      if (marker) {
        // A marker's text runs across the text columns as one cell; its date and time columns stay
        // blank.
        PaintLines(painter, kEventColumn, kSourceColumn, y,
                   markers_->Lines(Marker(r), Inner(kEventColumn, kSourceColumn)));
      } else {
        for (int c = kDateColumn; c <= kSourceColumn; ++c)
          PaintLines(painter, c, c, y, columns_[static_cast<std::size_t>(c)].Lines(Cell(c, r), Inner(c, c)));
      }
      y += height;
      done(r);
    }
  }

 private:
  // The text shown in a cell, measured.
  ColumnTexts::Entry& Cell(int c, int r) {
    const std::string_view cell = table_.Cell(c, r);
    ColumnTexts& texts = columns_[static_cast<std::size_t>(c)];
    // The key is the cell as stored, while the cached text is the date with its full year, so the
    // conversion runs once per distinct date.
    if (c == kDateColumn)
      return texts.Get(cell, [cell] { return FromCp1251(DateWithFullYear(cell)); });
    const std::string_view shown = Trimmed(cell);
    return texts.Get(shown, [shown] { return FromCp1251(shown); });
  }
  ColumnTexts::Entry& Marker(int r) {
    // The marker's own line is the key: its texts are joined from it.
    return markers_->Get(table_.EventLine(r), [this, r] { return FromCp1251(LostEventsText(table_, r)); });
  }
  ColumnTexts::Entry& Name(int c) {
    const std::string& name = CsvColumnNames()[static_cast<std::size_t>(c)];
    return names_->Get(name, [&name] { return QString::fromStdString(name); });
  }

  // The room for text in columns first to last.
  double Inner(int first, int last) const {
    // Padding is taken off only at the outer edges. With edges 0, 100, 250 and pad_ 5, column 0
    // alone has room 90, and columns 0 to 1 together 240.
    return x_[static_cast<std::size_t>(last) + 1] - x_[static_cast<std::size_t>(first)] - 2 * pad_;
  }

  // Widths: the number, date and time columns as wide as their widest
  // text; the four text columns as wide as theirs where the page has the
  // room (the rest shared out by width), else the narrower ones whole and
  // the room left shared equally by the wider ones, whose texts wrap.
  void MeasureColumns() {
    std::array<double, kColumns> natural{};
    // Measured with as many eights as the last row number has digits: 1234 rows are measured as
    // "8888".
    natural[kNumberColumn] = metrics_.horizontalAdvance(
        QString(QString::number(std::max(rows_, 1)).size(), QLatin1Char('8')));
    for (int r = 1; r <= rows_; ++r) {
      // Marker texts span several columns and wrap there, so they must not widen any single one.
      if (IsMarkerLine(table_.EventLine(r)))
        continue;
      for (int c = kDateColumn; c <= kSourceColumn; ++c)
        natural[static_cast<std::size_t>(c)] = std::max(natural[static_cast<std::size_t>(c)], Cell(c, r).width);
    }
    for (int c = 0; c < kColumns; ++c) {
      double& width = natural[static_cast<std::size_t>(c)];
      // From here on the widths include the padding on both sides, and a column is at least as
      // wide as its bold name on one line.
      width = std::max(width, Name(c).width) + 2 * pad_;
    }
    std::array<double, kColumns> widths = natural;
    const double fixed = natural[0] + natural[1] + natural[2];
    const double room = std::max(0.0, m_.page.width() - fixed);
    const double wanted = std::accumulate(natural.begin() + kEventColumn, natural.end(), 0.0);
    if (wanted <= room) {
      // Spare room is shared in proportion: widths 300, 100, 100, 100 in a room of 900 become 450,
      // 150, 150, 150. The padding in each width keeps wanted above zero.
      for (int c = kEventColumn; c <= kSourceColumn; ++c)
        widths[static_cast<std::size_t>(c)] += (room - wanted) * natural[static_cast<std::size_t>(c)] / wanted;
    } else {
      std::vector<int> order = {kEventColumn, kEventColumn + 1, kEventColumn + 2, kSourceColumn};
      // Narrowest first, so that what a narrow column does not use is passed on to the wider ones.
      std::sort(order.begin(), order.end(), [&](int a, int b) {
        return natural[static_cast<std::size_t>(a)] < natural[static_cast<std::size_t>(b)];
      });
      double left = room;
      for (std::size_t i = 0; i < order.size(); ++i) {
        const double share = left / static_cast<double>(order.size() - i);
        double& width = widths[static_cast<std::size_t>(order[i])];
        // With room 600 and widths 100, 120, 300, 400, the shares are 150, then about 167, then
        // 190 twice: the first two columns stay whole, and the others get 190 each.
        width = std::min(natural[static_cast<std::size_t>(order[i])], share);
        left -= width;
      }
    }
    // Turns widths into running edges: x_[c] is the left edge of column c and x_[c + 1] its right
    // edge. Inner, and with it any wrapping, is usable only after this loop.
    for (int c = 0; c < kColumns; ++c)
      x_[static_cast<std::size_t>(c) + 1] = x_[static_cast<std::size_t>(c)] + widths[static_cast<std::size_t>(c)];
    names_lines_ = 1;
    for (int c = 0; c < kColumns; ++c)
      names_lines_ = std::max(names_lines_, static_cast<int>(names_->Lines(Name(c), Inner(c, c)).size()));
  }

  // The tallest cell decides the row's height. Paginate and PaintRows both ask here, so a change
  // in how cells wrap reaches both.
  int RowLines(int r) {
    if (IsMarkerLine(table_.EventLine(r)))
      return static_cast<int>(markers_->Lines(Marker(r), Inner(kEventColumn, kSourceColumn)).size());
    int lines = 1;
    for (int c = kDateColumn; c <= kSourceColumn; ++c)
      lines = std::max(lines, static_cast<int>(columns_[static_cast<std::size_t>(c)].Lines(Cell(c, r), Inner(c, c)).size()));
    return lines;
  }

  void Paginate() {
    page_starts_.push_back(1);
    const double names = m_.Row(names_lines_);
    // Follows the same steps down the page as the painting does; a part added to the page there
    // must be counted here too.
    double y = m_.TableTop(true) + names;
    for (int r = 1; r <= rows_; ++r) {
      const double height = m_.Row(RowLines(r));
      // A row taller than a page's room still gets a page of its own.
      if (y + height > m_.TableBottom() && r > page_starts_.back()) {
        page_starts_.push_back(r);
        y = m_.TableTop(false) + names;
      }
      y += height;
    }
  }

  void PaintLines(QPainter& painter, int first, int last, double y, const QStringList& lines) {
    const double left = x_[static_cast<std::size_t>(first)] + pad_;
    const double width = Inner(first, last);
    // Half of the row's padding goes above the text, and the other half remains below it.
    double top = y + m_.row_pad / 2;
    for (const QString& line : lines) {
      // The rectangle reaches into the right padding and clipping is off, so a text that just fits
      // its column is not cut by rounding.
      painter.drawText(QRectF(left, top, width + pad_, m_.line), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
      top += m_.line;
    }
  }

  const JournalTable& table_;
  Measures m_;
  QFont font_;
  QFont bold_;
  // Members are initialised in the order of declaration: font_ has to stay before metrics_, and
  // metrics_ before pad_, as each is used by the next.
  QFontMetricsF metrics_;
  double pad_;
  int rows_;
  // One cache per column, because the same text may wrap differently in columns of different
  // widths.
  std::vector<ColumnTexts> columns_;
  std::unique_ptr<ColumnTexts> markers_;
  std::unique_ptr<ColumnTexts> names_;
  std::array<double, kColumns + 1> x_{};
  int names_lines_ = 1;
  std::vector<int> page_starts_;
  bool last_marker_ = false;
};

// The bytes QPdfWriter produces, handed on to the safe writer.
class OutputDevice final : public QIODevice {
 public:
  // Opened at once, since QIODevice refuses writes while it is closed.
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

QString SourceLine(const ReportTitle& title) {
  return title.what + Text(". Источник: ") + title.source;
}
QString MadeLine(const ReportTitle& title) {
  return Text("Составлен: ") + title.made.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}
QString PeriodLine(const JournalSummary& summary) {
  // Only first is tested, so this relies on last being set whenever first is.
  if (!summary.first)
    return Text("Период: нет событий с датой");
  return Text("Период: с ") + QString::fromStdString(MomentText(*summary.first)) + Text(" по ") +
         QString::fromStdString(MomentText(*summary.last));
}
QString CountLine(const JournalSummary& summary) {
  QString line = Text("Событий: ") + QString::number(summary.events);
  if (summary.markers == 0)
    return line + Text(", отметок о возможной потере событий нет");
  return line + Text(", отметок о возможной потере событий: ") + QString::number(summary.markers);
}

int PageLayout::Pages(long long rows) const {
  // Also keeps a default layout, with zero rows per page, from dividing by zero.
  if (rows <= first_page_rows || rows_per_page <= 0)
    return 1;
  // Rounds up: with 40 rows on the first page and 42 on later ones, 100 rows leave 60, which need
  // 2 more pages, 3 in all. Rows are taken as one line each, so a report with wrapped texts can
  // have more pages.
  return 1 + static_cast<int>((rows - first_page_rows + rows_per_page - 1) / rows_per_page);
}

void SetUpPage(QPagedPaintDevice& device, bool landscape) {
  device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                   landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                   QMarginsF(15, 12, 12, 12), QPageLayout::Millimeter));
}

PageLayout LayoutFor(QPagedPaintDevice& device) {
  const Measures m = MeasuresOf(device);
  const double row = m.Row(1);
  PageLayout layout;
  // One row is taken off for the column names. With the table from 150 to 2000 and rows of 50,
  // (2000 - 150 - 50) / 50 gives 36 rows.
  layout.rows_per_page =
      std::max(1, static_cast<int>(std::floor((m.TableBottom() - m.TableTop(false) - row) / row)));
  layout.first_page_rows =
      std::max(1, static_cast<int>(std::floor((m.TableBottom() - m.TableTop(true) - row) / row)));
  return layout;
}

int PaintReport(QPainter& painter, QPagedPaintDevice& device, const JournalTable& table,
                const ReportTitle& title, const std::function<void(int percent)>& progress) {
  const JournalSummary summary = SummariseJournal(table);
  // The whole table is laid out before the first stroke, because the foot of page 1 already names
  // the total number of pages.
  ReportPlan plan(device, table);
  const Measures& m = plan.measures();
  const int pages = plan.Pages();
  const long long rows = table.RowCount() - 1;
  const QString source = SourceLine(title), made = MadeLine(title), period = PeriodLine(summary);
  const QFontMetricsF header_metrics(HeaderFont(true), &device);
  const QFontMetricsF plain_metrics(HeaderFont(), &device);
  // Starts below any percentage, so that 0 is reported as well.
  int shown = -1;
  const auto done = [&](long long row) {
    if (!progress || rows <= 0)
      return;
    // Rows come in rising order, so each percentage is reported once: of 250 rows, rows 1 and 2
    // give 0, row 3 gives 1 and the last gives 100.
    const int percent = static_cast<int>(row * 100 / rows);
    if (percent != shown) {
      shown = percent;
      progress(percent);
    }
  };
  for (int page = 1; page <= pages; ++page) {
    if (page > 1)
      device.newPage();
    // The running header: what and from where, when made; the period.
    const double made_width = plain_metrics.horizontalAdvance(made) + m.line;
    // The title gets the room left of the date on the same line. When too long it is shortened in
    // the middle, which keeps its beginning and the end of the source's name.
    painter.setFont(HeaderFont(true));
    painter.drawText(QRectF(0, 0, m.page.width() - made_width, m.header_line),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     header_metrics.elidedText(source, Qt::ElideMiddle, m.page.width() - made_width));
    painter.setFont(HeaderFont());
    painter.drawText(QRectF(0, 0, m.page.width(), m.header_line), Qt::AlignRight | Qt::AlignVCenter, made);
    painter.drawText(QRectF(0, m.header_line, m.page.width(), m.header_line),
                     Qt::AlignLeft | Qt::AlignVCenter, period);
    // Lies within the space that Measures leaves under the two header lines: 0.3 of a table line
    // above the rule, 0.5 below it.
    const double rule = 2 * m.header_line + m.line * 0.3;
    painter.drawLine(QPointF(0, rule), QPointF(m.page.width(), rule));
    double y = m.header;
    if (page == 1) {
      painter.setFont(HeaderFont());
      painter.drawText(QRectF(0, y, m.page.width(), m.header_line), Qt::AlignLeft | Qt::AlignVCenter,
                       CountLine(summary));
      y += m.count;
    }
    y += plan.PaintNames(painter, y);
    plan.PaintRows(painter, page, y, done);
    // Set again because PaintRows leaves the bold font behind when the page ends with a marker.
    painter.setFont(TableFont());
    painter.drawText(QRectF(0, m.TableBottom(), m.page.width(), m.footer),
                     Qt::AlignRight | Qt::AlignBottom, Text("Страница %1 из %2").arg(page).arg(pages));
  }
  return pages;
}

void WritePdfReport(const std::filesystem::path& path, const JournalTable& table,
                    const ReportTitle& title, bool landscape,
                    const std::function<void(int percent)>& progress) {
  WriteFileSafely(path, [&](ByteOutput& out) {
    // The order of declaration matters: the painter uses the writer and the writer uses the
    // device, so they must be destroyed in reverse.
    OutputDevice device(out);
    QPdfWriter writer(&device);
    // Must precede the measuring, as pixel sizes follow from it: at 300 dots per inch, 8 points
    // are about 33 pixels.
    writer.setResolution(300);
    writer.setTitle(SourceLine(title));
    writer.setCreator(QStringLiteral("journex"));
    SetUpPage(writer, landscape);
    QPainter painter(&writer);
    PaintReport(painter, writer, table, title, progress);
    // Ending the painter completes the document, so its last bytes reach out before the safe
    // writer gets control back.
    painter.end();
  });
}

}  // namespace journex::pdf
