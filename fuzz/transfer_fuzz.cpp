// The transfer protocol over an arbitrary byte stream from the line: it
// always ends, within its budget after the last byte, and passes the audit
// every transfer must pass (tests/support/transfer_audit.hpp): only whole
// packets with a correct CRC stored, each at its place and acknowledged
// once, no image byte written beyond them.
//
// Input: one byte that chooses a cancellation point (0: never), then the
// line. On the line 0xFF 0x00 is a literal 0xFF and 0xFF n (n > 0) is n
// receives that time out; after the input's end every receive times out.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_input.hpp"
#include "journal/decoder.hpp"
#include "base/error.hpp"
#include "journal/image.hpp"
#include "journal/journal_table.hpp"
#include "link/byte_link.hpp"
#include "link/transfer.hpp"
#include "support/transfer_audit.hpp"

using namespace journex;

namespace {

constexpr std::uint8_t kEscape = 0xFF;
constexpr std::uint8_t kUntouched = 0xA5;
constexpr std::chrono::nanoseconds kTimeout = std::chrono::milliseconds(110);
constexpr std::chrono::nanoseconds kByteTime = std::chrono::microseconds(2083);  // 4800 baud

// The line as the input gives it, on a clock that moves by a byte time per
// byte and by the receive time-out per receive that gets none.
class FuzzLine : public ByteLink {
 public:
  explicit FuzzLine(std::string_view line) : line_(line) {}

  std::optional<std::uint8_t> ReceiveByte() override {
    const std::optional<std::uint8_t> byte = Next();
    now_ += byte ? kByteTime : kTimeout;
    return byte;
  }
  void SendByte(std::uint8_t) override { now_ += kByteTime; }
  std::chrono::nanoseconds Now() const { return now_; }

 private:
  std::optional<std::uint8_t> Next() {
    if (timeouts_ > 0) {
      --timeouts_;
      return std::nullopt;
    }
    if (line_.empty())
      return std::nullopt;
    const auto byte = static_cast<std::uint8_t>(line_.front());
    line_.remove_prefix(1);
    if (byte != kEscape)
      return byte;
    const auto count = line_.empty() ? 0 : static_cast<std::uint8_t>(line_.front());
    if (!line_.empty())
      line_.remove_prefix(1);
    if (count == 0)
      return kEscape;
    timeouts_ = count - 1u;
    return std::nullopt;
  }

  std::string_view line_;
  unsigned timeouts_ = 0;
  std::chrono::nanoseconds now_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const unsigned cancel_at = input.Byte() * 16u;
  FuzzLine line(input.Rest());
  test::RecordingLink link(line, [&line] { return line.Now(); });
  JournalImage image;
  image.fill(kUntouched);
  unsigned checks = 0;
  int last_progress = -1;
  const TransferResult result =
      ReceiveJournal(link, image,
                     {.cancelled = [&] { return cancel_at != 0 && ++checks >= cancel_at; },
                      .progress =
                          [&](int percent) {
                            fuzz::Require(percent >= 0 && percent < 100 && percent >= last_progress,
                                          "progress rises below 100");
                            last_progress = percent;
                          }});
  const std::string failures =
      test::AuditTransfer(link, result, image, kUntouched, kTimeout, cancel_at != 0);
  if (!failures.empty())
    fuzz::Violated(failures.c_str());

  // The program decodes what a complete or incomplete transfer gathered.
  if (result.outcome == TransferOutcome::kComplete ||
      result.outcome == TransferOutcome::kIncomplete) {
    JournalTable table = MakeStartupJournalTable();
    ClearJournalTable(table);
    try {
      DecodeJournal(image, table);
    } catch (const ErrorReport&) {
    }
  }
  return 0;
}
