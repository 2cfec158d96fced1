// Helpers shared by the tests: temporary folders and journal images.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "journal/image.hpp"
#include "journal/journal_table.hpp"

namespace journex::test {

// A fresh folder removed with everything in it at the end of the test.
class TempDir {
 public:
  // create_directory returns false when the folder already exists, so a name clash draws two new
  // numbers. Other failures throw and end the test.
  TempDir() {
    std::random_device random;
    do {
      path_ = std::filesystem::temp_directory_path() /
              ("journex-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
  }
  // The error_code overload keeps the destructor from throwing when something in the folder cannot
  // be removed.
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, while the other object still used it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The seven cells of a table row, and setting them all.
inline TableRow RowOf(const JournalTable& table, int row) {
  TableRow cells;
  for (int c = 0; c < kColumns; ++c)
    cells[static_cast<std::size_t>(c)] = std::string(table.Cell(c, row));
  return cells;
}

inline void SetRow(JournalTable& table, int row, const TableRow& cells) {
  for (int c = 0; c < kColumns; ++c)
    table.SetCell(c, row, cells[static_cast<std::size_t>(c)]);
}

// Packs two decimal digits into one byte, tens in the high half: 59 gives 5 * 16 + 9 = 0x59. The
// value must be below 100.
inline std::uint8_t ToBcd(unsigned value) {
  return static_cast<std::uint8_t>((value / 10) * 16 + value % 10);
}

struct EventSpec {
  unsigned code = 1;
  unsigned number = 1;
  unsigned day = 1, month = 1, year = 7;
  unsigned hour = 0, minute = 0, second = 0;
  unsigned partition = 1;
  unsigned unit = 0;
};

// Builds a journal image field by field.
class ImageBuilder {
 public:
  // The image has no initialiser of its own, so bytes a test does not set are zero only because of
  // this fill.
  ImageBuilder() { image_.fill(0); }
  // High byte first: 300 is stored as 1, 44.
  ImageBuilder& Count(unsigned q) {
    image_[0] = static_cast<std::uint8_t>(q >> 8);
    image_[1] = static_cast<std::uint8_t>(q & 0xFF);
    return *this;
  }
  ImageBuilder& Ring(unsigned k) {
    image_[2] = static_cast<std::uint8_t>(k >> 8);
    image_[3] = static_cast<std::uint8_t>(k & 0xFF);
    return *this;
  }
  // Partitions count from 1: partition 1 is byte 4, just after the ring start. Zero would
  // overwrite the ring's low byte.
  ImageBuilder& Name(unsigned partition, std::uint8_t index) {
    image_[3 + partition] = index;
    return *this;
  }
  // The slot is a place in the image, not an age. Seconds to month are stored as BCD, but the year
  // as a plain binary byte.
  ImageBuilder& Event(std::size_t slot, const EventSpec& e) {
    std::uint8_t* r = image_.data() + kRecordsOffset + kRecordSize * slot;
    r[0] = static_cast<std::uint8_t>(e.code);
    r[1] = static_cast<std::uint8_t>(e.number);
    r[2] = ToBcd(e.second);
    r[3] = ToBcd(e.minute);
    r[4] = ToBcd(e.hour);
    r[5] = ToBcd(e.day);
    r[6] = ToBcd(e.month);
    r[7] = static_cast<std::uint8_t>(e.year);
    r[8] = static_cast<std::uint8_t>(e.partition);
    r[9] = static_cast<std::uint8_t>(e.unit);
    return *this;
  }
  // Gives direct access to a record's bytes, for values Event cannot express; the pointer is good
  // while the builder lives.
  std::uint8_t* Record(std::size_t slot) {
    return image_.data() + kRecordsOffset + kRecordSize * slot;
  }
  const JournalImage& Get() const { return image_; }

 private:
  JournalImage image_;
};

// A file's bytes; none when it cannot be read.
inline std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes `file` hold exactly `bytes`.
inline void WriteFileText(const std::filesystem::path& file, std::string_view bytes) {
  // The temporary stream closes at the end of this statement, so the bytes can be read back on
  // return.
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace journex::test
