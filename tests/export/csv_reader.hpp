// A CSV reader for the tests, written from RFC 4180 with ";" between cells:
// a record ends with CR LF; a quoted cell may hold ";", CR, LF and doubled
// quotes. Anything else (a lone LF or CR outside quotes, text after a
// closing quote, an unclosed quote) is a fault the reader reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace journex::test {

class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  // The next record, or nothing at the end; `fault` names what was wrong.
  std::optional<std::vector<std::string>> Next() {
    if (at_ >= text_.size() || !fault.empty())
      return std::nullopt;
    std::vector<std::string> record(1);
    while (true) {
      if (at_ >= text_.size())
        return Fail("record without CR LF at its end");
      char c = text_[at_];
      if (c == '"' && record.back().empty() && !quoted_once_) {
        ++at_;
        while (true) {
          if (at_ >= text_.size())
            return Fail("unclosed quote");
          c = text_[at_++];
          if (c == '"') {
            if (at_ < text_.size() && text_[at_] == '"') {
              record.back() += '"';
              ++at_;
              continue;
            }
            break;
          }
          record.back() += c;
        }
        quoted_once_ = true;
        if (at_ < text_.size() && text_[at_] != ';' && text_[at_] != '\r')
          return Fail("text after a closing quote");
        continue;
      }
      ++at_;
      if (c == ';') {
        record.emplace_back();
        quoted_once_ = false;
      } else if (c == '\r') {
        if (at_ >= text_.size() || text_[at_] != '\n')
          return Fail("CR without LF");
        ++at_;
        quoted_once_ = false;
        return record;
      } else if (c == '\n') {
        return Fail("LF without CR");
      } else if (c == '"') {
        return Fail("quote inside an unquoted cell");
      } else {
        if (quoted_once_)
          return Fail("text after a closing quote");
        record.back() += c;
      }
    }
  }

  std::string fault;

 private:
  std::optional<std::vector<std::string>> Fail(const char* what) {
    fault = std::string(what) + " at byte " + std::to_string(at_);
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool quoted_once_ = false;
};

}  // namespace journex::test
