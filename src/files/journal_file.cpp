#include "files/journal_file.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text.hpp"
#include "files/byte_scanner.hpp"
#include "files/file_reader.hpp"
#include "journal/image.hpp"
#include "files/input_limits.hpp"

namespace journex {

void AppendJournalLines(ByteOutput& out, std::size_t count,
                        const std::function<std::string_view(std::size_t)>& line_at) {
  // Lines that follow each other in one text with CR LF between them, as
  // the rows of an opened file do, are the bytes to write already: such a
  // run goes out in one piece, straight from the text.
  const char* run = nullptr;
  const char* run_end = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view line = line_at(i);
    if (run != nullptr && line.data() == run_end + 2 && run_end[0] == '\r' && run_end[1] == '\n') {
      run_end = line.data() + line.size();
      continue;
    }
    if (run != nullptr)
      out.AppendLine(std::string_view(run, static_cast<std::size_t>(run_end - run)));
    run = line.data();
    run_end = line.data() + line.size();
  }
  if (run != nullptr)
    out.AppendLine(std::string_view(run, static_cast<std::size_t>(run_end - run)));
}

void AppendJournalText(ByteOutput& out, const JournalTable& table) {
  const int n = table.RowCount() - 1;
  out.AppendLine(Decimal(n));
  AppendJournalLines(out, static_cast<std::size_t>(n < 0 ? 0 : n),
                     [&table](std::size_t i) { return table.EventLine(static_cast<int>(i) + 1); });
}

void WriteJournalFile(const std::filesystem::path& path, const JournalTable& table) {
  WriteFileSafely(path, [&table](ByteOutput& out) { AppendJournalText(out, table); });
}

namespace {

// A line as this program writes one: six fields, each ended by its separator.
bool IsWrittenEventLine(std::string_view line) {
  return !line.empty() && line.back() == kSeparator &&
         std::count(line.begin(), line.end(), kSeparator) ==
             static_cast<std::ptrdiff_t>(std::tuple_size_v<JournalFields>);
}

}  // namespace

bool CheckJournalLine(std::string_view line) {
  // A row whose date cell is not eight characters long or one (cut from an
  // odd file and saved again) is still written as six fields; what the
  // program writes it opens again.
  if (IsWrittenEventLine(line))
    return true;
  if (line.size() < 9) {
    if (line.empty())
      throw NotJournalFile(Ru("его вторая строка пуста, а в файле журнала это строка события"));
    const bool text = std::none_of(line.begin(), line.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    throw NotJournalFile(Ru("его вторая строка") +
                         (text ? " (\"" + std::string(line) + "\")" : std::string()) +
                         Ru(" слишком коротка для строки события"));
  }
  return line[8] == kSeparator || line[1] == kSeparator;
}

namespace {

[[noreturn]] void FailNoEventLines() {
  throw NotJournalFile(Ru("в нем нет ни одной строки событий"));
}

std::string NotJournalText(const std::string& file, const std::string& lack) {
  return Ru("Ошибка: файл ") + file + Ru("не является файлом журнала - ") + lack + ".";
}

}  // namespace

NotJournalFile::NotJournalFile(std::string lack)
    : ErrorReport(NotJournalText("", lack)), lack_(std::move(lack)) {}

ErrorReport NotJournalFileError(const std::filesystem::path& path, const NotJournalFile& error) {
  return ErrorReport(NotJournalText("\"" + PathText(path) + "\" ", error.Lack()) +
                     JournalImageHint(path));
}

std::string JournalImageHint(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > kImageSize)
    return {};
  std::string bytes;
  try {
    bytes = ReadFileBytes(path, kImageSize);
  } catch (const ErrorReport&) {
    return {};
  }
  // Bytes below the blank other than the line ends and a tab: no text.
  const bool binary = std::any_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 && b != '\r' && b != '\n' && b != '\t';
  });
  if (!binary)
    return {};
  return "\n" + Ru("Похоже, это образ журнала, принятый с пульта: файл журнала из него делает "
                   "команда \"journex-cli decode\".");
}

bool CheckJournalText(std::string_view text) {
  LineCursor cursor(text);
  std::string_view line;
  if (!cursor.Next(line) || !cursor.Next(line))
    FailNoEventLines();
  return CheckJournalLine(line);
}

long long ReadCountLine(std::string_view line) {
  std::size_t i = 0;
  const bool negative = !line.empty() && line[0] == '-';
  if (!line.empty() && (line[0] == '-' || line[0] == '+'))
    i = 1;
  long long value = 0;
  bool valid = i < line.size() && line.size() - i <= 10;
  for (; valid && i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') {
      valid = false;
    } else {
      value = value * 10 + (line[i] - '0');
    }
  }
  if (negative)
    value = -value;
  if (!valid || value > 2147483647LL || value < -2147483648LL) {
    throw ErrorReport(Ru("Ошибка: \"") + std::string(line.substr(0, 40)) +
                      Ru("\" не является целым числом (строка количества событий)."));
  }
  return value;
}

ErrorReport MissingEventLinesError(long long count, long long present) {
  return ErrorReport(Ru("Ошибка: в файле указано событий: ") + Decimal(count) +
                     Ru(", а строк событий в нем только ") + Decimal(present) + ".");
}

namespace {

// The line ends (CR, LF), separators and NUL bytes of a text.
using SeparatorScanner = ByteScanner<kSeparator, '\r', '\n', '\0'>;

// Row `row` (one past the table's last) from a line whose first `k` cells
// end at `ends` (relative to the line's start); cells from k on keep what
// the row before holds.
void SetGeneralRow(JournalTable& table, int row, std::string_view line,
                   const std::array<std::size_t, 6>& ends, std::size_t k) {
  std::array<std::string, 6> held;
  JournalFields fields;
  for (std::size_t c = 0; c < fields.size(); ++c) {
    if (c < k) {
      const std::size_t begin = c == 0 ? 0 : ends[c - 1] + 1;
      fields[c] = line.substr(begin, ends[c] - begin);
    } else if (row > 1) {
      held[c] = table.Cell(static_cast<int>(c) + 1, row - 1);
      fields[c] = held[c];
    }
  }
  table.SetRowCount(row + 1);
  table.SetData(row, fields);
}

}  // namespace

void FillJournalFromText(std::shared_ptr<const LargeText> text, JournalTable& table) {
  ArrivingText whole(std::move(text));
  FillJournalFromText(whole, table);
}

void FillJournalFromText(ArrivingText& text, JournalTable& table) {
  // The count line and the first event line, or all there is.
  const std::string_view first = text.WaitForLines(2);
  LineCursor cursor(first);
  std::string_view count_line;
  cursor.Next(count_line);
  const long long n = ReadCountLine(count_line);
  if (n <= 0) {
    ClearJournalTable(table);
    return;
  }
  const std::size_t events_at = static_cast<std::size_t>(cursor.Rest().data() - first.data());
  std::string_view events = cursor.Rest();
  if (events.empty() || events[0] == '\0') {
    table.SetRowCount(2);
    throw MissingEventLinesError(n, 0);
  }

  // Room for the count's rows, but never more than the text can hold lines
  // (a line takes at least one byte; a real event line more than eight).
  const std::size_t expected = std::max(text.ExpectedSize(), first.size());
  const long long room = static_cast<long long>((expected - events_at) / 8) + 1;
  table.SetRowCount(1);
  table.KeepText(text.Text());
  table.ReserveRows(static_cast<int>(n < room ? n : room) + 1);

  // Each line is cut at its separators into six field holders, which keep
  // what the line before gave them where the line has fewer fields; fields
  // after the sixth are dropped. A line with
  // all six cells becomes a row pointing into the text, and only where its
  // cells end is noted; any other goes the general way, with its fields
  // made then (the holders are the cells of the row before, which got all
  // six of them). The lines are taken as they arrive: `events` ends after
  // a whole line, or where the text ends.
  std::array<std::size_t, 6> ends{};
  long long rows = 0;
  std::size_t line = 0;
  for (;;) {
    SeparatorScanner scanner(events, line);
    bool ended = false;  // the text ends with the last line cut
    while (rows < n && line < events.size() && events[line] != '\0') {
      std::size_t k = 0;
      std::size_t at = scanner.Next();
      for (; at < events.size() && events[at] == kSeparator; at = scanner.Next()) {
        if (k < ends.size())
          ends[k++] = at - line;
      }
      ++rows;
      // The count line and the event lines.
      if (rows >= static_cast<long long>(kMaxFileLines))
        throw LineLimitReached();
      if (k < ends.size() || !table.AppendKeptRow(events_at + line, ends))
        SetGeneralRow(table, static_cast<int>(rows), events.substr(line), ends, k);
      if (at == events.size() || events[at] == '\0') {  // a NUL ends the text
        ended = true;
        break;
      }
      line = at + 1;
      if (events[at] == '\r' && line < events.size() && events[line] == '\n') {
        scanner.Next();  // the LF of this CR LF
        ++line;
      }
    }
    if (ended || rows >= n || text.Whole() || (line < events.size() && events[line] == '\0'))
      break;
    events = text.WholeLines(events_at + events.size()).substr(events_at);
  }
  table.SetRowCount(static_cast<int>(rows) + 1);
  table.NumberRows(0);
  if (rows < n)
    throw MissingEventLinesError(n, rows);
}

}  // namespace journex
