// A site book on a server, opened on a thread of its own: the window goes
// on drawing and taking clicks while libpq connects (at most its
// connect_timeout), and the outcome comes back in the window's thread. A
// password the server asks for is asked there too, by the window, and the
// attempt made again with it (OpenPostgresBook asks on the thread that
// connects, which must not show a dialog).
#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "store/site_book.hpp"

namespace journex::app {

class BookOpening final : public QObject {
  Q_OBJECT

 public:
  struct Outcome {
    std::unique_ptr<SiteBook> book;  // opened
    // Otherwise the server wanted a password that libpq did not find:
    // the question's prompt (Windows-1251) ...
    std::optional<std::string> password_prompt;
    // ... or the error report (Windows-1251).
    std::string error;
  };

  // Starts at once; `password`, when given, answers the server's question.
  BookOpening(std::string location, std::optional<std::string> password, QObject* parent);
  // A connection still being made is left to end on its thread; what it
  // opens is closed there.
  ~BookOpening() override;

  const std::string& Location() const { return location_; }
  bool Finished() const { return finished_; }
  // Once Finished: the outcome, taken (once).
  Outcome Take();

 signals:
  void Done();

 private:
  struct State;
  std::string location_;
  std::shared_ptr<State> state_;
  bool finished_ = false;
};

}  // namespace journex::app
