/*
 * Converts through a 256-entry table towards Qt and through UTF-8 on the way back. Paths travel as
 * wide strings on Windows and as bytes in Qt's file name encoding elsewhere.
 */
#include "qt_text.hpp"

#include <QDir>
#include <QFile>
#include <array>

#include "base/text.hpp"

namespace journex::app {
namespace {

std::array<char16_t, 256> BuildCp1251Table() {
  std::array<char16_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const QString one = QString::fromUtf8(journex::ToUtf8(std::string_view(&c, 1)));
    // A byte that converts to nothing still gets an entry, U+FFFD, so every byte yields exactly
    // one UTF-16 unit.
    table[static_cast<std::size_t>(byte)] = one.isEmpty() ? u'\uFFFD' : one.at(0).unicode();
  }
  return table;
}

}  // namespace

QString FromCp1251(std::string_view text) {
  static const std::array<char16_t, 256> table = BuildCp1251Table();
  // Left unfilled because the loop writes all text.size() units.
  QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* out = result.data();
  // Where char is signed, byte 0xC0 would index -64; the cast makes it 192.
  for (const char c : text)
    *out++ = QChar(table[static_cast<unsigned char>(c)]);
  return result;
}

std::string ToCp1251(const QString& text) {
  return journex::ToCp1251(text.toStdString());
}

std::filesystem::path PathFromQString(const QString& name) {
#ifdef _WIN32
  // Qt's file dialogs give "/"; the texts that name the file show it as
  // Windows does.
  return std::filesystem::path(QDir::toNativeSeparators(name).toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

QString QStringFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.wstring());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

}  // namespace journex::app
