#include "files/journal_file.hpp"

#include <cstring>

#include "journal/error.hpp"
#include "journal/text.hpp"

namespace journex {

Lines BuildJournalLines(const JournalTable& table) {
  const int n = table.RowCount() - 1;
  Lines lines;
  lines.reserve(static_cast<std::size_t>(n > 0 ? n : 0) + 1);
  lines.push_back(Decimal(n));
  for (int r = 1; r <= n; ++r)
    lines.emplace_back(table.EventLine(r));
  return lines;
}

void AppendJournalText(ByteOutput& out, const JournalTable& table) {
  const int n = table.RowCount() - 1;
  out.AppendLine(Decimal(n));
  for (int r = 1; r <= n; ++r)
    out.AppendLine(table.EventLine(r));
}

void WriteJournalFile(const std::filesystem::path& path, const JournalTable& table) {
  WriteFileSafely(path, [&table](ByteOutput& out) { AppendJournalText(out, table); });
}

bool CheckJournalLine(std::string_view line) {
  if (line.size() < 9) {
    throw ErrorReport(Ru("Ошибка: файл слишком короткий для проверки - первая строка событий \"") +
                      std::string(line) + Ru("\" короче 9 символов."));
  }
  return line[8] == kSeparator || line[1] == kSeparator;
}

namespace {

[[noreturn]] void FailNoEventLines() {
  throw ErrorReport(Ru("Ошибка: в файле нет ни одной строки событий."));
}

// Rows 1 to min(n, present) from the event lines that `next_line` gives in
// order; the holders carry over from one line to the next.
template <typename NextLine>
void FillRows(JournalTable& table, long long n, long long present, NextLine next_line,
              const std::shared_ptr<const std::string>& text) {
  if (n <= 0) {
    ClearJournalTable(table);
    return;
  }
  const long long rows = n < present ? n : present;
  if (rows > 0) {
    table.SetRowCount(1);
    table.SetRowCount(static_cast<int>(rows) + 1);
  } else {
    table.SetRowCount(2);
  }
  if (text)
    table.KeepText(text);
  JournalFields fields;
  for (int r = 1; r <= rows; ++r) {
    SplitJournalLine(next_line(), fields);
    table.SetData(r, fields);
  }
  if (rows > 0)
    table.NumberRows(0);
  if (rows < n)
    throw MissingEventLinesError(n, present);
}

}  // namespace

bool CheckJournalFile(const Lines& lines) {
  if (lines.size() < 2)
    FailNoEventLines();
  return CheckJournalLine(lines[1]);
}

bool CheckJournalFile(const LineViews& lines) {
  if (lines.size() < 2)
    FailNoEventLines();
  return CheckJournalLine(lines[1]);
}

bool CheckJournalText(std::string_view text) {
  LineCursor cursor(text);
  std::string_view line;
  if (!cursor.Next(line) || !cursor.Next(line))
    FailNoEventLines();
  return CheckJournalLine(line);
}

void SplitJournalLine(std::string_view line, JournalFields& fields) {
  const char* at = line.data();
  const char* const end = at + line.size();
  for (std::string_view& field : fields) {
    if (at == end)
      return;
    const void* separator = std::memchr(at, kSeparator, static_cast<std::size_t>(end - at));
    if (separator == nullptr)
      return;
    const char* stop = static_cast<const char*>(separator);
    field = std::string_view(at, static_cast<std::size_t>(stop - at));
    at = stop + 1;
  }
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

void FillJournalFromLines(const Lines& lines, JournalTable& table) {
  const long long n = ReadCountLine(lines.at(0));
  std::size_t next = 1;
  FillRows(
      table, n, static_cast<long long>(lines.size()) - 1,
      [&]() -> std::string_view { return lines[next++]; }, nullptr);
}

void FillJournalFromText(std::shared_ptr<const std::string> text, JournalTable& table) {
  LineCursor cursor(*text);
  std::string_view line;
  cursor.Next(line);
  const long long n = ReadCountLine(line);
  long long present = 0;
  for (LineCursor count = cursor; present < n && count.Next(line);)
    ++present;
  FillRows(
      table, n, present,
      [&]() {
        cursor.Next(line);
        return line;
      },
      text);
}

}  // namespace journex
