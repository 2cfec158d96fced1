/*
 * Shows event counts for a period as a bar chart and saves the chart as PNG. The constructor
 * builds the controls, sets the period from the table's own days, connects the signals and ends
 * with a first Recount. From then on a change of view or date leads back to Recount, which gets
 * counts from the command layer, turns them into bars and hands them to the chart. SavePicture
 * draws from that same chart, so the file shows the last successful count.
 */
#include "statistics_window.hpp"

#include <QBuffer>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/platform.hpp"
#include "base/text.hpp"
#include "files/safe_writer.hpp"
#include "files/save_open.hpp"
#include "qt_text.hpp"

namespace journex::app {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

QDate ToQDate(const CalendarDate& day) {
  return QDate(day.year, day.month, day.day);
}

CalendarDate FromQDate(const QDate& date) {
  return {date.year(), date.month(), date.day()};
}

// What the window shows: "журнал «J.mes»", "отчет (выборка) из «J.mes»",
// "журнал, считанный с пульта".
QString SourceName(TableChoice table, const std::filesystem::path& file) {
  const bool report = table == TableChoice::kReport;
  if (file.empty())
    return report ? Text("отчет (выборка) из журнала, считанного с пульта")
                  : Text("журнал, считанный с пульта");
  // PathText gives Windows-1251 here, so the name is decoded before it is joined to the UTF-16
  // text; the folder is left out.
  const QString name = Text("«") + FromCp1251(PathText(file.filename())) + Text("»");
  return (report ? Text("отчет (выборка) из ") : Text("журнал ")) + name;
}

}  // namespace

StatisticsWindow::StatisticsWindow(Commands& commands, Dialogs& dialogs, TableChoice table,
                                   const std::filesystem::path& journal_file, QWidget* parent)
    : QDialog(parent),
      commands_(commands),
      dialogs_(dialogs),
      table_(table),
      journal_file_(journal_file) {
  setObjectName(QStringLiteral("StatisticsWindow"));
  const QString source = SourceName(table, journal_file);
  setWindowTitle(Text("Статистика: ") + source);
  // Closing deletes the window, so it must be created with new, and no pointer to it may be used
  // after it closes.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* layout = new QVBoxLayout(this);
  auto* controls = new QHBoxLayout;
  auto* view_label = new QLabel(Text("&Вид:"));
  view_ = new QComboBox;
  view_->setObjectName(QStringLiteral("StatisticsView"));
  view_->addItem(Text("по дням"));
  view_->addItem(Text("по разделам"));
  view_label->setBuddy(view_);
  auto* from_label = new QLabel(Text("&с"));
  from_ = new QDateEdit;
  from_->setObjectName(QStringLiteral("StatisticsFrom"));
  from_label->setBuddy(from_);
  auto* to_label = new QLabel(Text("&по"));
  to_ = new QDateEdit;
  to_->setObjectName(QStringLiteral("StatisticsTo"));
  to_label->setBuddy(to_);
  for (QDateEdit* edit : {from_, to_}) {
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    edit->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
  }
  from_->setAccessibleName(Text("Начало периода"));
  to_->setAccessibleName(Text("Конец периода"));
  view_->setAccessibleName(Text("Вид диаграммы"));
  controls->addWidget(view_label);
  controls->addWidget(view_);
  controls->addSpacing(12);
  controls->addWidget(from_label);
  controls->addWidget(from_);
  controls->addWidget(to_label);
  controls->addWidget(to_);
  controls->addStretch(1);
  layout->addLayout(controls);

  chart_ = new StatisticsChart;
  chart_->SetSource(Text("Статистика: ") + source);
  layout->addWidget(chart_, 1);

  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton(Text("Сохранить как PNG"));
  save->setObjectName(QStringLiteral("SavePicture"));
  // Push buttons in a QDialog are auto-default, so without this Enter in a date field could start
  // saving.
  save->setAutoDefault(false);
  auto* close = new QPushButton(Text("Закрыть"));
  close->setObjectName(QStringLiteral("CloseStatistics"));
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, &StatisticsWindow::SavePicture);
  connect(close, &QPushButton::clicked, this, &QDialog::close);

  // The period starts as the table's first and last day.
  EventStatistics whole;
  commands_.CountEvents(table_, std::nullopt, whole);
  filling_ = true;
  // front() and back() need at least one day; a table without any starts with today at both ends.
  if (!whole.days.empty()) {
    from_->setDate(ToQDate(whole.days.front().day));
    to_->setDate(ToQDate(whole.days.back().day));
  } else {
    from_->setDate(QDate::currentDate());
    to_->setDate(QDate::currentDate());
  }
  filling_ = false;
  // Connected only after the list is filled and the dates are set, so that building the window
  // sets off no recounts; the single call below draws the first picture.
  connect(view_, &QComboBox::currentIndexChanged, this, [this] { Recount(); });
  connect(from_, &QDateEdit::dateChanged, this, [this] {
    if (!filling_)
      Recount();
  });
  connect(to_, &QDateEdit::dateChanged, this, [this] {
    if (!filling_)
      Recount();
  });
  Recount();
}

// The constructor has already added two items, so this one lands at index 2, the kBySite that
// Recount compares with. The current view stays chosen, so nothing is counted by site until the
// user picks the item.
void StatisticsWindow::AddSiteView(SiteCounter counter) {
  per_site_ = std::move(counter);
  view_->addItem(Text("по объектам"));
}

void StatisticsWindow::Recount() {
  const DayPeriod period{FromQDate(from_->date()), FromQDate(to_->date())};
  EventStatistics counts;
  // On any other outcome the chart keeps its previous bars and title.
  if (commands_.CountEvents(table_, period, counts) != Outcome::kDone)
    return;
  std::vector<StatisticsChart::Bar> bars;
  QString what;
  // Calling an empty std::function throws, so this view also needs a counter; without one the days
  // are shown.
  if (view_->currentIndex() == kBySite && per_site_) {
    what = Text("События по объектам");
    for (auto& [name, kinds] : per_site_(period))
      bars.push_back({name, name, kinds});
  } else if (view_->currentIndex() == kByPartition) {
    what = Text("События по разделам");
    for (const GroupCounts& group : counts.partitions) {
      const QString name = FromCp1251(group.name);
      bars.push_back({name, name, group.counts});
    }
  } else {
    what = Text("События по дням");
    // The days run from oldest to newest, so comparing the two ends is enough: 05.03.2007 to
    // 20.03.2007 gives "05.03", while 30.12.2006 to 02.01.2007 needs the year and gives
    // "30.12.06".
    const bool one_year = !counts.days.empty() &&
                          counts.days.front().day.year == counts.days.back().day.year;
    for (const DayCounts& day : counts.days) {
      const QDate date = ToQDate(day.day);
      bars.push_back({date.toString(one_year ? QStringLiteral("dd.MM") : QStringLiteral("dd.MM.yy")),
                      date.toString(QStringLiteral("dd.MM.yyyy")), day.counts});
    }
  }
  chart_->SetBars(what + Text(" с ") + from_->date().toString(QStringLiteral("dd.MM.yyyy")) +
                      Text(" по ") + to_->date().toString(QStringLiteral("dd.MM.yyyy")) +
                      Text(", всего ") + QString::number(counts.Total()),
                  std::move(bars));
}

std::string StatisticsWindow::ProposedPictureName() const {
  // A name from SetSourceName wins over the file's, and it also leaves out the report suffix
  // below. Otherwise J.mes, on the report table with the view by partition, gives "J - выборка -
  // статистика по разделам".
  std::string name = !source_name_.empty()  ? source_name_
                     : journal_file_.empty() ? Ru("журнал с пульта")
                                             : PathText(journal_file_.stem());
  if (table_ == TableChoice::kReport && source_name_.empty())
    name += Ru(" - выборка");
  name += view_->currentIndex() == kByPartition ? Ru(" - статистика по разделам")
                                                : Ru(" - статистика по дням");
  return name;
}

void StatisticsWindow::SavePicture() {
  const auto path = dialogs_.ChooseFile({.purpose = FileDialogRequest::kExportFile,
                                         .mode = FileDialogRequest::kSave,
                                         .title = Ru("Сохранить как PNG"),
                                         .proposed_name = ProposedPictureName(),
                                         .default_suffix = "png",
                                         .confirm_overwrite = true});
  if (!path)
    return;
  // The PNG is encoded in memory first, so the drawing is over before the safe writer starts and
  // the writer only has to append finished bytes.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  chart_->Picture().save(&buffer, "PNG");
  try {
    const std::string_view picture(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    WriteFileSafely(*path, [picture](ByteOutput& out) { out.Append(picture); });
    dialogs_.Status(WrittenToStatus(*path));
  } catch (const ErrorReport& error) {
    // Caught here because an exception must not leave a slot through Qt's event loop.
    dialogs_.Error(error.Text());
  }
}

}  // namespace journex::app
