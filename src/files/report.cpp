/*
 * Builds the fixed-width printable report of a journal. A ReportStyle supplies the title, the
 * header line, the column stops and the function that pads the row number. The AppendReportText
 * overloads differ only in where event line k comes from and all pass through AppendReportRows,
 * which writes the head and then one row per event line. PutReportRow lays each row straight into
 * room reserved in the ByteOutput, so RowRoom must stay an upper bound on what it writes. Columns
 * and widths are counted in bytes.
 */
#include "files/report.hpp"

#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

#include "base/platform.hpp"
#include "base/text.hpp"

namespace journex {
namespace fs = std::filesystem;

namespace {

// A line of `width` blanks with each piece placed at its column.
std::string PlacePieces(std::size_t width,
                        const std::vector<std::pair<std::size_t, std::string>>& pieces) {
  // Each piece overwrites as many characters as it has, so the later columns do not shift. A piece
  // that runs past `width` lengthens the line, and a column beyond the line's end makes replace
  // throw.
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
std::string_view DotSuffix(std::size_t digits) {
  // The digit count plus the suffix makes five: 1+4, 2+3, 3+2. From four digits on the suffix
  // stays at two characters, so the first field moves right.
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
std::string_view ParenSuffix(std::size_t digits) {
  static constexpr std::string_view kBlanks = ")       ";
  // The slice shortens as the number grows: 1 digit takes 7 characters, 6 digits take 2, eight
  // together. The range test also keeps 8 - digits from wrapping below zero for long numbers.
  if (digits >= 1 && digits <= 6)
    return kBlanks.substr(0, 8 - digits);
  return ")     ";
}

std::string ExtensionFor(bool report_as_doc) {
  return report_as_doc ? ".doc" : ".txt";
}

bool SameTextIgnoringAsciiCase(const std::string& a, const std::string& b) {
  // Equal sizes let one index serve both strings in the loop. Only A to Z are folded; other bytes
  // must match exactly.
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

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// header has seven columns but there are five stops: the number starts the row and the first field
// follows its suffix directly, so only the later five fields need a stop.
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

// Differs from the save-all style in the title and in the third heading, which starts at column 16
// instead of 18; the stops are the same.
const ReportStyle& SaveSelectedReportStyle() {
  static const ReportStyle style{std::string(13, ' ') + Ru("Выборка журнала из файла "),
                                 "",
                                 SaveAllReportStyle().note_line,
                                 HeaderLine(117, {0, 8, 16, 29, 50, 72, 97}),
                                 {15, 25, 49, 74, 99},
                                 &DotSuffix};
  return style;
}

// The number and its suffix take eight characters here instead of five, so the stops lie three
// columns further right than in the other styles.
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
  // The comparison ignores case because some file systems treat "a.TXT" and "a.txt" as one file.
  // With .txt reports, a journal "a.TXT" therefore gets "a-report.txt".
  if (SameTextIgnoringAsciiCase(Utf8FromPath(report), Utf8FromPath(journal))) {
    fs::path name = journal.stem();
    name += "-report" + ext;
    report = journal.parent_path() / name;
  }
  return report;
}

namespace {

// The most bytes a row of `event_line` can take: the number and its
// suffix, the line's fields, the blanks up to the last column stop (at
// most that column, whatever the fields) and the line end.
std::size_t RowRoom(std::string_view event_line, const ReportStyle& style) {
  // The 32 covers a number of at most 20 characters and a suffix of at most 7. A longer suffix or
  // a new piece of the row must be added here, since PutReportRow does not check the room.
  return 32 + event_line.size() + style.stops.back() + 2;
}

// One report row written at `at`, which has RowRoom of space; returns
// its end.
char* PutReportRow(char* at, long long number, std::string_view event_line,
                   const ReportStyle& style) {
  // Stops count from the row's start, not from the start of the output buffer. For number 7 with
  // DotSuffix and the fields "aa" and "bb", the number and suffix end at 5, "aa" ends at 7, and
  // eight blanks bring "bb" to stop 15.
  char* const row = at;
  at = std::to_chars(at, at + 24, number).ptr;
  const std::string_view suffix = style.number_suffix(static_cast<std::size_t>(at - row));
  std::memcpy(at, suffix.data(), suffix.size());
  at += suffix.size();
  // The fields between separators are copied whole; a separator pads the
  // row to its column stop.
  const char* from = event_line.data();
  const char* const end = from + event_line.size();
  std::size_t separators = 0;
  // An empty event line skips the loop and leaves just the number and suffix.
  while (from != end) {
    const void* found = std::memchr(from, kSeparator, static_cast<std::size_t>(end - from));
    const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
    std::memcpy(at, from, static_cast<std::size_t>(stop - from));
    at += stop - from;
    // The last field has no separator after it, and stepping on from here would pass the end.
    if (stop == end)
      break;
    from = stop + 1;
    ++separators;
    // Separators beyond the last stop are dropped without padding, so the fields around them join.
    if (separators <= style.stops.size()) {
      char* const column = row + style.stops[separators - 1];
      // A field that already reaches its stop is not cut; the next one follows it with no blank
      // between.
      if (at < column) {
        std::memset(at, ' ', static_cast<std::size_t>(column - at));
        at = column;
      }
    }
  }
  return at;
}

}  // namespace

void AppendReportRow(ByteOutput& out, long long number, std::string_view event_line,
                     const ReportStyle& style) {
  // `event_line` must not point into `out`'s own buffer, because Room may flush or reallocate it
  // before the row is copied.
  out.Taken(PutReportRow(out.Room(RowRoom(event_line, style)), number, event_line, style));
}

namespace {

// Title, note line, blank line, header line, blank line.
std::array<std::string, 5> ReportHead(const ReportStyle& style, std::string_view report_path_text) {
  return {style.title_prefix + std::string(report_path_text) + style.title_suffix, style.note_line,
          "  ", style.header_line, "  "};
}

template <typename EventLineAt>
void AppendReportRows(ByteOutput& out, const ReportStyle& style, std::string_view report_path_text,
                      long long n, EventLineAt event_line_at) {
  // The head is written even when n is zero.
  for (const std::string& line : ReportHead(style, report_path_text))
    out.AppendLine(line);
  for (long long k = 1; k <= n; ++k) {
    // The view is used only until the next call, so event_line_at may reuse its storage between
    // lines.
    const std::string_view event_line = event_line_at(k);
    char* at = PutReportRow(out.Room(RowRoom(event_line, style)), k, event_line, style);
    *at++ = '\r';
    *at++ = '\n';
    // The line end fits in the two bytes RowRoom adds for it; Taken then drops the unused room.
    out.Taken(at);
  }
}

}  // namespace

void AppendReportText(ByteOutput& out, const JournalTable& table, const ReportStyle& style,
                      std::string_view report_path_text) {
  // Row 0 is not an event line, so k runs from 1 to RowCount() - 1.
  AppendReportRows(out, style, report_path_text, table.RowCount() - 1,
                   [&table](long long k) { return table.EventLine(static_cast<int>(k)); });
}

void AppendReportText(ByteOutput& out, std::span<const std::string_view> event_lines,
                      const ReportStyle& style, std::string_view report_path_text) {
  // k counts from 1, the span from 0.
  AppendReportRows(
      out, style, report_path_text, static_cast<long long>(event_lines.size()),
      [event_lines](long long k) { return event_lines[static_cast<std::size_t>(k - 1)]; });
}

void AppendReportText(ByteOutput& out, long long count,
                      const std::function<std::string_view(long long)>& event_line_at,
                      const ReportStyle& style, std::string_view report_path_text) {
  AppendReportRows(out, style, report_path_text, count, event_line_at);
}

void WriteReportFile(const fs::path& path, const JournalTable& table, const ReportStyle& style,
                     std::string_view report_path_text) {
  // Capturing by reference works because WriteFileSafely runs the lambda before it returns.
  WriteFileSafely(path,
                  [&](ByteOutput& out) { AppendReportText(out, table, style, report_path_text); });
}

}  // namespace journex
