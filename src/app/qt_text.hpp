// Between the core's Windows-1251 texts and paths and Qt's strings.
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace journex::app {

// A Windows-1251 text for the screen. Every cell of a table passes through
// here when it is drawn, so it converts byte by byte from a table.
QString FromCp1251(std::string_view text);

// A text from the screen in Windows-1251 (a character the code page lacks
// becomes '?').
std::string ToCp1251(const QString& text);

// A file name from a dialog or the command line as a path, and back.
std::filesystem::path PathFromQString(const QString& name);
QString QStringFromPath(const std::filesystem::path& path);

}  // namespace journex::app
