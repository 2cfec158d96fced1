/*
 * Draws a stacked bar chart of event counts by kind and answers which bar lies under the mouse.
 * SetBars stores the bars and the tallest total; the geometry is not stored but worked out again
 * from the bars, the font and the widget's size whenever it is needed. LayOutLabels decides how
 * the labels stand, PlotArea leaves room for them, and Slot divides the plot among the bars.
 * Drawing and hit testing share these steps, which keeps the tooltip on the bar that is seen. Draw
 * serves both the screen and Picture.
 */
#include "statistics_chart.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "qt_text.hpp"

namespace journex::app {
namespace {

constexpr int kMargin = 8;
constexpr int kLegendBox = 12;

long long TotalOf(const KindCounts& counts) {
  long long total = 0;
  for (long long n : counts)
    total += n;
  return total;
}

// A step of 1, 2 or 5 times a power of ten giving about `lines` lines up to
// `top`.
long long AxisStep(long long top, int lines) {
  // Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first step that fits. For a top of 37 and 4
  // lines, 37/5 gives 7, too many, and 37/10 gives 3, so the step is 10. A top of 0 gives 1. The
  // loop ends for any lines of 0 or more.
  long long step = 1;
  while (true) {
    for (long long factor : {1LL, 2LL, 5LL}) {
      if (top / (step * factor) <= lines)
        return step * factor;
    }
    step *= 10;
  }
}

}  // namespace

StatisticsChart::StatisticsChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StatisticsChart"));
  // Without tracking, move events come only while a button is held, and hovering would show
  // nothing.
  setMouseTracking(true);
  // Qt does not clear the background with this set, so Draw has to fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAccessibleName(QString::fromUtf8("Диаграмма событий"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QColor StatisticsChart::KindColour(EventKind kind) {
  switch (kind) {
    case EventKind::kAlarm:
      return QColor(0xD5, 0x5E, 0x00);  // vermilion
    case EventKind::kFault:
      return QColor(0xE6, 0x9F, 0x00);  // orange
    case EventKind::kArming:
      return QColor(0x00, 0x72, 0xB2);  // blue
    case EventKind::kRestoral:
      return QColor(0x00, 0x9E, 0x73);  // bluish green
    case EventKind::kOther:
      break;
  }
  return QColor(0x99, 0x99, 0x99);  // grey
}

void StatisticsChart::SetSource(QString source) {
  source_ = std::move(source);
  update();
}

void StatisticsChart::SetBars(QString title, std::vector<Bar> bars) {
  title_ = std::move(title);
  bars_ = std::move(bars);
  top_ = 0;
  for (const Bar& bar : bars_)
    top_ = std::max(top_, TotalOf(bar.counts));
  // The old index could point at another bar, or past the end, in the new set.
  hovered_ = -1;
  update();
}

namespace {

// The lines above the plot: the source, the title, the legend.
constexpr int kHeadLines = 3;

}  // namespace

// Labels lie flat if the widest fits its slot with 6 pixels to spare; otherwise all of them stand
// upright. With no bars the flat default is returned before anything is divided by their number.
StatisticsChart::LabelLayout StatisticsChart::LayOutLabels() const {
  const QFontMetrics metrics = fontMetrics();
  const int line = metrics.height();
  LabelLayout layout;
  layout.band = line + 6;
  if (bars_.empty())
    return layout;
  // The layout is not final here, but its band affects only the plot's bottom. The width used
  // below is already the right one.
  const QRect plot = PlotArea(layout);
  const double slot = static_cast<double>(plot.width()) / static_cast<double>(bars_.size());
  int widest = 0;
  for (const Bar& bar : bars_)
    widest = std::max(widest, metrics.horizontalAdvance(bar.label));
  if (widest + 6 <= slot)
    return layout;  // flat, every one
  // Upright: a line of text per bar, at most a third of the height below
  // the bars.
  layout.upright = true;
  // An upright label takes one text height across. With a height of 16 and slots 5 wide, 18/5
  // rounds up to 4, so every fourth bar gets a label.
  layout.every = std::max(1, static_cast<int>(std::ceil((line + 2) / slot)));
  layout.longest = std::min(widest, std::max(line, height() / 3));
  layout.band = layout.longest + 8;
  return layout;
}

QRect StatisticsChart::PlotArea() const {
  return PlotArea(LayOutLabels());
}

QRect StatisticsChart::PlotArea(const LabelLayout& layout) const {
  const QFontMetrics metrics = fontMetrics();
  const int line = metrics.height();
  // The left edge leaves room for the axis numbers, at least two digits wide, so it moves with the
  // tallest total.
  const int left = kMargin + metrics.horizontalAdvance(QString::number(std::max(top_, 10LL))) + 6;
  // Source, title and legend above, labels under the bars.
  const int top = kMargin + kHeadLines * line + 12 + line / 2;
  // The plot keeps at least one text line of height, even when the widget is too low for the
  // labels.
  const int bottom = std::max(top + line, height() - kMargin - layout.band);
  return QRect(QPoint(left, top), QPoint(width() - kMargin - 1, bottom));
}

// Both edges are rounded from the exact position, so one slot ends where the next begins and
// rounding errors do not add up. Three bars on 100 pixels get the edges 0, 33, 67 and 100. There
// must be at least one bar.
std::pair<int, int> StatisticsChart::Slot(const QRect& plot, std::size_t i) const {
  const double slot = static_cast<double>(plot.width()) / static_cast<double>(bars_.size());
  return {plot.left() + static_cast<int>(std::lround(slot * static_cast<double>(i))),
          plot.left() + static_cast<int>(std::lround(slot * static_cast<double>(i + 1)))};
}

namespace {

// The blank between two bars.
int GapOf(double slot) {
  // A fifth of the slot: 30 pixels give a gap of 6. Below 6 pixels the bars touch, as a gap would
  // take too much of them.
  return slot >= 6 ? std::max(1, static_cast<int>(slot / 5)) : 0;
}

}  // namespace

// The result has one entry per bar, so indexes match bars_. Bars passed over by the layout keep an
// empty rectangle, and Draw skips them by that.
std::vector<StatisticsChart::Label> StatisticsChart::Labels() const {
  const QFontMetrics metrics = fontMetrics();
  const LabelLayout layout = LayOutLabels();
  const QRect plot = PlotArea(layout);
  std::vector<Label> labels(bars_.size());
  if (bars_.empty())
    return labels;
  const int gap = GapOf(static_cast<double>(plot.width()) / static_cast<double>(bars_.size()));
  for (std::size_t i = 0; i < bars_.size(); ++i) {
    if (i % static_cast<std::size_t>(layout.every) != 0)
      continue;
    const auto [left, right] = Slot(plot, i);
    // The middle of the bar itself, without the gap at the slot's right. Draw computes its tick
    // the same way, and the two have to agree.
    const int centre = left + (right - gap - left) / 2;
    Label& label = labels[i];
    if (layout.upright) {
      label.text = metrics.horizontalAdvance(bars_[i].label) <= layout.longest
                       ? bars_[i].label
                       : metrics.elidedText(bars_[i].label, Qt::ElideRight, layout.longest);
      const int length = metrics.horizontalAdvance(label.text);
      const int line = metrics.height();
      // The box as it lies on the screen, after turning: one text height wide and as high as the
      // text is long.
      label.rect = QRect(centre - line / 2, plot.bottom() + 6, line, length);
    } else {
      label.text = bars_[i].label;
      // Flat labels are narrower than a slot, so the lower bound of the clamp cannot exceed the
      // upper one.
      const int length = metrics.horizontalAdvance(label.text);
      // Under the bar's middle, but never beyond either edge.
      const int x = std::clamp(centre - length / 2, kMargin, width() - kMargin - length);
      label.rect = QRect(x, plot.bottom() + 4, length, metrics.height());
    }
  }
  return labels;
}

// The area reaches down over the label band, so pointing at a label finds its bar too. The gap
// counts to the bar on its left. With slots of 25 pixels, a point 60 from the plot's left is in
// bar 2.
int StatisticsChart::BarAt(QPoint point) const {
  const LabelLayout layout = LayOutLabels();
  const QRect plot = PlotArea(layout);
  if (bars_.empty() || point.x() < plot.left() || point.x() > plot.right() ||
      point.y() < plot.top() || point.y() > plot.bottom() + layout.band)
    return -1;
  const double slot = static_cast<double>(plot.width()) / static_cast<double>(bars_.size());
  const int index = static_cast<int>((point.x() - plot.left()) / slot);
  return index >= 0 && index < static_cast<int>(bars_.size()) ? index : -1;
}

QString StatisticsChart::BarText(int index) const {
  if (index < 0 || index >= static_cast<int>(bars_.size()))
    return {};
  const Bar& bar = bars_[static_cast<std::size_t>(index)];
  QStringList lines = {bar.full_label};
  // Kind values serve as indexes into counts, so they must run from 0 to kEventKinds - 1. Kinds
  // without events are listed with 0.
  for (int k = 0; k < kEventKinds; ++k) {
    lines << FromCp1251(EventKindName(static_cast<EventKind>(k))) + QStringLiteral(": ") +
                 QString::number(bar.counts[static_cast<std::size_t>(k)]);
  }
  lines << QString::fromUtf8("Всего: ") + QString::number(TotalOf(bar.counts));
  return lines.join(QLatin1Char('\n'));
}

QImage StatisticsChart::Picture() const {
  // The image starts with undefined pixels; Draw's first fill covers them.
  QImage image(size(), QImage::Format_ARGB32);
  QPainter painter(&image);
  Draw(painter);
  return image;
}

void StatisticsChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter);
}

void StatisticsChart::mouseMoveEvent(QMouseEvent* event) {
  const int index = BarAt(event->position().toPoint());
  // Repaints only when another bar is entered, while the tooltip follows every move.
  if (index != hovered_) {
    hovered_ = index;
    update();
  }
  if (index >= 0)
    QToolTip::showText(event->globalPosition().toPoint(), BarText(index), this);
  else
    QToolTip::hideText();
}

void StatisticsChart::leaveEvent(QEvent*) {
  hovered_ = -1;
  update();
}

void StatisticsChart::Draw(QPainter& painter) const {
  painter.fillRect(rect(), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(font());
  const QFontMetrics metrics = fontMetrics();
  const int line = metrics.height();
  painter.setPen(Qt::black);

  // What it shows, the title, then the legend in the order the kinds are
  // stacked, bottom first.
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.drawText(QRect(kMargin, kMargin, width() - 2 * kMargin, line),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(bold).elidedText(source_, Qt::ElideMiddle, width() - 2 * kMargin));
  painter.setFont(font());
  painter.drawText(QRect(kMargin, kMargin + line + 4, width() - 2 * kMargin, line),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(title_, Qt::ElideRight, width() - 2 * kMargin));
  int x = kMargin;
  const int legend_y = kMargin + 2 * line + 8;
  for (int k = 0; k < kEventKinds; ++k) {
    const auto kind = static_cast<EventKind>(k);
    const QRect box(x, legend_y + (line - kLegendBox) / 2, kLegendBox, kLegendBox);
    painter.fillRect(box, KindColour(kind));
    // A one pixel pen draws a rectangle one pixel larger than its size, so it is shrunk to keep
    // the frame on the box's edge.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    const QString name = FromCp1251(EventKindName(kind));
    painter.drawText(QPoint(x + kLegendBox + 4, legend_y + metrics.ascent()), name);
    x += kLegendBox + 4 + metrics.horizontalAdvance(name) + 14;
  }

  const QRect plot = PlotArea();
  // Returning here also keeps the code below from dividing by a bar count or an axis top of zero.
  if (bars_.empty() || top_ == 0) {
    painter.drawText(plot, Qt::AlignCenter, QString::fromUtf8("Нет событий за выбранный период"));
    return;
  }

  // The value axis: lines at a round step.
  const long long step = AxisStep(top_, std::max(2, plot.height() / (2 * line)));
  // Rounded up to a whole step, so the tallest bar stays within the axis: 37 with a step of 10
  // gives 40. On a plot 200 pixels high, y_of then puts 37 at 185 above the bottom.
  const long long axis_top = (top_ + step - 1) / step * step;
  const auto y_of = [&](long long value) {
    return plot.bottom() -
           static_cast<int>(std::lround(static_cast<double>(value) * plot.height() /
                                        static_cast<double>(axis_top)));
  };
  for (long long v = 0; v <= axis_top; v += step) {
    const int y = y_of(v);
    painter.setPen(v == 0 ? Qt::black : QColor(0xDD, 0xDD, 0xDD));
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kMargin, y - line / 2, plot.left() - kMargin - 4, line),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
  }

  // The bars, kinds stacked from the bottom; a day without events stays an
  // empty slot.
  const int gap = GapOf(static_cast<double>(plot.width()) / static_cast<double>(bars_.size()));
  for (std::size_t i = 0; i < bars_.size(); ++i) {
    const auto [left, slot_end] = Slot(plot, i);
    const int bar_width = std::max(1, slot_end - gap - left);
    // Painted before the kinds, so that the shade stays behind the bar.
    if (static_cast<int>(i) == hovered_)
      painter.fillRect(QRect(left, plot.top(), bar_width, plot.height()), QColor(0xEE, 0xEE, 0xEE));
    long long below = 0;
    for (int k = 0; k < kEventKinds; ++k) {
      const long long n = bars_[i].counts[static_cast<std::size_t>(k)];
      if (n == 0)
        continue;
      // Both edges come from running sums, so each kind starts exactly where the one below ends.
      // The minimum of one pixel keeps a single event visible beside thousands.
      const int y_top = y_of(below + n);
      const int y_bottom = y_of(below);
      painter.fillRect(QRect(left, y_top, bar_width, std::max(1, y_bottom - y_top)),
                       KindColour(static_cast<EventKind>(k)));
      below += n;
    }
  }

  // The labels, each under the middle of its bar with a tick there.
  const LabelLayout layout = LayOutLabels();
  const std::vector<Label> labels = Labels();
  painter.setPen(Qt::black);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const Label& label = labels[i];
    if (label.rect.isEmpty())
      continue;
    const auto [left, slot_end] = Slot(plot, i);
    const int centre = left + (slot_end - gap - left) / 2;
    painter.drawLine(centre, plot.bottom(), centre, plot.bottom() + 3);
    if (layout.upright) {
      // Read upwards, its end at the bar.
      painter.save();
      // After the turn the text runs upwards and its top faces left. The origin is therefore the
      // box's lower end, moved right by the ascent, which is where the baseline lies. Without save
      // and restore the next tick would be drawn in turned coordinates.
      painter.translate(label.rect.left() + metrics.ascent(), label.rect.bottom() + 1);
      painter.rotate(-90);
      painter.drawText(QPoint(0, 0), label.text);
      painter.restore();
    } else {
      painter.drawText(QPoint(label.rect.left(), label.rect.top() + metrics.ascent()), label.text);
    }
  }
}

}  // namespace journex::app
