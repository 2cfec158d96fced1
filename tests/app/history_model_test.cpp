// The history grid's model over the site book: rows fetched a page at a
// time and only a few pages kept, every cell as the journal grid shows
// it, several sites one after the other with the site column.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "history_model.hpp"
#include "qt_text.hpp"
#include "site_book_place.hpp"
#include "support/test_support.hpp"

namespace journex::app {
namespace {

// Event line i: a date and time that grow with i, the event, area, detail, source.
std::string Line(int i) {
  const int day = 1 + (i / 1440) % 28;
  const int minute = i % 1440;
  char text[64];
  std::snprintf(text, sizeof text, "%02d.03.24R%02d:%02d:00R", day, minute / 60, minute % 60);
  return text + Ru("ВзятRраздел №") + std::to_string(1 + i % 16) + " R" + std::to_string(i) + "RR";
}

void Fill(SiteBook& book, SiteId site, int count) {
  HistoryChange change;
  change.kind = HistoryChange::kAll;
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i)
    lines.push_back(Line(i));
  change.count = lines.size();
  change.line_at = [&lines](std::size_t i) { return std::string_view(lines[i]); };
  const std::int64_t revision = book.ReadHistory(site)->Revision();
  ASSERT_TRUE(book.Store(site, revision, nullptr, change));
}

TEST(HistoryModel, FetchesPagesWhenDrawnAndKeepsOnlyAFew) {
  journex::test::TempDir dir;
  std::unique_ptr<SiteBook> book = OpenBookFile(dir / "sites.db");
  const SiteId north = book->AddSite({.name = "Север", .address = "", .contact = "", .note = "",
                                      .port = "", .speed = 0});
  const SiteId south = book->AddSite({.name = "Юг", .address = "", .contact = "", .note = "",
                                      .port = "", .speed = 0});
  const SiteId empty = book->AddSite({.name = "Пустой", .address = "", .contact = "",
                                      .note = "", .port = "", .speed = 0});
  Fill(*book, north, 6000);
  Fill(*book, south, 300);

  HistoryModel one(*book, {*book->FindSite("Север")});
  EXPECT_EQ(one.rowCount(), 0);  // until shown
  one.ShowHistories();
  ASSERT_EQ(one.rowCount(), 6000);
  EXPECT_EQ(one.columnCount(), kColumns);
  for (const int row : {0, 255, 256, 5999, 3000}) {
    const std::string line = Line(row);
    std::string shown;
    for (int c = kDateColumn; c <= kSourceColumn; ++c)
      shown += ToCp1251(one.index(row, c).data().toString()) + "R";
    EXPECT_EQ(shown, line) << row;
    EXPECT_EQ(one.index(row, kNumberColumn).data().toString().trimmed(),
              QString::number(row + 1));
  }
  // Every row drawn once, top to bottom: never more than a few pages held.
  for (int row = 0; row < 6000; row += 7)
    one.index(row, kEventColumn).data();
  EXPECT_LE(one.PagesHeld(), 16);
  EXPECT_EQ(one.RowOf(north, book->Span(north).first + 10), 10);
  EXPECT_EQ(one.RowOf(south, book->Span(south).first), -1);

  // Several sites: one after the other (a site without history adds no
  // row), the site column after the others.
  HistoryModel all(*book, book->Sites());
  all.ShowHistories();
  ASSERT_EQ(all.rowCount(), 6300);
  ASSERT_EQ(all.columnCount(), kColumns + 1);
  EXPECT_EQ(all.headerData(HistoryModel::kSiteColumn, Qt::Horizontal).toString(), QString::fromUtf8("   Объект"));
  EXPECT_EQ(all.index(0, HistoryModel::kSiteColumn).data().toString(), QString::fromUtf8("Север"));
  EXPECT_EQ(all.index(5999, HistoryModel::kSiteColumn).data().toString(), QString::fromUtf8("Север"));
  EXPECT_EQ(all.index(6000, HistoryModel::kSiteColumn).data().toString(), QString::fromUtf8("Юг"));
  EXPECT_EQ(ToCp1251(all.index(6299, kSourceColumn).data().toString()), "");
  EXPECT_EQ(ToCp1251(all.index(6299, kDetailColumn).data().toString()), "299");
  EXPECT_EQ(all.RowOf(south, book->Span(south).first + 1), 6001);
  (void)empty;
}

}  // namespace
}  // namespace journex::app
