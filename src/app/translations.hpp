// Qt's own texts in Russian: the buttons of message boxes ("Да", "Нет",
// "Отмена"), the file dialogs, the context menus of edits. The program's
// interface is Russian only, so they are loaded whatever the system's
// language.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace journex::app {

// The folders searched for Qt's translation "qtbase_ru.qm", in order: a
// "translations" folder beside the program (how it is shipped on Windows),
// then Qt's own translations folder (Debian: qt6-translations-l10n).
QStringList QtTranslationFolders();

// Installs Qt's Russian translation into `application` and makes Russian
// the default locale. Returns the file loaded, empty when none was found
// (Qt's texts then stay English).
QString InstallRussianQtTexts(QCoreApplication& application);

}  // namespace journex::app
