// Large generated journal files for the tests that check each operation on
// one, and a plain reference for what the operations must give.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_generator.hpp"
#include "files/line_io.hpp"
#include "support/test_support.hpp"

namespace journex::test {

// An archive of `events` decoded events, with marker lines, in a fresh
// folder.
struct LargeArchive {
  TempDir dir;
  std::filesystem::path path;
  journalgen::ArchiveShape shape;
  Lines lines;  // count line first

  explicit LargeArchive(long long events, int markers = 7) {
    shape.events = events;
    shape.markers = markers;
    path = dir / "archive.mes";
    journalgen::WriteArchiveFile(shape, path);
    lines = ReadLines(path);
  }
};

// The six cells of an event line cut at every "R", the plain way.
inline std::array<std::string, 6> CellsOf(const std::string& line) {
  std::array<std::string, 6> cells;
  std::size_t start = 0;
  for (std::string& cell : cells) {
    const std::size_t r = line.find('R', start);
    cell = line.substr(start, r - start);
    start = r + 1;
  }
  return cells;
}

// A report row built character by character: the number and its suffix,
// then the line with every "R" replaced by blanks up to the next stop.
inline std::string PlainReportRow(long long number, const std::string& suffix,
                                  const std::string& line,
                                  const std::array<std::size_t, 5>& stops) {
  std::string row = std::to_string(number) + suffix;
  std::size_t separators = 0;
  for (char c : line) {
    if (c != 'R') {
      row += c;
    } else if (++separators <= stops.size() && row.size() < stops[separators - 1]) {
      row.resize(stops[separators - 1], ' ');
    }
  }
  return row;
}

}  // namespace journex::test
