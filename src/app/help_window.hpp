// The help window: the program's help document, opened at the topic of the
// window that asked for it (1 the main window, 10 the settings dialog).
#pragma once

#include <QDialog>

class QTextBrowser;

namespace journex::app {

class HelpWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows the topic of `context` over `caller` (a modal dialog may ask).
  void ShowContext(int context, QWidget* caller);
  QString CurrentAnchor() const;

 private:
  QTextBrowser* browser_ = nullptr;
};

// The document's address of a context's topic.
QString HelpTopic(int context);

}  // namespace journex::app
