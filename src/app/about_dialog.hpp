// The About dialog: the program's name, version and the support address.
#pragma once

#include <QDialog>

namespace journex::app {

// The address users write to about the program.
inline constexpr const char* kSupportAddress = "journex-support@example.org";

class AboutDialog final : public QDialog {
  Q_OBJECT

 public:
  // Copies the version text of the main window's label when it is made.
  explicit AboutDialog(QWidget* main_window);
};

}  // namespace journex::app
