// The statistics' picture: stacked bars of event counts by kind, one bar
// per day or per partition, with what it shows (the journal or site), a
// legend, a value axis and labels under the bars, drawn with QPainter.
// Labels lie flat when they fit, else stand upright; an upright label too
// long for the room under the bars is shortened with "…" (the hover text
// has it whole), and when the bars are narrower than a line of text only
// every n-th is labelled. No label reaches beyond the picture. Hovering a
// bar shows its full label and its counts. The
// colours (from the Okabe-Ito set) stay apart for colour-blind eyes; the
// kinds are also stacked in the legend's order.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

#include "export/event_stats.hpp"

namespace journex::app {

class StatisticsChart final : public QWidget {
  Q_OBJECT

 public:
  struct Bar {
    QString label;       // under the bar: "05.03" or "раздел №3"
    QString full_label;  // in the hover text: "05.03.2007"
    KindCounts counts{};
  };

  explicit StatisticsChart(QWidget* parent = nullptr);

  // What the picture is of, drawn above the title: "Журнал: J.mes".
  void SetSource(QString source);
  const QString& Source() const { return source_; }
  void SetBars(QString title, std::vector<Bar> bars);
  const std::vector<Bar>& Bars() const { return bars_; }

  // The bar under a point of the widget, or -1.
  int BarAt(QPoint point) const;
  // What hovering bar `index` shows: its label, then each kind's count and
  // the total, one per line.
  QString BarText(int index) const;
  // The picture at the widget's size, as "Сохранить как PNG" saves it.
  QImage Picture() const;

  // Where each bar's label is drawn, in the widget (an empty rectangle for
  // a bar left without one), and the text drawn there.
  struct Label {
    QRect rect;
    QString text;
  };
  std::vector<Label> Labels() const;

  static QColor KindColour(EventKind kind);

  QSize sizeHint() const override { return {760, 380}; }
  QSize minimumSizeHint() const override { return {360, 220}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // How the labels under the bars are laid out at the widget's size.
  struct LabelLayout {
    bool upright = false;  // turned a quarter, read upwards
    int every = 1;         // a label under every n-th bar
    int band = 0;          // the height under the plot they take
    int longest = 0;       // an upright label's longest run, in pixels
  };
  LabelLayout LayOutLabels() const;
  // Where the bars are drawn, inside the axes.
  QRect PlotArea() const;
  QRect PlotArea(const LabelLayout& layout) const;
  // The left and right end of bar i's slot.
  std::pair<int, int> Slot(const QRect& plot, std::size_t i) const;
  void Draw(QPainter& painter) const;

  QString source_;
  QString title_;
  std::vector<Bar> bars_;
  long long top_ = 0;  // the tallest bar's total
  int hovered_ = -1;
};

}  // namespace journex::app
