// The filter tab: the widgets of the filter panel. They only show the
// core's panel model: a click or a list choice goes to the model, its rules
// decide, and every widget shows the model's state again.
#pragma once

#include <QWidget>
#include <array>
#include <vector>

#include "filter/filter_panel.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QPushButton;

namespace journex::app {

class FilterTab final : public QWidget {
  Q_OBJECT

 public:
  FilterTab(FilterPanel& panel, QWidget* parent = nullptr);

  // Shows the model's state on every widget.
  void ShowPanel();
  QWidget* Control(FilterControl control) const {
    return controls_[static_cast<std::size_t>(control)];
  }

 signals:
  void RunSearchClicked();

 private:
  QLayout* BuildChooserAndSources();
  QWidget* BuildPartitions();
  QLayout* BuildPeriodAndEventTypes();
  QCheckBox* AddCheckBox(FilterControl control, const char* name, const QString& caption);
  QComboBox* AddList(FilterControl control, const char* name, const QString& accessible_name);

  FilterPanel& panel_;
  std::array<QWidget*, kFilterControlCount> controls_{};
  std::vector<QWidget*> tab_order_;  // the controls in the order made
};

}  // namespace journex::app
