// The statistics' picture: stacked bars of event counts by kind, one bar
// per day or per partition, with a legend, a value axis and labels under
// the bars, drawn with QPainter. Hovering a bar shows its counts. The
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

  void SetBars(QString title, std::vector<Bar> bars);
  const std::vector<Bar>& Bars() const { return bars_; }

  // The bar under a point of the widget, or -1.
  int BarAt(QPoint point) const;
  // What hovering bar `index` shows: its label, then each kind's count and
  // the total, one per line.
  QString BarText(int index) const;
  // The picture at the widget's size, as "Сохранить как PNG" saves it.
  QImage Picture() const;

  static QColor KindColour(EventKind kind);

  QSize sizeHint() const override { return {760, 380}; }
  QSize minimumSizeHint() const override { return {360, 220}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // Where the bars are drawn, inside the axes.
  QRect PlotArea() const;
  void Draw(QPainter& painter) const;

  QString title_;
  std::vector<Bar> bars_;
  long long top_ = 0;  // the tallest bar's total
  int hovered_ = -1;
};

}  // namespace journex::app
