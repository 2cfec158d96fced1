/*
 * Makes Russian the default locale, then tries the folders in order and keeps the first
 * translation that loads. The locale is set first and so stays Russian even when no translation is
 * found.
 */
#include "translations.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace journex::app {

QStringList QtTranslationFolders() {
  return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString InstallRussianQtTexts(QCoreApplication& application) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  QLocale::setDefault(russian);
  for (const QString& folder : QtTranslationFolders()) {
    // The application owns the translator, which must outlive this function to keep serving texts.
    auto* translator = new QTranslator(&application);
    if (translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(translator);
      return translator->filePath();
    }
    delete translator;
  }
  return {};
}

}  // namespace journex::app
