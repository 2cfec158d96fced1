/*
 * Makes one connection attempt on a worker thread and hands the result to the thread that owns the
 * object. The worker builds its outcome locally, then stores it under the mutex in a state both
 * sides share. Its end sets the flag and emits Done, after which Take moves the outcome out.
 */
#include "book_opening.hpp"

#include <QThread>
#include <algorithm>
#include <exception>
#include <mutex>

#include "base/error.hpp"
#include "base/text.hpp"
#include "store/postgres/postgres_book.hpp"

namespace journex::app {

struct BookOpening::State {
  std::mutex mutex;
  Outcome outcome;
};

BookOpening::BookOpening(std::string location, std::optional<std::string> password,
                         QObject* parent)
    : QObject(parent), location_(std::move(location)), state_(std::make_shared<State>()) {
  std::shared_ptr<State> state = state_;
  // The worker holds the shared state and its own copies, not `this`, so it can still store an
  // outcome after the object is destroyed.
  QThread* thread = QThread::create([state, location = location_,
                                     password = std::move(password)]() mutable {
    Outcome outcome;
    std::optional<std::string> prompt;
    auto ask = [&password, &prompt](const std::string& asked) -> std::optional<std::string> {
      // Answers one question only: a second finds the password gone and records the prompt.
      if (password)
        return std::exchange(password, std::nullopt);
      prompt = ToCp1251(asked);
      return std::nullopt;
    };
    try {
      outcome.book = OpenPostgresBook(location, ask);
    } catch (const ErrorReport& error) {
      outcome.error = error.Text();
    } catch (const std::exception& error) {
      outcome.error = Ru("Ошибка: ") + ToCp1251(error.what());
    }
    if (password)
      std::fill(password->begin(), password->end(), '\0');
    if (!outcome.book && prompt)
      outcome.password_prompt = std::move(prompt);
    const std::lock_guard lock(state->mutex);
    state->outcome = std::move(outcome);
  });
  // The thread's object lives in this thread and goes when the thread has
  // ended; its end reaches this object only while it exists.
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  // With `this` as context the slot runs in the object's thread, so `finished_` needs no lock.
  connect(thread, &QThread::finished, this, [this] {
    finished_ = true;
    emit Done();
  });
  thread->start();
}

BookOpening::~BookOpening() = default;

BookOpening::Outcome BookOpening::Take() {
  const std::lock_guard lock(state_->mutex);
  return std::move(state_->outcome);
}

}  // namespace journex::app
