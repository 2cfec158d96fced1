#include "site_book_place.hpp"

#include <QSettings>

#include "base/platform.hpp"
#include "qt_text.hpp"
#include "store/sqlite/sqlite_book.hpp"

namespace journex::app {
namespace {

constexpr const char* kBookKey = "sites/book";

}  // namespace

std::filesystem::path RememberedBookPath() {
  const QSettings settings;
  const QString remembered = settings.value(QString::fromLatin1(kBookKey)).toString();
  if (!remembered.isEmpty())
    return PathFromQString(remembered);
  return PathFromUtf8(ChosenBookLocation({}));
}

void RememberBookPath(const std::filesystem::path& path) {
  QSettings settings;
  settings.setValue(QString::fromLatin1(kBookKey), QStringFromPath(path));
}

std::unique_ptr<SiteBook> OpenBookFile(const std::filesystem::path& path) {
  return OpenSqliteBook(path);
}

}  // namespace journex::app
