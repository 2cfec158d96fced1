// Controls made the same way in the program's windows.
#pragma once

#include <QPushButton>
#include <QString>

namespace journex::app {

// A button with its object name; its accessible name is the caption
// without the mnemonic's "&" and a trailing "...". It does not take Enter
// as its window's default.
inline QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent) {
  const QString text = QString::fromUtf8(caption);
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QStringLiteral("...")));
  button->setAutoDefault(false);
  return button;
}

}  // namespace journex::app
