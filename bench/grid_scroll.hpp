// What window-scroll and history-scroll time once a grid is first drawn:
// the last row drawn at once (the scroll bar's end, or Ctrl+End), then,
// from the top again, the scroll bar dragged to the end, drawn at `stops`
// evenly spaced positions.
#pragma once

#include <QScrollBar>
#include <QTableView>
#include <chrono>

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct GridScroll {
  double jumped_ms = 0;        // the last row drawn, after the first draw
  double open_and_end_ms = 0;  // from `start` to the last row drawn
  double dragged_ms = 0;       // the whole drag
  int rows = 0;
  bool at_end = false;  // the last row on screen after the drag
};

// `start` is when the open began.
inline GridScroll ScrollThrough(QTableView* grid, int stops, Clock::time_point start) {
  GridScroll scroll;
  QScrollBar* bar = grid->verticalScrollBar();
  const Clock::time_point jump = Clock::now();
  bar->setValue(bar->maximum());
  grid->viewport()->repaint();
  scroll.jumped_ms = MillisecondsSince(jump);
  scroll.open_and_end_ms = MillisecondsSince(start);

  bar->setValue(bar->minimum());
  grid->viewport()->repaint();
  const Clock::time_point drag = Clock::now();
  for (int i = 1; i <= stops; ++i) {
    const long long range = static_cast<long long>(bar->maximum()) - bar->minimum();
    bar->setValue(bar->minimum() + static_cast<int>(range * i / stops));
    grid->viewport()->repaint();
  }
  scroll.dragged_ms = MillisecondsSince(drag);

  scroll.rows = grid->model()->rowCount();
  const int last_shown = grid->rowAt(grid->viewport()->height() - 1);
  scroll.at_end = scroll.rows > 0 && (last_shown == scroll.rows - 1 || last_shown == -1) &&
                  grid->rowAt(0) >= 0 && bar->value() == bar->maximum();
  return scroll;
}
