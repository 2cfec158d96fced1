/*
 * Generates panel images one after another, decodes each and hands out its rows as event lines.
 * EventStream carries the moment of the last event from one image into the next, so times keep
 * rising across images. GenerateArchiveLines puts marker lines between these events, while
 * WriteContinuingJournal restarts the stream, skips to the overlap and reads on past the archive's
 * end. Both file writers go through WriteJournal, which puts the line count first, so the count
 * must be known before a line is produced.
 */
#include "archive_generator.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/sync_texts.hpp"
#include "files/line_io.hpp"
#include "journal/decoder.hpp"
#include "journal/image.hpp"
#include "journal/journal_table.hpp"
#include "base/text.hpp"
#include "journal_generator.hpp"

namespace journalgen {
namespace {

using namespace std::chrono;

// The events of a shape as one stream, decoded a journal image at a time,
// so that every text is the decoder's own. The stream does not depend on
// how many events are taken from it.
class EventStream {
 public:
  explicit EventStream(const ArchiveShape& shape)
      : shape_(shape), moment_(shape.first_day), max_step_(MaxStep(shape)) {}

  // The next event line.
  std::string_view Next() {
    if (next_row_ >= table_.RowCount())
      DecodeNextImage();
    return table_.EventLine(next_row_++);
  }

 private:
  // Steps of 1 to 2m - 1 seconds average m, so the events fill the days.
  static unsigned MaxStep(const ArchiveShape& shape) {
    // With the default 360 days and 10000 events, 31104000 seconds give a mean of 3110 and a
    // largest step of 6219. The inner max avoids a division by zero, the outer one keeps the step
    // at 1 or more.
    const long long seconds = static_cast<long long>(shape.days) * 86400;
    const long long mean = std::max(1LL, seconds / std::max(1LL, shape.events));
    return static_cast<unsigned>(std::min(2 * mean - 1, 86400LL));
  }

  void DecodeNextImage() {
    const unsigned events = static_cast<unsigned>(journex::kMaxSlots);
    const o340::JournalShape image_shape{
        .events = events,
        .ring_start = (image_ * 97u) % events,
        .seed = shape_.seed * 7919u + image_,
        .after = moment_,
        .max_step_seconds = max_step_,
    };
    // The shape holds a copy of moment_, so the call can overwrite it with the newest event's
    // time, where the next image then starts.
    const journex::JournalImage image = o340::GenerateJournalImage(image_shape, &moment_);
    table_ = journex::MakeStartupJournalTable();
    journex::ClearJournalTable(table_);
    const journex::DecodeOutcome outcome = journex::DecodeJournal(image, table_);
    if (outcome.non_standard || table_.RowCount() != static_cast<int>(events) + 1)
      throw std::logic_error("a generated journal image did not decode whole");
    // Row 0 is not an event, hence the extra row in the check above and the start at 1.
    next_row_ = 1;
    ++image_;
  }

  ArchiveShape shape_;
  sys_seconds moment_;
  unsigned max_step_;
  unsigned image_ = 0;
  journex::JournalTable table_;
  int next_row_ = std::numeric_limits<int>::max();  // no image decoded yet
};

// Writes `lines` lines produced by `produce` as a journal file.
void WriteJournal(
    const std::filesystem::path& path, long long lines,
    const std::function<void(const std::function<void(std::string_view)>&)>& produce) {
  journex::WriteFileSafely(path, [&](journex::ByteOutput& out) {
    out.AppendLine(std::to_string(lines));
    produce([&out](std::string_view line) { out.AppendLine(line); });
  });
}

}  // namespace

long long GenerateArchiveLines(const ArchiveShape& shape,
                               const std::function<void(std::string_view)>& line) {
  EventStream stream(shape);
  // At most events - 1 markers keeps the positions distinct and above 0, so a marker has an event
  // on both sides. 10000 events and 3 markers give positions 2500, 5000 and 7500.
  const int markers = static_cast<int>(std::min<long long>(shape.markers, shape.events - 1));
  long long written = 0;
  int markers_written = 0;
  std::string previous;
  for (long long i = 0; i < shape.events; ++i) {
    const std::string_view event = stream.Next();
    // A marker after event k * events / (markers + 1), for k = 1..markers.
    if (markers_written < markers && i == (markers_written + 1) * shape.events / (markers + 1)) {
      const std::string marker = journex::LostEventsMarkerLine(previous, event);
      line(marker);
      ++markers_written;
      ++written;
    }
    // A copy is needed because the next call of Next() may replace the table behind the view.
    previous.assign(event);
    line(event);
    ++written;
  }
  return written;
}

void WriteArchiveFile(const ArchiveShape& shape, const std::filesystem::path& path) {
  // Must equal the markers GenerateArchiveLines writes; with no events the inner minimum is
  // negative, hence the 0.
  const long long markers = std::max(0LL, std::min<long long>(shape.markers, shape.events - 1));
  WriteJournal(path, shape.events + markers,
               [&shape](const std::function<void(std::string_view)>& line) {
                 GenerateArchiveLines(shape, line);
               });
}

void WriteContinuingJournal(const ArchiveShape& archive, int events, int overlap,
                            const std::filesystem::path& path) {
  if (overlap < 1 || overlap > events || overlap > archive.events)
    throw std::invalid_argument("the overlap must be 1 to the journal's and the archive's size");
  WriteJournal(path, events, [&](const std::function<void(std::string_view)>& line) {
    EventStream stream(archive);
    // For 10000 archive events, a journal of 968 and an overlap of 100, this skips 9900; the next
    // 100 are the archive's last and 868 are newer.
    for (long long i = 0; i < archive.events - overlap; ++i)
      stream.Next();
    for (int i = 0; i < events; ++i)
      line(stream.Next());
  });
}

}  // namespace journalgen
