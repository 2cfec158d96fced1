#include "files/report.hpp"

#include <utility>
#include <vector>

#include "files/journal_file.hpp"
#include "journal/error.hpp"
#include "journal/platform.hpp"
#include "journal/text.hpp"

namespace journex {
namespace fs = std::filesystem;

namespace {

// A line of `width` blanks with each piece placed at its column.
std::string PlacePieces(std::size_t width,
                        const std::vector<std::pair<std::size_t, std::string>>& pieces) {
  std::string line(width, ' ');
  for (const auto& [column, text] : pieces)
    line.replace(column, text.size(), text);
  return line;
}

std::string HeaderLine(std::size_t width, std::array<std::size_t, 7> columns) {
  return PlacePieces(width, {{columns[0], Ru("№")},
                             {columns[1], Ru("Дата")},
                             {columns[2], Ru("Время")},
                             {columns[3], Ru("Cобытие")},  // Latin C
                             {columns[4], Ru("Область события")},
                             {columns[5], Ru("Детализация события")},
                             {columns[6], Ru("Источник события")}});
}

// Numbers of one to three digits take five characters; longer ones are
// followed by a dot and one blank.
std::string DotSuffix(std::size_t digits) {
  switch (digits) {
    case 1:
      return ".   ";
    case 2:
      return ".  ";
    default:
      return ". ";
  }
}

// Numbers of up to six digits take eight characters.
std::string ParenSuffix(std::size_t digits) {
  if (digits >= 1 && digits <= 6)
    return ")" + std::string(7 - digits, ' ');
  return ")     ";
}

std::string ExtensionFor(bool report_as_doc) {
  return report_as_doc ? ".doc" : ".txt";
}

bool SameTextIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

}  // namespace

const ReportStyle& SaveAllReportStyle() {
  static const ReportStyle style{
      std::string(13, ' ') + Ru("Содержимое журнала из файла "),
      "",
      Ru("<Для удобства просмотра журнала в параметрах страницы выбрать АЛЬБОМНАЯ ориентация >"),
      HeaderLine(117, {0, 8, 18, 29, 50, 72, 97}),
      {15, 25, 49, 74, 99},
      &DotSuffix};
  return style;
}

const ReportStyle& SaveSelectedReportStyle() {
  static const ReportStyle style{std::string(13, ' ') + Ru("Выборка журнала из файла "),
                                 "",
                                 SaveAllReportStyle().note_line,
                                 HeaderLine(117, {0, 8, 16, 29, 50, 72, 97}),
                                 {15, 25, 49, 74, 99},
                                 &DotSuffix};
  return style;
}

const ReportStyle& ArchiveReportStyle() {
  static const ReportStyle style{
      std::string(13, ' ') + Ru("Содержимое журнала из файла "),
      Ru(" - полный архив событий"),
      Ru("<Для удобства просмотра журнала в параметрах страницы программы Word выбрать "
         "АЛЬБОМНАЯ ориентация >"),
      HeaderLine(120, {0, 10, 20, 31, 50, 72, 100}),
      {18, 28, 52, 77, 102},
      &ParenSuffix};
  return style;
}

fs::path ReportPathFor(const fs::path& journal, bool report_as_doc) {
  const std::string ext = ExtensionFor(report_as_doc);
  fs::path report = journal;
  report.replace_extension(ext);
  if (SameTextIgnoringAsciiCase(Utf8FromPath(report), Utf8FromPath(journal))) {
    fs::path name = journal.stem();
    name += "-report" + ext;
    report = journal.parent_path() / name;
  }
  return report;
}

std::string BuildReportRow(long long number, std::string_view event_line,
                           const ReportStyle& style) {
  std::string row = Decimal(number);
  row += style.number_suffix(row.size());
  row.reserve(row.size() + event_line.size() + 64);
  std::size_t separators = 0;
  for (const char c : event_line) {
    if (c != kSeparator) {
      row += c;
      continue;
    }
    ++separators;
    if (separators <= style.stops.size()) {
      const std::size_t stop = style.stops[separators - 1];
      if (row.size() < stop)
        row.append(stop - row.size(), ' ');
    }
  }
  return row;
}

Lines BuildReportLines(const Lines& journal_lines, const ReportStyle& style,
                       std::string_view report_path_text) {
  const long long n = ReadCountLine(journal_lines.at(0));
  Lines report;
  report.reserve(static_cast<std::size_t>(n > 0 ? n : 0) + 5);
  report.push_back(style.title_prefix + std::string(report_path_text) + style.title_suffix);
  report.push_back(style.note_line);
  report.push_back("  ");
  report.push_back(style.header_line);
  report.push_back("  ");
  for (long long k = 1; k <= n; ++k) {
    if (static_cast<std::size_t>(k) >= journal_lines.size()) {
      throw MissingEventLinesError(n, static_cast<long long>(journal_lines.size()) - 1);
    }
    report.push_back(BuildReportRow(k, journal_lines[static_cast<std::size_t>(k)], style));
  }
  return report;
}

}  // namespace journex
