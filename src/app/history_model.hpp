// A table model over site histories in the book: the rows of one site's
// history, or of several one after the other, drawn as the journal grid
// draws a journal, with a site column after the others when more than one
// site is shown. Rows are fetched from the book a page at a time when they
// are drawn and only a few pages are kept, so a history of any length
// opens at once and scrolls without being read whole. A search's result
// (a table in memory, each row with its site) is shown the same way.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "journal/journal_table.hpp"
#include "store/site_book.hpp"

namespace journex::app {

class HistoryModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The column of the site's name, when shown.
  static constexpr int kSiteColumn = kColumns;

  // Shows no rows until ShowHistories (a view is set up faster without
  // them).
  HistoryModel(SiteBook& book, std::vector<Site> sites, QObject* parent = nullptr);

  // The histories as the book holds them now.
  void ShowHistories();
  // The sites ShowHistories shows from now on.
  void SetSites(std::vector<Site> sites) { sites_ = std::move(sites); }
  // A search's result instead: `table`'s data rows, row r of the site
  // `sites[site_of[r - 1]]`.
  void ShowFound(std::shared_ptr<const JournalTable> table, std::vector<std::string> sites,
                 std::vector<std::size_t> site_of);
  bool ShowsFound() const { return found_ != nullptr; }

  bool SiteColumnShown() const { return sites_.size() > 1 || found_sites_.size() > 1; }
  long long Rows() const { return rows_; }
  // The row (from 0) holding the history line at `position` of `site`, -1 when not shown.
  long long RowOf(SiteId site, LinePosition position) const;
  // How many pages of rows are held now (at most a few).
  int PagesHeld() const { return static_cast<int>(pages_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct Part {
    SiteId site = 0;
    QString name;
    HistorySpan span;
    long long first_row = 0;
  };
  struct Page {
    JournalTable table;  // rows 1.. the page's lines
  };
  static constexpr long long kPageRows = 256;
  static constexpr std::size_t kPagesKept = 16;

  // The page holding `row` (of part `part`), fetched when not held.
  const Page& PageOf(std::size_t part, long long row_in_part) const;
  std::size_t PartOf(long long row) const;

  SiteBook& book_;
  std::vector<Site> sites_;
  std::vector<Part> parts_;
  long long rows_ = 0;
  // Pages by (part, page number), the most recently used at the front.
  using PageKey = std::pair<std::size_t, long long>;
  mutable std::list<std::pair<PageKey, Page>> pages_;
  mutable std::map<PageKey, std::list<std::pair<PageKey, Page>>::iterator> page_index_;

  std::shared_ptr<const JournalTable> found_;
  std::vector<QString> found_sites_;
  std::vector<std::size_t> found_site_of_;
};

}  // namespace journex::app
