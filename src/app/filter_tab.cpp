/*
 * Builds the filter panel's widgets in three columns and keeps them in step with the panel model.
 * The builders create the controls through AddCheckBox and AddList, which enter each one in
 * controls_ under its FilterControl and append it to tab_order_. A user's change goes from the
 * widget's signal to the model, and ShowPanel then copies the model's state back to every
 * registered widget. The widgets thus hold no rules of their own, and a change the model turns
 * down disappears from the screen at once.
 */
#include "filter_tab.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "qt_text.hpp"

namespace journex::app {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// A null name leaves the object name empty; the column labels of the period box use this, as the
// same captions occur twice.
QLabel* MakeLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  if (name != nullptr)
    label->setObjectName(QString::fromLatin1(name));
  return label;
}

// Returns the label it was given, so the call can be nested inside addWidget.
QLabel* Underlined(QLabel* label) {
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  return label;
}

}  // namespace

// The three builders must run from left to right, because each appends to tab_order_. ShowPanel
// comes last, when all controls exist, and gives them their first state.
FilterTab::FilterTab(FilterPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {
  setObjectName(QStringLiteral("FilterPanel"));
  auto* columns = new QHBoxLayout(this);
  columns->addLayout(BuildChooserAndSources());
  columns->addWidget(BuildPartitions());
  columns->addLayout(BuildPeriodAndEventTypes());

  // The keyboard goes through the controls in the order they were made:
  // down the columns from left to right.
  for (std::size_t i = 0; i + 1 < tab_order_.size(); ++i)
    setTabOrder(tab_order_[i], tab_order_[i + 1]);
  ShowPanel();
}

// Left: the instruction, the group chooser, the search button and the box
// of system sources.
QLayout* FilterTab::BuildChooserAndSources() {
  // The layout has no parent until the constructor adds it to the columns. The controls are made
  // as children of the tab, and those put into a group box's layout become children of that box.
  auto* left = new QVBoxLayout;
  QLabel* instruction =
      MakeLabel(Text("Задайте критерии фильтра на события журнала. "), "Label6", this);
  {
    QFont font = instruction->font();
    font.setUnderline(true);
    // Relative to the inherited size: 8 pt becomes 10 pt.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    instruction->setFont(font);
    instruction->setStyleSheet(QStringLiteral("color: red;"));
    instruction->setWordWrap(true);
  }
  left->addWidget(instruction);
  QLabel* chooser = MakeLabel(Text("Отобразить в отчете:"), "Label13", this);
  {
    QFont font = chooser->font();
    font.setBold(true);
    chooser->setFont(font);
  }
  left->addWidget(chooser);
  left->addWidget(AddCheckBox(kBySystemBox, "BySystem", Text("события \"системные\"")));
  left->addWidget(AddCheckBox(kByZoneBox, "ByZone", Text("события по разделам")));
  left->addWidget(AddCheckBox(kByDateBox, "ByDate", Text("события за период")));
  left->addWidget(AddCheckBox(kByEventBox, "ByEvent", Text("события по типу")));
  auto* search = new QPushButton(Text("Выполнить"), this);
  search->setObjectName(QStringLiteral("RunSearch"));
  // Red applies while the button is enabled; disabled, it keeps the style's usual look, so the two
  // states can be told apart.
  search->setStyleSheet(QStringLiteral("QPushButton:enabled { color: red; }"));
  search->setAutoDefault(false);
  // The button is neither a check box nor a list, so it is registered by hand. ShowPanel then
  // enables or disables it with the rest, and it takes its place in the tab order after the four
  // choosers.
  controls_[kRunSearchButton] = search;
  tab_order_.push_back(search);
  connect(search, &QPushButton::clicked, this, &FilterTab::RunSearchClicked);
  left->addWidget(search, 0, Qt::AlignLeft);

  auto* system = new QGroupBox(Text("\"системные\""), this);
  system->setObjectName(QStringLiteral("SystemBox"));
  auto* system_layout = new QGridLayout(system);
  system_layout->addWidget(AddCheckBox(kPultBox, "Pult", Text("пульт")), 0, 0);
  system_layout->addWidget(AddCheckBox(kRpuBox, "Rpu", Text("РПУ")), 1, 0);
  {
    auto* numbers = new QHBoxLayout;
    // Numbers start at 1, so the boxes are named Rpu1, Rpu2 and so on. The QByteArray is a named
    // local so that the pointer from constData() stays valid during the call.
    for (int n = 1; n <= kRpuCount; ++n) {
      const QByteArray name = "Rpu" + QByteArray::number(n);
      numbers->addWidget(AddCheckBox(RpuBox(n), name.constData(), QString::number(n)));
    }
    numbers->addStretch(1);
    system_layout->addLayout(numbers, 1, 1);
  }
  system_layout->addWidget(AddCheckBox(kRpdBox, "Rpd", Text("РПД")), 2, 0);
  {
    auto* range = new QHBoxLayout;
    QLabel* from = MakeLabel(Text("с"), "from", system);
    QLabel* to = MakeLabel(Text("по "), "to", system);
    // The two labels are registered so that ShowPanel greys them by the model's rules, like the
    // lists beside them. They take no keyboard input and so stay out of tab_order_.
    controls_[kRpdFromLabel] = from;
    controls_[kRpdToLabel] = to;
    range->addWidget(from);
    range->addWidget(AddList(kRpd1List, "Rpd1", Text("РПД с")));
    range->addWidget(to);
    range->addWidget(AddList(kRpd2List, "Rpd2", Text("РПД по")));
    range->addStretch(1);
    system_layout->addLayout(range, 2, 1);
  }
  system_layout->addWidget(AddCheckBox(kGsmBox, "Gsm", QStringLiteral("GSM")), 3, 0);
  system_layout->addWidget(AddCheckBox(kUnit570Box, "unit570", QStringLiteral("570")), 4, 0);
  left->addWidget(system);
  left->addStretch(1);
  return left;
}

// Middle: the partitions.
QWidget* FilterTab::BuildPartitions() {
  auto* zones = new QGroupBox(Text("по разделам"), this);
  zones->setObjectName(QStringLiteral("ZoneBox"));
  auto* zones_layout = new QVBoxLayout(zones);
  zones_layout->setSpacing(2);
  zones_layout->addWidget(AddCheckBox(kZoneAllBox, "ZoneAll", Text("все разделы ")));
  // Partitions count from 1 in the object name, the caption and the argument of ZoneBox alike.
  for (int p = 1; p <= kZoneCount; ++p) {
    const QByteArray name = "Zone" + QByteArray::number(p);
    zones_layout->addWidget(AddCheckBox(ZoneBox(p), name.constData(), QString::number(p)));
  }
  zones_layout->addStretch(1);
  return zones;
}

// Right: the period above the event types.
QLayout* FilterTab::BuildPeriodAndEventTypes() {
  auto* right = new QVBoxLayout;
  auto* period = new QGroupBox(Text("за период"), this);
  period->setObjectName(QStringLiteral("PeriodBox"));
  auto* period_layout = new QGridLayout(period);
  // Each of the two lines carries its column labels above it.
  for (const int row : {0, 2}) {
    period_layout->addWidget(MakeLabel(Text("число"), nullptr, period), row, 1);
    period_layout->addWidget(MakeLabel(Text("месяц"), nullptr, period), row, 2);
    period_layout->addWidget(MakeLabel(Text("год"), nullptr, period), row, 3);
  }
  // The captions fill rows 0 and 2, so the start of the period goes in row 1 and its end in row 3;
  // column 0 holds the row's own label.
  period_layout->addWidget(Underlined(MakeLabel(Text("от:"), "FromLabel", period)), 1, 0);
  period_layout->addWidget(AddList(kDateFromList, "DateFrom", Text("за период от: число")), 1, 1);
  period_layout->addWidget(AddList(kMonthFromList, "MonthFrom", Text("за период от: месяц")), 1, 2);
  period_layout->addWidget(AddList(kYearFromList, "YearFrom", Text("за период от: год")), 1, 3);
  period_layout->addWidget(Underlined(MakeLabel(Text("по:"), "ToLabel", period)), 3, 0);
  period_layout->addWidget(AddList(kDateToList, "DateTo", Text("за период по: число")), 3, 1);
  period_layout->addWidget(AddList(kMonthToList, "MonthTo", Text("за период по: месяц")), 3, 2);
  period_layout->addWidget(AddList(kYearToList, "YearTo", Text("за период по: год")), 3, 3);
  right->addWidget(period);

  auto* events = new QGroupBox(Text("по типу:"), this);
  events->setObjectName(QStringLiteral("EventBox"));
  auto* events_layout = new QVBoxLayout(events);
  events_layout->setSpacing(2);
  // The loop number serves both as an index into kEventTypeNames and as the EventType value, so
  // the table must keep the order of the enumeration, starting at 0.
  for (int t = 0; t < kEventTypeCount; ++t) {
    const EventTypeName& name = kEventTypeNames[static_cast<std::size_t>(t)];
    events_layout->addWidget(
        AddCheckBox(EventBox(static_cast<EventType>(t)), name.box, Text(name.caption)));
  }
  right->addWidget(events);
  right->addStretch(1);
  return right;
}

// Every check box must be made here: a box missing from controls_ would never show the model's
// state, and one without the connection would never change it.
QCheckBox* FilterTab::AddCheckBox(FilterControl control, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, this);
  box->setObjectName(QString::fromLatin1(name));
  controls_[static_cast<std::size_t>(control)] = box;
  tab_order_.push_back(box);
  // Every way of switching the box (the mouse, Space, the accessibility
  // layer's toggle) changes its state: the model hears of each change as a
  // click, and the panel then shows what its rules made of it. The
  // program's own updates in ShowPanel are not passed back.
  connect(box, &QCheckBox::toggled, this, [this, control](bool checked) {
    // Click carries no value, so it is sent only when box and model differ. If the user ticks a
    // box the model holds as clear, the model gets one click; ShowPanel then leaves the tick or
    // removes it, as the model decided.
    if (panel_.Checked(control) != checked)
      panel_.Click(control);
    ShowPanel();
  });
  return box;
}

QComboBox* FilterTab::AddList(FilterControl control, const char* name,
                              const QString& accessible_name) {
  auto* list = new QComboBox(this);
  list->setObjectName(QString::fromLatin1(name));
  list->setAccessibleName(accessible_name);
  // The items go in before the signal is connected. Adding the first item to an empty list moves
  // its index from -1 to 0, and with the connection in place that would overwrite the model's
  // position while the tab is still being built.
  for (const std::string& item : FilterListItems(control))
    list->addItem(FromCp1251(item));
  controls_[static_cast<std::size_t>(control)] = list;
  tab_order_.push_back(list);
  // A choice made any way (the popup, arrow keys, the wheel, the
  // accessibility layer) reaches the model.
  connect(list, &QComboBox::currentIndexChanged, this, [this, control](int index) {
    // The position is the item's index in FilterListItems, so the widget's items must keep that
    // order.
    panel_.SetPosition(control, index);
    ShowPanel();
  });
  return list;
}

// Refreshes all controls and not just the one that changed, since a single click can alter the
// state of others through the model's rules.
void FilterTab::ShowPanel() {
  for (int c = 0; c < kFilterControlCount; ++c) {
    const auto control = static_cast<FilterControl>(c);
    QWidget* widget = Control(control);
    // An entry stays null until a builder registers a widget for it; such controls are skipped.
    if (widget == nullptr)
      continue;
    // Without the blocker, setChecked and setCurrentIndex would fire the handlers above, which
    // call ShowPanel again in the middle of this loop. It ends with each pass, so the user's next
    // change is heard.
    const QSignalBlocker block(widget);
    widget->setEnabled(panel_.Enabled(control));
    // Labels and the search button match neither cast: for them the enabled state is all there is
    // to show.
    if (auto* box = qobject_cast<QCheckBox*>(widget))
      box->setChecked(panel_.Checked(control));
    else if (auto* list = qobject_cast<QComboBox*>(widget))
      list->setCurrentIndex(panel_.Position(control));
  }
}

}  // namespace journex::app
