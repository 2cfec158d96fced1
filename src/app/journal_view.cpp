#include "journal_view.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <algorithm>
#include <map>
#include <cmath>
#include <string>
#include <vector>

#include "archive/sync_texts.hpp"
#include "journal/vocabulary.hpp"
#include "journal_model.hpp"
#include "qt_text.hpp"

namespace journex::app {
namespace {

// The journal's column widths in the pixels of the font it was drawn for.
constexpr std::array<int, kColumns> kColumnWidths = {35, 47, 48, 108, 145, 142, 105};

// The texts of the lost-events marker lines that synchronisation inserts,
// one for each unit of time, with two-digit values.
std::vector<std::string> MarkerCells(int column) {
  const char* pairs[][2] = {
      {"01.01.98R00:00:00R", "01.01.99R00:00:00R"}, {"01.11.99R00:00:00R", "01.12.99R00:00:00R"},
      {"30.12.99R00:00:00R", "31.12.99R00:00:00R"}, {"31.12.99R22:00:00R", "31.12.99R23:00:00R"},
      {"31.12.99R23:58:00R", "31.12.99R23:59:00R"}, {"31.12.99R23:59:58R", "31.12.99R23:59:59R"},
  };
  std::vector<std::string> cells;
  for (const auto& [earlier, later] : pairs) {
    const std::string line = LostEventsMarkerLine(earlier, later);
    // The line's cells end each with the separator "R"; column 1 is the first.
    std::size_t begin = 0;
    for (int c = 1; c <= column; ++c) {
      const std::size_t end = line.find('R', begin);
      if (end == std::string::npos)
        return cells;
      if (c == column)
        cells.push_back(line.substr(begin, end - begin));
      begin = end + 1;
    }
  }
  return cells;
}

// What can stand in a column besides its header.
std::vector<std::string> ColumnTexts(int column) {
  switch (column) {
    case kNumberColumn:
      return {"   9999"};  // a panel journal's numbers, as the decoder and the search write them
    case kDateColumn:
      return {"00.00.00", "99.99.99"};
    case kTimeColumn:
      return {"00:00:00", "99:99:99"};
    default: {
      std::vector<std::string> texts = DecodedCellTexts(column);
      for (std::string& cell : MarkerCells(column))
        texts.push_back(std::move(cell));
      return texts;
    }
  }
}

}  // namespace

std::array<int, kColumns> JournalColumnWidths(const QTableView& view, double width_scale) {
  // Measuring every text takes a while: the widths are kept per font,
  // scale, style and header, so that each further grid (a history window)
  // opens at once.
  QString key = view.font().key() + QLatin1Char('|') +
                view.horizontalHeader()->font().key() + QLatin1Char('|') +
                QString::number(width_scale) + QLatin1Char('|') +
                view.style()->objectName();
  for (int c = 0; c < kColumns; ++c)
    key += QLatin1Char('|') + view.model()->headerData(c, Qt::Horizontal).toString();
  static std::map<QString, std::array<int, kColumns>> measured;
  if (const auto found = measured.find(key); found != measured.end())
    return found->second;
  const QFontMetrics cells = view.fontMetrics();
  const QFontMetrics header = view.horizontalHeader()->fontMetrics();
  // A cell's text stands between margins on either side, with the grid
  // line at its right and a pixel to spare for rounding.
  const int margins =
      2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 2;
  // The header draws its section's text with margins of its own.
  const int header_margins =
      2 * view.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view.horizontalHeader()) +
      2;
  std::array<int, kColumns> widths{};
  for (int c = 0; c < kColumns; ++c) {
    int width =
        static_cast<int>(std::lround(kColumnWidths[static_cast<std::size_t>(c)] * width_scale));
    const QString title = view.model()->headerData(c, Qt::Horizontal).toString();
    width = std::max(width, header.horizontalAdvance(title) + header_margins);
    for (const std::string& text : ColumnTexts(c))
      width = std::max(width, cells.horizontalAdvance(FromCp1251(text)) + margins);
    widths[static_cast<std::size_t>(c)] = width;
  }
  measured.emplace(key, widths);
  return widths;
}

void SetUpJournalView(QTableView& view, QAbstractItemModel& model, double width_scale, int row_height,
                      const QString& accessible_name) {
  view.setModel(&model);
  view.setItemDelegate(new CellTextDelegate(&view));
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  view.setWordWrap(false);
  // A cell that is still too narrow (a long name in an opened file, a
  // column the user made narrower) ends in an ellipsis and has a tooltip.
  view.setTextElideMode(Qt::ElideRight);
  view.setCornerButtonEnabled(false);
  view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view.verticalHeader()->hide();
  view.setStyleSheet(QStringLiteral("QTableView { background: white; }"));
  // Fixed row heights let the view place any row without measuring the
  // rows before it.
  QHeaderView* rows = view.verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(row_height);
  QHeaderView* header = view.horizontalHeader();
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  // Dragging a header edge widens or narrows a column.
  header->setSectionResizeMode(QHeaderView::Interactive);
  const std::array<int, kColumns> widths = JournalColumnWidths(view, width_scale);
  for (int c = 0; c < kColumns; ++c)
    view.setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
  view.setAccessibleName(accessible_name);
}

bool CellTextDelegate::TextCut(const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  if (item.text.isEmpty())
    return false;
  const QWidget* widget = item.widget;
  const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  return item.fontMetrics.horizontalAdvance(item.text) > text_rect.width() - 2 * margin;
}

bool CellTextDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip)
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  if (!index.isValid() || !TextCut(option, index)) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view,
                     view->visualRect(index));
  return true;
}

}  // namespace journex::app
