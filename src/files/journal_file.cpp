#include "files/journal_file.hpp"

#include "journal/error.hpp"
#include "journal/text.hpp"

namespace journex {

std::string EventLineOf(const TableRow& row) {
  std::string line;
  for (int c = 1; c < kColumns; ++c) {
    line += row[static_cast<std::size_t>(c)];
    line += kSeparator;
  }
  return line;
}

Lines BuildJournalLines(const JournalTable& table) {
  const int n = table.RowCount() - 1;
  Lines lines;
  lines.reserve(static_cast<std::size_t>(n > 0 ? n : 0) + 1);
  lines.push_back(Decimal(n));
  for (int r = 1; r <= n; ++r)
    lines.push_back(EventLineOf(table.Row(r)));
  return lines;
}

bool CheckJournalLine(std::string_view line) {
  if (line.size() < 9) {
    throw ErrorReport(Ru("Ошибка: файл слишком короткий для проверки - первая строка событий \"") +
                      std::string(line) + Ru("\" короче 9 символов."));
  }
  return line[8] == kSeparator || line[1] == kSeparator;
}

bool CheckJournalFile(const Lines& lines) {
  if (lines.size() < 2) {
    throw ErrorReport(Ru("Ошибка: в файле нет ни одной строки событий."));
  }
  return CheckJournalLine(lines[1]);
}

void SplitJournalLine(std::string_view line, JournalFields& fields) {
  std::size_t field = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size() && field < fields.size(); ++i) {
    if (line[i] == kSeparator) {
      fields[field++].assign(line.substr(start, i - start));
      start = i + 1;
    }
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
  if (n <= 0) {
    ClearJournalTable(table);
    return;
  }
  const long long present = static_cast<long long>(lines.size()) - 1;
  const long long rows = n < present ? n : present;
  table.SetRowCount(rows > 0 ? static_cast<int>(rows) + 1 : 2);
  JournalFields fields;
  for (int r = 1; r <= rows; ++r) {
    TableRow& row = table.Row(r);
    row[kNumberColumn] = Decimal(r);
    SplitJournalLine(lines[static_cast<std::size_t>(r)], fields);
    for (int c = 1; c < kColumns; ++c)
      row[static_cast<std::size_t>(c)] = fields[c - 1];
  }
  if (rows < n)
    throw MissingEventLinesError(n, present);
}

}  // namespace journex
