#include "files/journal_file.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <future>
#include <vector>

#include "base/large_pages.hpp"
#include "files/byte_scanner.hpp"
#include "files/input_limits.hpp"
#include "base/error.hpp"
#include "base/text.hpp"

namespace journex {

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

}  // namespace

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

namespace {

// The line ends (CR, LF), separators and NUL bytes of a text.
using SeparatorScanner = ByteScanner<kSeparator, '\r', '\n', '\0'>;

// The event lines of a text from a given line on, each cut as
// SplitJournalLine cuts it, one after another.
class EventLineWalk {
 public:
  EventLineWalk(std::string_view events, std::size_t from)
      : events_(events), from_(from), line_(from), scanner_(events.substr(from)) {}

  // False once the text has ended (its end, or a NUL where a line would
  // start).
  bool HasLine() const { return line_ < events_.size() && events_[line_] != '\0'; }
  std::size_t LineStart() const { return line_; }

  // Cuts the line at LineStart(): the first six cells go to `fields` and
  // their ends, relative to the line's start, to `ends` (holders beyond the
  // cells found keep what they held); returns how many cells it found, at
  // most six. The walk then stands at the next line.
  std::size_t Cut(JournalFields& fields, std::array<std::size_t, 6>& ends) {
    const std::size_t line = line_;
    std::size_t field = line;
    std::size_t k = 0;
    std::size_t at = Next();
    for (; at < events_.size() && events_[at] == kSeparator; at = Next()) {
      if (k < fields.size()) {
        fields[k] = std::string_view(events_.data() + field, at - field);
        ends[k++] = at - line;
      }
      field = at + 1;
    }
    if (at == events_.size() || events_[at] == '\0') {  // a NUL ends the text
      line_ = events_.size();
      ended_ = true;
      return k;
    }
    line_ = at + 1;
    if (events_[at] == '\r' && line_ < events_.size() && events_[line_] == '\n') {
      Next();  // the LF of this CR LF
      ++line_;
    }
    return k;
  }
  // True when the last line cut was the text's last.
  bool Ended() const { return ended_; }

 private:
  std::size_t Next() { return from_ + scanner_.Next(); }

  std::string_view events_;
  std::size_t from_;
  std::size_t line_;
  bool ended_ = false;
  SeparatorScanner scanner_;
};

// A line whose row can point into the text: its start and its cells' ends,
// in sixteen bytes.
struct PointingLine {
  std::uint32_t start;
  std::array<std::uint16_t, 6> ends;
};

// The lines from `from` on that make rows pointing into the text, cut on a
// thread of their own while the first part of a large text is cut: the walk
// stops before the first line that would need the lines before it (one with
// fewer than six cells keeps cells of the line before) or another kind of
// row.
struct LaterLines {
  std::vector<PointingLine> lines;
  std::size_t stop = 0;  // where the rest is to be cut from
  bool ended = false;    // the text ended with the last line taken
};

LaterLines CutLaterLines(std::string_view events, std::size_t from) {
  LaterLines later;
  later.lines.reserve((events.size() - from) / 48 + 1);
  PreferLargePages(later.lines.data(), later.lines.capacity() * sizeof(PointingLine));
  EventLineWalk walk(events, from);
  JournalFields fields;
  std::array<std::size_t, 6> ends{};
  while (walk.HasLine()) {
    const std::size_t line = walk.LineStart();
    EventLineWalk peek = walk;
    if (peek.Cut(fields, ends) < fields.size() || ends[5] == 5 ||
        ends[5] > JournalTable::kMaxRowOffset) {
      later.stop = line;
      return later;
    }
    walk = peek;
    PointingLine& taken = later.lines.emplace_back();
    taken.start = static_cast<std::uint32_t>(line);
    for (std::size_t c = 0; c < ends.size(); ++c)
      taken.ends[c] = static_cast<std::uint16_t>(ends[c]);
    if (walk.Ended()) {
      later.ended = true;
      return later;
    }
  }
  later.stop = walk.LineStart();
  return later;
}

// From this size on, a second thread cuts the later half of the text.
constexpr std::size_t kTwoThreadsFrom = std::size_t{8} << 20;

// Where the later half of a large text starts: just after a line feed near
// its middle (a line feed always ends a line); 0 when there is none.
std::size_t LaterHalf(std::string_view events) {
  if (events.size() < kTwoThreadsFrom || events.size() > UINT32_MAX)
    return 0;
  const std::size_t lf = events.find('\n', events.size() / 2);
  if (lf == std::string_view::npos || lf + 1 >= events.size() ||
      events.substr(0, lf).find('\0') != std::string_view::npos)
    return 0;
  return lf + 1;
}

}  // namespace

void FillJournalFromText(std::shared_ptr<const std::string> text, JournalTable& table) {
  LineCursor cursor(*text);
  std::string_view count_line;
  cursor.Next(count_line);
  const long long n = ReadCountLine(count_line);
  if (n <= 0) {
    ClearJournalTable(table);
    return;
  }
  const std::string_view events = cursor.Rest();
  if (events.empty() || events[0] == '\0') {
    table.SetRowCount(2);
    throw MissingEventLinesError(n, 0);
  }

  // Room for the count's rows, but never more than the text can hold lines
  // (a line takes at least one byte; a real event line more than eight).
  const long long room = static_cast<long long>(events.size() / 8) + 1;
  table.SetRowCount(1);
  table.KeepText(text);
  table.ReserveRows(static_cast<int>(n < room ? n : room) + 1);
  const std::size_t events_at = static_cast<std::size_t>(events.data() - text->data());

  // A large text's later half is cut meanwhile on a second thread.
  const std::size_t later_half = LaterHalf(events);
  std::future<LaterLines> later;
  if (later_half != 0)
    later = std::async(std::launch::async, CutLaterLines, events, later_half);

  // Each line is cut as SplitJournalLine cuts it: the holders keep what the
  // line before gave them, fields after the sixth are dropped. A line with
  // all six cells becomes a row pointing into the text; any other goes the
  // general way.
  JournalFields fields;
  std::array<std::size_t, 6> ends{};
  long long rows = 0;
  const auto add_row = [&](std::size_t line, std::size_t cells) {
    ++rows;
    // The count line and the event lines.
    if (rows >= static_cast<long long>(kMaxFileLines))
      throw LineLimitReached();
    if (cells < fields.size() || !table.AppendKeptRow(events_at + line, ends)) {
      table.SetRowCount(static_cast<int>(rows) + 1);
      table.SetData(static_cast<int>(rows), fields);
    }
  };
  const auto cut_lines = [&](std::size_t from, std::size_t to) {
    EventLineWalk walk(events, from);
    while (rows < n && walk.HasLine() && walk.LineStart() < to) {
      const std::size_t line = walk.LineStart();
      add_row(line, walk.Cut(fields, ends));
    }
    return walk.HasLine() && walk.LineStart() >= to;  // reached `to` with lines left
  };

  if (later_half == 0) {
    cut_lines(0, events.size());
  } else {
    const bool reached = cut_lines(0, later_half);
    LaterLines cut = later.get();
    if (reached) {
      for (const PointingLine& l : cut.lines) {
        if (rows == n)
          break;
        for (std::size_t c = 0; c < fields.size(); ++c) {
          ends[c] = l.ends[c];
          const std::size_t begin = l.start + (c == 0 ? 0 : ends[c - 1] + 1);
          fields[c] = events.substr(begin, l.start + ends[c] - begin);
        }
        add_row(l.start, fields.size());
      }
      if (!cut.ended)
        cut_lines(cut.stop, events.size());
    }
  }
  table.SetRowCount(static_cast<int>(rows) + 1);
  table.NumberRows(0);
  if (rows < n)
    throw MissingEventLinesError(n, rows);
}

}  // namespace journex
