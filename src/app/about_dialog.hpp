// The About dialog: the program's name, version and the support address.
#pragma once

#include <QDialog>

namespace journex::app {

// The address users write to about the program.
inline constexpr const char* kSupportAddress = "journex-support@example.org";

class AboutDialog final : public QDialog {
  Q_OBJECT

 public:
  // `version` is the text the main window shows as its version.
  AboutDialog(const QString& version, QWidget* main_window);
};

}  // namespace journex::app
