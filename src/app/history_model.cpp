/*
 * Serves grid cells from one of two sources: site histories read from the book page by page, or a
 * search result held in memory. ShowHistories and ShowFound switch between them inside a model
 * reset, and a non-null found_ tells the other methods which is in force. For a history, data
 * turns the view row into a part with PartOf, then into a cached page with PageOf, and reads the
 * cell there.
 */
#include "history_model.hpp"

#include <QApplication>
#include <QPalette>
#include <algorithm>

#include "base/text.hpp"
#include "files/journal_file.hpp"
#include "files/save_open.hpp"
#include "qt_text.hpp"

namespace journex::app {
namespace {

// A row's number as the journal grid shows it: three blanks, then the number.
QString RowNumber(long long row) {
  return QStringLiteral("   ") + QString::number(row + 1);
}

}  // namespace

HistoryModel::HistoryModel(SiteBook& book, std::vector<Site> sites, QObject* parent)
    : QAbstractTableModel(parent), book_(book), sites_(std::move(sites)) {}

// Drops the found site names too, since SiteColumnShown counts them and would keep the site column
// for a single site. Cached pages go because their keys hold part indexes, which may now mean
// another site.
void HistoryModel::ShowHistories() {
  beginResetModel();
  found_.reset();
  found_sites_.clear();
  found_site_of_.clear();
  pages_.clear();
  page_index_.clear();
  parts_.clear();
  rows_ = 0;
  // Lays the sites end to end: histories of 300 and 50 lines get first rows 0 and 300, and rows_
  // ends at 350.
  for (const Site& site : sites_) {
    Part part;
    part.site = site.id;
    part.name = QString::fromStdString(site.fields.name);
    part.span = book_.Span(site.id);
    part.first_row = rows_;
    rows_ += part.span.count;
    parts_.push_back(std::move(part));
  }
  endResetModel();
}

void HistoryModel::ShowFound(std::shared_ptr<const JournalTable> table,
                             std::vector<std::string> sites, std::vector<std::size_t> site_of) {
  beginResetModel();
  pages_.clear();
  page_index_.clear();
  found_ = std::move(table);
  found_sites_.clear();
  for (const std::string& name : sites)
    found_sites_.push_back(QString::fromStdString(name));
  found_site_of_ = std::move(site_of);
  // The empty-result marker (the header texts in row 1) shows no rows.
  const bool empty = IsJournalEmpty(*found_) || IsEmptySearchResult(*found_);
  // Row 0 of the table is its header, so a table of 11 rows shows 10.
  rows_ = empty ? 0 : found_->RowCount() - 1;
  endResetModel();
}

long long HistoryModel::RowOf(SiteId site, LinePosition position) const {
  if (found_)
    return -1;
  for (const Part& part : parts_) {
    // Both ends of the span count. With a span from 101 and first_row 300, position 105 is row
    // 304.
    if (part.site == site && position >= part.span.first && position <= part.span.Last())
      return part.first_row + (position - part.span.first);
  }
  return -1;
}

// Finds the first part that starts after the row and steps back one. With parts starting at 0 and
// 300, row 299 gives part 0 and row 300 part 1. An empty part shares its start with the next one,
// and the later part wins. The row must exist, or the step back has no part to land on.
std::size_t HistoryModel::PartOf(long long row) const {
  const auto after = std::upper_bound(parts_.begin(), parts_.end(), row,
                                      [](long long r, const Part& p) { return r < p.first_row; });
  return static_cast<std::size_t>(after - parts_.begin()) - 1;
}

// The reference lasts until the page is evicted or the model is reset, so use it before asking for
// other pages.
const HistoryModel::Page& HistoryModel::PageOf(std::size_t part, long long row_in_part) const {
  const PageKey key{part, row_in_part / kPageRows};
  if (const auto held = page_index_.find(key); held != page_index_.end()) {
    // Moving the node within the list keeps its iterator valid, so page_index_ needs no update.
    pages_.splice(pages_.begin(), pages_, held->second);
    return held->second->second;
  }
  const Part& p = parts_[part];
  const LinePosition from = p.span.first + key.second * kPageRows;
  // The last page may be short: for positions 1 to 300, page 1 reads 257 to 300.
  const LinePosition to = std::min<LinePosition>(p.span.Last(), from + kPageRows - 1);
  const std::vector<HistoryLine> lines = book_.Lines(p.site, from, to);
  // The page's lines as a journal file's text, which the page's table
  // points into (cells are cut exactly as Open cuts them).
  auto text = std::make_shared<LargeText>();
  text->append(Decimal(static_cast<long long>(lines.size())));
  text->append("\r\n");
  for (const HistoryLine& line : lines) {
    text->append(line.line);
    text->append("\r\n");
  }
  pages_.emplace_front(key, Page{});
  if (!lines.empty())
    FillJournalFromText(std::move(text), pages_.front().second.table);
  page_index_[key] = pages_.begin();
  while (pages_.size() > kPagesKept) {
    // The index entry goes first, because its key is read from the node about to be removed.
    page_index_.erase(pages_.back().first);
    pages_.pop_back();
  }
  return pages_.front().second;
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid())
    return 0;
  return static_cast<int>(std::min<long long>(rows_, 0x7fffffff));
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid())
    return 0;
  return SiteColumnShown() ? kColumns + 1 : kColumns;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid())
    return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
      const long long row = index.row();
      const int column = index.column();
      if (column == kNumberColumn)
        return RowNumber(row);
      if (found_) {
        if (column == kSiteColumn)
          return found_sites_[found_site_of_[static_cast<std::size_t>(row)]];
        return FromCp1251(found_->Cell(column, static_cast<int>(row) + 1));
      }
      const std::size_t part = PartOf(row);
      if (column == kSiteColumn)
        return parts_[part].name;
      const long long in_part = row - parts_[part].first_row;
      const Page& page = PageOf(part, in_part);
      // Row 300 of a part is on page 1 at 300 % 256 = 44, so table row 45 after the header.
      const int page_row = static_cast<int>(in_part % kPageRows) + 1;
      // A page can hold fewer lines than the span promised, such as none at all; those cells are
      // drawn blank.
      if (page_row >= page.table.RowCount())
        return QString();
      return FromCp1251(page.table.Cell(column, page_row));
    }
    case Qt::BackgroundRole:
      if (index.column() == kNumberColumn)
        return QApplication::palette().button();
      return {};
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical)
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      if (section == kSiteColumn)
        return QString::fromUtf8("   Объект");
      if (section >= 0 && section < kColumns)
        return FromCp1251(JournalHeader()[static_cast<std::size_t>(section)]);
      return {};
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex& index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace journex::app
