// The settings dialog "Общие настройки": the days the archive keeps and the
// report type, shown from the core's settings dialog model (loaded by the
// program at start-up). Leaving the
// days edit validates it, OK stores and writes the settings, Cancel and the
// close box show the stored values again.
#pragma once

#include <QDialog>

#include "commands/journal_commands.hpp"
#include "settings/settings.hpp"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace journex::app {

class SettingsDialog final : public QDialog {
  Q_OBJECT

 public:
  // The dialog shows `model`; leaving the days edit and OK go through the
  // settings commands.
  SettingsDialog(SettingsDialogModel& model, Commands& commands, QWidget* parent = nullptr);

  // Shows the model's state on the controls.
  void ShowModel();

 public slots:
  void Confirm();
  void Cancel();
  void reject() override;

 signals:
  void HelpRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CheckDaysEdit();
  // The model's days text on the edit, when it shows another.
  void ShowDaysText();
  void Spin(int step);

  SettingsDialogModel& model_;
  Commands& commands_;
  QLineEdit* archive_length_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QComboBox* ext_value_ = nullptr;
  bool validating_ = false;
};

}  // namespace journex::app
