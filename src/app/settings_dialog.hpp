// The settings dialog "Общие настройки": the days the archive keeps and the
// report type, shown from the core's settings dialog model. Leaving the
// days edit validates it, OK stores and writes the settings, Cancel and the
// close box show the stored values again.
#pragma once

#include <QDialog>
#include <filesystem>
#include <string>

#include "dialogs.hpp"
#include "settings/settings.hpp"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace journex::app {

class SettingsDialog final : public QDialog {
  Q_OBJECT

 public:
  SettingsDialog(SettingsDialogModel& model, Dialogs& dialogs, QWidget* parent = nullptr);

  // Loads "Settings.set" from `dir` into the model and the controls. The
  // error report of a broken file, or empty.
  std::string LoadSettingsFrom(const std::filesystem::path& dir);

  // Shows the model's state on the controls.
  void ShowModel();

 public slots:
  void ConfirmClick();
  void CancelButClick();
  void reject() override;

 signals:
  void HelpRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ArchiveLengthExit();
  void Spin(int step);

  SettingsDialogModel& model_;
  Dialogs& dialogs_;
  QLineEdit* archive_length_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QComboBox* ext_value_ = nullptr;
  bool validating_ = false;
};

}  // namespace journex::app
