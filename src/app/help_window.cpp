/*
 * Shows the built-in help page in a window that can be opened at a numbered topic. HelpTopic turns
 * the number into an anchor, and ShowContext moves the browser there and brings the window to the
 * front.
 */
#include "help_window.hpp"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace journex::app {

// Number 12 gives "context-12"; the help page must use the same form for its anchors.
QString HelpTopic(int context) {
  return QStringLiteral("context-%1").arg(context);
}

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QString::fromUtf8("Справка: Журнал событий"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpText"));
  browser_->setOpenExternalLinks(true);
  browser_->setSource(QUrl(QStringLiteral("qrc:/help/journex-help.html")));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  // Sized from the font, about 90 average characters by 40 lines, so it scales with the user's
  // text size.
  const int em = fontMetrics().averageCharWidth();
  resize(em * 90, fontMetrics().height() * 40);
}

void HelpWindow::ShowContext(int context, QWidget* caller) {
  // A modal dialog blocks every window but its own: the help window then
  // belongs to it for as long as it is open.
  if (caller != nullptr && caller != parentWidget())
    setParent(caller, windowFlags());
  browser_->setSource(QUrl(QStringLiteral("qrc:/help/journex-help.html#") + HelpTopic(context)));
  browser_->scrollToAnchor(HelpTopic(context));
  // Needed after a change of parent too, because setParent hides the window.
  show();
  raise();
  activateWindow();
}

QString HelpWindow::CurrentAnchor() const {
  return browser_->source().fragment();
}

}  // namespace journex::app
