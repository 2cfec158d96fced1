// The lines of a text and of a journal line as simple lists, for tests that
// compare the program's one-pass readers with them: every line as a view,
// the acceptance test over such a list, and an event line cut into its six
// fields the way the journal file's reader cuts it.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "files/journal_file.hpp"
#include "files/line_io.hpp"

namespace journex::test {

// Every line of the text as a view into it.
inline LineViews SplitLineViews(std::string_view bytes) {
  const TextLines lines(bytes);
  LineViews views;
  views.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    views.push_back(lines[i]);
  return views;
}

// The acceptance test of the file these lines make.
inline bool CheckJournalFile(const LineViews& lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return CheckJournalText(text);
}

// Cuts an event line into the caller's six field holders, which then view
// the line. Holders that the line does not reach keep what the previous
// line gave them.
inline void SplitJournalLine(std::string_view line, JournalFields& fields) {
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

}  // namespace journex::test
