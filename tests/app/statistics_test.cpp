// The "Статистика" window over an opened journal: a bar for every day of
// the period, the empty days among them; the counts the hover shows; the
// view by partition; and the picture saved as PNG at the chart's size.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>

#include "base/text.hpp"
#include "files/line_io.hpp"
#include "statistics_window.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

// Checks the statistics window against a small journal whose counts can be worked out by hand.
// Open writes the journal, loads it through the window's button, triggers the action and returns
// the statistics window. The tests then change its period, view or size and read the results from
// the chart's bars or from the saved picture.
class Statistics : public WindowTest {
 protected:
  StatisticsWindow* Open() {
    Lines lines = {"6"};
    for (const char* line : {"28.02.08R10:00:00RВзятRраздел №1 (склад)Rпо коду №5RR",
                             "28.02.08R11:00:00RТревогаRраздел №3RТревога:RРПД №7R",
                             " R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR1-2 дн.    !!!R",
                             "02.03.08R12:00:00RНеисправностьRсистемыRНет связи:RGSMR",
                             "02.03.08R12:30:00RВосстановлениеRсистемыRВосстановление связи:RGSMR",
                             "03.03.08R08:00:00RВключение питания:RпультR RR"})
      lines.push_back(Ru(line));
    WriteLines(dir / "j.mes", lines);
    dialogs->files.push_back(dir / "j.mes");
    Click("LoadButton");
    Find<QAction>("Statistics")->trigger();
    Settle();
    auto* statistics = window().findChild<StatisticsWindow*>("StatisticsWindow");
    // Open returns a value, so it cannot use an ASSERT macro. Each caller therefore checks the
    // pointer itself before using it.
    EXPECT_NE(statistics, nullptr);
    return statistics;
  }
};

TEST_F(Statistics, ADayPerBarWithTheEmptyDaysAsGaps) {
  StatisticsWindow* statistics = Open();
  ASSERT_NE(statistics, nullptr);
  EXPECT_TRUE(statistics->isVisible());
  EXPECT_EQ(statistics->findChild<QDateEdit*>("StatisticsFrom")->date(), QDate(2008, 2, 28));
  EXPECT_EQ(statistics->findChild<QDateEdit*>("StatisticsTo")->date(), QDate(2008, 3, 3));
  const auto& bars = statistics->Chart()->Bars();
  std::vector<std::string> labels;
  std::vector<KindCounts> counts;
  for (const auto& bar : bars) {
    labels.push_back(Utf8(bar.full_label));
    counts.push_back(bar.counts);
  }
  // 2008 is a leap year, so 29 February gets a bar of its own although it has no events.
  EXPECT_EQ(labels, (std::vector<std::string>{"28.02.2008", "29.02.2008", "01.03.2008",
                                              "02.03.2008", "03.03.2008"}));
  // The order is that of the hover text: alarms and fires, faults, arming and disarming,
  // restorals, others. On 28 February one arming and one alarm give {1, 0, 1, 0, 0}; the undated
  // "!!!" line after them adds to no day.
  EXPECT_EQ(counts, (std::vector<KindCounts>{
                        {1, 0, 1, 0, 0}, {}, {}, {0, 1, 0, 1, 0}, {0, 0, 0, 0, 1}}));

  // Hovering the first bar's slot shows its counts.
  StatisticsChart* chart = statistics->Chart();
  // A tenth of the width plus 30 pixels falls in the first of the five slots, while the corner
  // point tried below belongs to no bar and gives -1.
  const int first = chart->BarAt(QPoint(chart->width() / 10 + 30, chart->height() / 2));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(Utf8(chart->BarText(0)),
            "28.02.2008\nТревоги и пожары: 1\nНеисправности: 0\nВзятия и снятия: 1\n"
            "Восстановления: 0\nПрочие: 0\nВсего: 2");
  EXPECT_EQ(chart->BarAt(QPoint(2, 2)), -1);

  // A shorter period, then the partitions within it.
  statistics->findChild<QDateEdit*>("StatisticsFrom")->setDate(QDate(2008, 3, 1));
  ASSERT_EQ(chart->Bars().size(), 3u);
  EXPECT_EQ(chart->Bars()[0].counts, KindCounts{});  // 1 March: no events
  statistics->findChild<QComboBox*>("StatisticsView")->setCurrentIndex(StatisticsWindow::kByPartition);
  std::vector<std::string> groups;
  for (const auto& bar : chart->Bars())
    groups.push_back(Utf8(bar.label));
  // From 1 to 3 March there are two events of "системы", which share one bar, and one of "пульт".
  // The partitions of 28 February are outside the period and drop out.
  EXPECT_EQ(groups, (std::vector<std::string>{"пульт", "системы"}));
}

TEST_F(Statistics, ThePictureSavedAsPng) {
  StatisticsWindow* statistics = Open();
  ASSERT_NE(statistics, nullptr);
  statistics->resize(900, 500);
  Settle();
  // The size is read only after Settle, once the layout has passed the window's new size on to the
  // chart.
  const QSize size = statistics->Chart()->size();
  dialogs->files.push_back(dir / "chart.png");
  QTest::mouseClick(statistics->findChild<QPushButton*>("SavePicture"), Qt::LeftButton);
  EXPECT_EQ(dialogs->file_dialogs.back().default_suffix, "png");
  QImage saved(QString::fromStdString((dir / "chart.png").string()));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), size);
  EXPECT_EQ(Logged("status").back(), "Записано в " + (dir / "chart.png").string());
  // The bars are drawn: the colour of arming and disarming is in the picture.
  const QRgb arming = StatisticsChart::KindColour(EventKind::kArming).rgb();
  bool found = false;
  // The search covers the lower two thirds, so a match higher up does not count. Both loops stop
  // at the first pixel of the exact colour.
  for (int y = saved.height() / 3; y < saved.height() && !found; ++y)
    for (int x = 0; x < saved.width() && !found; ++x)
      found = saved.pixel(x, y) == arming;
  EXPECT_TRUE(found);
}

// The picture names its journal, in the window's title and in the PNG, and
// proposes a name for the PNG made from it.
TEST_F(Statistics, NamesItsJournal) {
  StatisticsWindow* statistics = Open();
  ASSERT_NE(statistics, nullptr);
  EXPECT_EQ(Utf8(statistics->windowTitle()), "Статистика: журнал «j.mes»");
  EXPECT_EQ(Utf8(statistics->Chart()->Source()), "Статистика: журнал «j.mes»");
  EXPECT_EQ(ToUtf8(statistics->ProposedPictureName()), "j - статистика по дням");
  statistics->findChild<QComboBox*>("StatisticsView")->setCurrentIndex(StatisticsWindow::kByPartition);
  dialogs->files.push_back(dir / "chart.png");
  QTest::mouseClick(statistics->findChild<QPushButton*>("SavePicture"), Qt::LeftButton);
  EXPECT_EQ(ToUtf8(dialogs->file_dialogs.back().proposed_name), "j - статистика по разделам");
}

// Every partition bar is labelled, however many there are and however
// narrow the picture; no label overlaps another or reaches beyond the
// picture; a label too long for its room is shortened, and the hover text
// holds it whole. On the day axis the last day's label is whole too.
TEST_F(Statistics, EveryPartitionBarIsLabelledAndNoLabelIsCut) {
  StatisticsChart chart;
  std::vector<StatisticsChart::Bar> partitions;
  for (int p = 1; p <= 16; ++p) {
    const QString name = QString::fromUtf8("раздел №") + QString::number(p);
    partitions.push_back({name, name, {p, 1, 0, 0, 0}});
  }
  for (const char* other : {"пульт", "системы", "(без области)"})
    partitions.push_back({QString::fromUtf8(other), QString::fromUtf8(other), {40, 2, 0, 0, 1}});
  std::vector<StatisticsChart::Bar> days;
  for (int d = 1; d <= 20; ++d) {
    const QString label = QString::asprintf("%02d.03", d);
    days.push_back({label, label + QStringLiteral(".2008"), {d % 3, 1, 0, 0, 0}});
  }
  const auto check = [&chart](const char* what, bool every) {
    SCOPED_TRACE(what);
    const std::vector<StatisticsChart::Label> labels = chart.Labels();
    ASSERT_EQ(labels.size(), chart.Bars().size());
    const QRect picture = chart.rect();
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (labels[i].rect.isEmpty()) {
        EXPECT_FALSE(every) << "bar " << i << " has no label";
        continue;
      }
      EXPECT_TRUE(picture.contains(labels[i].rect)) << "label " << i << " is cut";
      const QString& whole = chart.Bars()[i].label;
      if (labels[i].text != whole) {
        // Shortened: its start, then "…"; the hover text has it whole.
        EXPECT_TRUE(labels[i].text.endsWith(QChar(0x2026))) << Utf8(labels[i].text);
        EXPECT_TRUE(chart.BarText(static_cast<int>(i)).startsWith(chart.Bars()[i].full_label));
      }
      for (std::size_t j = i + 1; j < labels.size(); ++j)
        EXPECT_FALSE(labels[i].rect.intersects(labels[j].rect)) << i << " and " << j;
    }
  };
  chart.SetBars(QStringLiteral("x"), partitions);
  for (const QSize size : {QSize(1400, 500), QSize(760, 380), QSize(360, 220)}) {
    chart.resize(size);
    check(qPrintable(QStringLiteral("partitions at %1 wide").arg(size.width())), true);
  }
  // Wide enough, the labels lie flat; the last one ends inside the picture.
  chart.SetBars(QStringLiteral("x"), days);
  chart.resize(1400, 500);
  check("days, wide", true);
  EXPECT_EQ(chart.Labels().back().rect.height(), chart.fontMetrics().height());
  chart.resize(360, 220);
  check("days, narrow", false);
  EXPECT_FALSE(chart.Labels().front().rect.isEmpty());
}

}  // namespace
}  // namespace journex::app::test
