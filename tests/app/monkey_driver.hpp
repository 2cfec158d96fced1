// A random user of the real main window: from a seed, clicks enabled
// buttons, menu items and tabs, toggles check boxes, chooses list entries,
// types keys into the focused control, answers every box and file dialog at
// random, reads from a missing port and from a simulated panel with line
// faults, cancels, and closes the window at the end with every answer.
// After every action it checks what must always hold. An action is its own
// seed, so a failing list of actions can be replayed and shortened.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/dialogs.hpp"
#include "base/error.hpp"
#include "commands/control_states.hpp"
#include "files/journal_file.hpp"
#include "files/save_open.hpp"
#include "journal/decoder.hpp"
#include "journal_generator.hpp"
#include "main_window.hpp"
#include "support/child_process.hpp"
#include "support/test_support.hpp"

namespace journex::app::monkey {

namespace fs = std::filesystem;
using Random = std::mt19937_64;

// Draws a number from 0 to n - 1, and 0 when n is 0, where n - 1 would wrap round to the largest
// value. A caller that indexes with the result must first see that its list is not empty. The
// generator's sequence is fixed by the standard but the distribution's method is not, so a seed is
// bound to repeat its picks only with the same standard library.
inline std::uint64_t Below(Random& random, std::uint64_t n) {
  return n == 0 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random);
}

// The files a file dialog can answer with: journals good, damaged and
// garbage, made in the run's folder, and some the journal file fuzzer made
// (its stored inputs, copied there), a missing path, a folder, a place
// below a file (no file can be made there), and new names.
class FilePool {
 public:
  // The draws here come from the run's setup generator, which Run goes on to use for the panel's
  // arguments. Adding or removing a draw therefore changes what an existing seed stands for.
  explicit FilePool(const fs::path& dir, Random& random) : dir_(dir) {
    fs::create_directories(dir / "folder");
    for (int i = 0; i < 3; ++i) {
      const auto events = static_cast<unsigned>(1 + Below(random, 968));
      // The members are initialised in the order written, so the ring start is drawn before the
      // seed. With 10 events the start lies between 0 and 9.
      const JournalImage image = o340::GenerateJournalImage(
          {.events = events,
           .ring_start = static_cast<unsigned>(Below(random, events)),
           .seed = static_cast<std::uint32_t>(random())});
      JournalTable table = MakeStartupJournalTable();
      ClearJournalTable(table);
      DecodeJournal(image, table);
      const fs::path good = dir / ("good-" + std::to_string(i) + ".mes");
      WriteJournalFile(good, table);
      existing_.push_back(good);
      // Damaged: cut short, or a byte changed.
      std::string text = journex::test::FileText(good);
      // The cut length is below the present size, so a file of 500 bytes keeps 0 to 499 of them.
      // The other branch replaces one byte, possibly with the value it already had.
      if (random() % 2 == 0)
        text.resize(Below(random, text.size()));
      else if (!text.empty())
        text[Below(random, text.size())] = static_cast<char>(random());
      Write(dir / ("damaged-" + std::to_string(i) + ".mes"), text);
      std::string garbage(Below(random, 4000), '\0');
      for (char& c : garbage)
        c = static_cast<char>(random());
      Write(dir / ("garbage-" + std::to_string(i) + ".mes"), garbage);
    }
    Write(dir / "empty.mes", "");
#ifdef JOURNEX_FUZZED_JOURNALS
    std::vector<fs::path> fuzzed;
    std::error_code ec;
    // The error code keeps a missing or unreadable folder from throwing: the loop then ends and
    // the pool does without further fuzzed files.
    for (fs::recursive_directory_iterator it(JOURNEX_FUZZED_JOURNALS, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (it->is_regular_file(ec))
        fuzzed.push_back(it->path());
    }
    std::sort(fuzzed.begin(), fuzzed.end());  // the same picks for a seed everywhere
    for (int i = 0; i < 3 && !fuzzed.empty(); ++i) {
      const fs::path copy = dir / ("fuzzed-" + std::to_string(i) + ".mes");
      // The window works on copies, because a save may pick the same name and must not overwrite
      // the stored input. One input can be drawn twice and then has two copies.
      fs::copy_file(fuzzed[Below(random, fuzzed.size())], copy);
      fuzzed_.push_back(copy);
    }
#endif
  }

  // An answer, with what it is for the action list.
  std::optional<fs::path> Choose(const FileDialogRequest& request, Random& random,
                                 std::string& told) {
    std::optional<fs::path> answer;
    // Cases 0 to 4 have one chance in seven each, and the two remaining values share the default
    // branch with the existing files.
    switch (Below(random, 7)) {
      case 0:
        told = "cancel";
        return std::nullopt;
      case 1:
        answer = dir_ / "missing.mes";
        break;
      case 2:
        answer = dir_ / "folder";
        break;
      case 3:
        // The parent here is a regular file, so opening or creating this path must fail.
        answer = dir_ / "good-0.mes" / "below-a-file.mes";
        break;
      case 4: {  // a new name, with or without the suffix
        const std::string name = "new-" + std::to_string(Below(random, 6));
        answer = dir_ / (random() % 2 == 0 ? name : name + ".mes");
        break;
      }
      default:
        // Starts with a good journal, which later draws may replace, the last one winning. Without
        // fuzzed files a good journal remains in 3 of 8 cases: half survive the first draw and
        // three quarters of those the second. The constructor's three good files keep the index in
        // range.
        answer = existing_[Below(random, existing_.size())];
        if (random() % 2 == 0)
          answer = dir_ / (std::string(random() % 2 == 0 ? "damaged-" : "garbage-") +
                           std::to_string(Below(random, 3)) + ".mes");
        if (random() % 4 == 0)
          answer = dir_ / "empty.mes";
        if (!fuzzed_.empty() && random() % 4 == 0)
          answer = fuzzed_[Below(random, fuzzed_.size())];
    }
    // Just the last part of the path goes into the list of steps, since the run's folder differs
    // from run to run.
    told = answer->filename().string();
    (void)request;
    return answer;
  }

 private:
  static void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  fs::path dir_;
  std::vector<fs::path> existing_;
  std::vector<fs::path> fuzzed_;
};

// Every box answered at random from the current action's generator.
class RandomDialogs : public Dialogs {
 public:
  RandomDialogs(FilePool& pool, std::vector<std::string>& told) : pool_(pool), told_(told) {}
  // Must be called before Ask or ChooseFile, which use the pointer unchecked. The generator stays
  // with the caller and has to live until another one is set.
  void Use(Random* random) { random_ = random; }

  void Message(const std::string&) override { told_.push_back("message"); }
  void Error(const std::string&) override { told_.push_back("error"); }
  bool Ask(const std::string&) override {
    const bool yes = (*random_)() % 2 == 0;
    told_.push_back(yes ? "yes" : "no");
    return yes;
  }
  std::optional<fs::path> ChooseFile(const FileDialogRequest& request) override {
    std::string what;
    auto answer = pool_.Choose(request, *random_, what);
    told_.push_back("file " + what);
    return answer;
  }
  std::optional<int> Choose(const ChoiceRequest& request) override {
    // Cancel, or one of the choices.
    const auto pick = static_cast<int>((*random_)() % (request.choices.size() + 1));
    told_.push_back("choice " + std::to_string(pick - 1));
    if (pick == 0)
      return std::nullopt;
    return pick - 1;
  }
  void Status(const std::string&) override {}
  void Progress(int) override {}
  void Pause(int) override {}
  void ShowSettings() override {}

 private:
  FilePool& pool_;
  std::vector<std::string>& told_;
  Random* random_ = nullptr;
};

// A file as last seen: size and time of change.
struct Seen {
  std::uintmax_t size = 0;
  fs::file_time_type time;
  bool operator==(const Seen&) const = default;
};
using Snapshot = std::map<fs::path, Seen>;

inline Snapshot Take(const fs::path& dir, bool recursive) {
  Snapshot seen;
  std::error_code ec;
  // A missing folder gives an empty snapshot, and so does an empty path such as an unset HOME.
  // Such a snapshot still differs from a later one if the folder appears with something in it.
  if (!fs::is_directory(dir, ec))
    return seen;
  auto add = [&](const fs::directory_entry& entry) {
    std::error_code e;
    // Whatever is not a regular file is stored with default values. A folder whose time changes is
    // thus no difference, while one that appears or goes is. The error codes keep a file that
    // vanishes after being listed from throwing here.
    if (entry.is_regular_file(e))
      seen[entry.path()] = {entry.file_size(e), entry.last_write_time(e)};
    else
      seen[entry.path()] = {};
  };
  if (recursive) {
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
      add(entry);
  } else {
    for (const auto& entry : fs::directory_iterator(dir, ec))
      add(entry);
  }
  return seen;
}

// What one run found: empty when every check held.
struct Outcome {
  std::string failure;
  std::size_t failed_at = 0;  // the action's index (the list's size: the closing)
  // One entry for each action done, then one for the closing. A run that stops at a failed action
  // has that action as its last entry.
  std::vector<std::string> steps;
};

struct RunOptions {
  bool panel = true;  // a simulated panel on a pty besides the missing port
  // The limit holds for one action, not for the run, and the closing with its repeated attempts
  // counts as one action.
  int action_limit_ms = 60000;
};

// Aborts the process with the run's seed when one action takes longer than
// its limit: a hang is reported, not waited out.
class HangGuard {
 public:
  explicit HangGuard(int limit_ms) : limit_ms_(limit_ms), thread_([this] { Watch(); }) {}
  ~HangGuard() {
    {
      // The lock is released before the join, because Watch needs the mutex to leave its wait.
      // Joining while holding it would block both threads for good.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // Starts the clock for one piece of work. The text is stored beforehand, since a stuck main
  // thread can no longer say what it was doing.
  void Begin(std::string what) {
    std::lock_guard lock(mutex_);
    what_ = std::move(what);
    started_ = std::chrono::steady_clock::now();
    busy_ = true;
  }
  void End() {
    std::lock_guard lock(mutex_);
    busy_ = false;
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      // Wakes at least about every 200 ms to look at the clock, so a limit of 60000 ms is reported
      // up to some 200 ms late. An early wake does no harm, as both conditions are looked at
      // again.
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      if (busy_ && std::chrono::steady_clock::now() - started_ >
                       std::chrono::milliseconds(limit_ms_)) {
        std::cerr << "monkey: no answer within " << limit_ms_ << " ms: " << what_ << std::endl;
        // The stuck thread cannot be stopped from here, so the whole process ends, without running
        // destructors.
        std::abort();
      }
    }
  }
  int limit_ms_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool busy_ = false;
  std::string what_;
  std::chrono::steady_clock::time_point started_;
  // Declared last because members are initialised in this order and the thread starts in the
  // constructor: Watch must find the mutex, the flags and the limit already made.
  std::thread thread_;
};

class Monkey {
 public:
  Monkey(std::uint64_t seed, std::vector<std::uint64_t> actions, RunOptions options)
      : seed_(seed), actions_(std::move(actions)), options_(options) {}

  // The actions a seed makes.
  static std::vector<std::uint64_t> Actions(std::uint64_t seed, std::size_t count) {
    // The list depends on the seed alone, and a smaller count gives the beginning of the longer
    // list.
    Random random(seed);
    random.discard(16);
    std::vector<std::uint64_t> actions(count);
    for (auto& action : actions)
      action = random();
    return actions;
  }

  Outcome Run() {
    Outcome outcome;
    journex::test::TempDir work;
    journex::test::TempDir sim_dir;
    Random setup(seed_);
    FilePool pool(work.path(), setup);
    std::vector<std::string> told;
    RandomDialogs dialogs(pool, told);
    Random modal_random(seed_ ^ 0x5eed);
    dialogs.Use(&modal_random);

    journex::test::SimulatorOnPty sim;
    std::vector<std::string> ports = {(work.path() / "no-such-port").string()};
    if (options_.panel) {
      std::vector<std::string> args = {"--baud", "115200", "--seed",
                                       std::to_string(setup() % 1000), "--events",
                                       std::to_string(setup() % 969)};
      switch (setup() % 4) {
        case 0:
          args.insert(args.end(), {"--noise", std::to_string(1 + setup() % 40)});
          break;
        case 1:
          args.insert(args.end(), {"--bad-crc", std::to_string(setup() % 40)});
          break;
        case 2:
          args.insert(args.end(), {"--silent-after", std::to_string(setup() % 40), "--give-up-s",
                                   "2", "--linger-ms", "0"});
          break;
        default:
          break;
      }
      sim = journex::test::StartSimulatorOnPty(O340_SIM, sim_dir, args);
      if (!sim.device.empty())
        ports.push_back(sim.device);
    }
    MainWindowOptions window_options;
    window_options.extra_ports = ports;
    window_options.list_machine_ports = false;
    window_options.clock = [] { return CalendarDate{2027, 3, 5}; };
    // The site book of the run's own (never the user's).
    window_options.site_book = work.path() / "sites.db";
    fs::create_directories(work.path() / "settings");

    // What lies outside the run's folder and could be written by mistake.
    const std::vector<std::pair<fs::path, bool>> outside = {
        {fs::current_path(), false},
        {qEnvironmentVariable("HOME").toStdString(), false}};
    std::vector<Snapshot> outside_before;
    for (const auto& [dir, recursive] : outside)
      outside_before.push_back(Take(dir, recursive));
    Snapshot inside = Take(work.path(), true);

    HangGuard guard(options_.action_limit_ms);
    auto window = std::make_unique<MainWindow>(CalendarDate{2026, 12, 17}, window_options, &dialogs);
    window->CreateDialogs(work.path() / "settings");
    window->show();
    // Keys go to the focused control of the active window, as a user's do.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get(), 2000))
      std::cerr << "monkey: the window did not become active; keys go to the window" << std::endl;

    // Modal dialogs the program opens (settings, About) are worked a little
    // and then closed, as a person would.
    int modal_ticks = 0;
    QTimer modal_closer;
    modal_closer.setInterval(5);
    QObject::connect(&modal_closer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) {
        modal_ticks = 0;
        return;
      }
      ++modal_ticks;
      const auto choice = Below(modal_random, 6);
      if (modal_ticks > 8 || choice == 0) {
        told.push_back("modal close");
        modal->close();
      } else if (choice == 1) {
        told.push_back("modal Escape");
        QTest::keyClick(modal, Qt::Key_Escape);
      } else {
        std::vector<QAbstractButton*> buttons;
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
          if (b->isVisible() && b->isEnabled())
            buttons.push_back(b);
        if (!buttons.empty()) {
          QAbstractButton* b = buttons[Below(modal_random, buttons.size())];
          told.push_back("modal click " + b->objectName().toStdString());
          b->click();
        }
      }
    });
    modal_closer.start();

    auto check = [&](std::size_t index) {
      std::string failure = Check(*window, work.path(), inside);
      for (std::size_t i = 0; failure.empty() && i < outside.size(); ++i)
        if (Take(outside[i].first, outside[i].second) != outside_before[i])
          failure = "a file outside the run's folder changed in " + outside[i].first.string();
      if (!failure.empty() && outcome.failure.empty()) {
        outcome.failure = failure;
        outcome.failed_at = index;
      }
      return failure.empty();
    };

    for (std::size_t i = 0; i < actions_.size(); ++i) {
      Random random(actions_[i]);
      dialogs.Use(&random);
      modal_random.seed(actions_[i] ^ 0x5eed);
      told.clear();
      guard.Begin("seed " + std::to_string(seed_) + " action " + std::to_string(i));
      std::string step = Act(*window, random);
      QApplication::processEvents();
      guard.End();
      for (const std::string& t : told)
        step += ", " + t;
      if (qEnvironmentVariableIsSet("JOURNEX_MONKEY_TRACE"))
        std::cerr << "  " << i << ": " << step << std::endl;
      outcome.steps.push_back(step);
      if (!check(i))
        return outcome;
    }

    // Closing, answering every question at random, until the window goes.
    Random random(seed_ ^ 0xc105e);
    dialogs.Use(&random);
    told.clear();
    guard.Begin("seed " + std::to_string(seed_) + " closing");
    bool closed = false;
    for (int attempt = 0; attempt < 50 && !closed; ++attempt) {
      closed = window->close();
      QApplication::processEvents();
    }
    guard.End();
    std::string step = "close";
    for (const std::string& t : told)
      step += ", " + t;
    outcome.steps.push_back(step);
    if (!closed && outcome.failure.empty()) {
      outcome.failure = "the window could not be closed";
      outcome.failed_at = actions_.size();
    }
    if (closed && window->TransferRunning() && outcome.failure.empty()) {
      outcome.failure = "the window closed with its transfer running";
      outcome.failed_at = actions_.size();
    }
    check(actions_.size());
    modal_closer.stop();
    window.reset();
    QApplication::processEvents();
    return outcome;
  }

 private:
  // One random, legal action; returns what it did.
  std::string Act(MainWindow& window, Random& random) {
    // Out of 100: 30 buttons, 15 menu items, 10 tabs, 10 list entries, 15 keys, 5 double clicks
    // and 15 pauses. An action with nothing to act on returns a note instead of drawing again.
    const auto kind = Below(random, 100);
    if (kind < 30) {  // a button of the window
      std::vector<QAbstractButton*> buttons;
      for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && !b->objectName().isEmpty())
          buttons.push_back(b);
      if (buttons.empty())
        return "no button";
      QAbstractButton* b = buttons[Below(random, buttons.size())];
      const std::string name = b->objectName().toStdString();
      // A check box may be much wider than its square and label, and a click beyond them does not
      // toggle it. At a height of 20 the click goes to (10, 10), near the left edge.
      const QPoint at = qobject_cast<QCheckBox*>(b) != nullptr
                            ? QPoint(b->height() / 2, b->height() / 2)
                            : b->rect().center();
      QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
      return "click " + name;
    }
    if (kind < 45) {  // a menu item
      // Separators and items that merely open a submenu do nothing themselves. Exit is left out
      // because closing has its own part at the end of Run, and the actions after it would have no
      // open window.
      std::vector<QAction*> items;
      for (QAction* a : window.findChildren<QAction*>())
        if (a->isEnabled() && a->isVisible() && !a->isSeparator() && a->menu() == nullptr &&
            !a->objectName().isEmpty() && a->objectName() != QLatin1String("Exit"))
          items.push_back(a);
      if (items.empty())
        return "no menu item";
      QAction* a = items[Below(random, items.size())];
      const std::string name = a->objectName().toStdString();
      a->trigger();
      return "menu " + name;
    }
    if (kind < 55) {  // a tab
      auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
      QTabBar* bar = tabs->tabBar();
      const int tab = static_cast<int>(Below(random, static_cast<std::uint64_t>(bar->count())));
      // The draw counts hidden tabs too, so the numbers in the steps are the bar's own indexes.
      if (!bar->isTabVisible(tab))
        return "tab " + std::to_string(tab) + " hidden";
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
      return "tab " + std::to_string(tab);
    }
    if (kind < 65) {  // a list entry
      std::vector<QComboBox*> lists;
      for (QComboBox* c : window.findChildren<QComboBox*>())
        if (c->isVisible() && c->isEnabled() && c->count() > 0)
          lists.push_back(c);
      if (lists.empty())
        return "no list";
      QComboBox* c = lists[Below(random, lists.size())];
      const int entry = static_cast<int>(Below(random, static_cast<std::uint64_t>(c->count())));
      c->setFocus(Qt::MouseFocusReason);
      c->setCurrentIndex(entry);
      // Setting the index from code does not emit this signal, which Qt keeps for a choice by the
      // user. Emitting it also covers choosing the entry that is already current.
      emit c->activated(entry);
      return "list " + c->objectName().toStdString() + " " + std::to_string(entry);
    }
    if (kind < 80) {  // a key into the focused control
      static constexpr Qt::Key keys[] = {Qt::Key_Tab,  Qt::Key_Backtab, Qt::Key_Return,
                                         Qt::Key_Escape, Qt::Key_Up,    Qt::Key_Down,
                                         Qt::Key_Left, Qt::Key_Right,   Qt::Key_Space};
      const Qt::Key key = keys[Below(random, std::size(keys))];
      if (!window.isActiveWindow())
        window.activateWindow();
      QWidget* focus = QApplication::focusWidget();
      // The focus may be nowhere or in another window, and then the key goes to the main window
      // itself.
      QWidget* target = focus != nullptr && window.isAncestorOf(focus) ? focus : &window;
      // A list's space opens its popup, which takes the keys from then on.
      if (key == Qt::Key_Space && qobject_cast<QComboBox*>(target) != nullptr)
        return "no space on a list";
      QTest::keyClick(target, key);
      return "key " + std::to_string(key) + " into " + target->objectName().toStdString();
    }
    if (kind < 85) {  // a double click in a table
      std::vector<QAbstractItemView*> views;
      for (QAbstractItemView* v : window.findChildren<QAbstractItemView*>())
        if (v->isVisible() && v->model() != nullptr && v->model()->rowCount() > 0)
          views.push_back(v);
      if (views.empty())
        return "no table";
      QAbstractItemView* v = views[Below(random, views.size())];
      const QModelIndex index = v->model()->index(
          static_cast<int>(Below(random, static_cast<std::uint64_t>(v->model()->rowCount()))), 0);
      // Has to come before visualRect: the rectangle of a row scrolled out of sight lies outside
      // the viewport, and the double click would miss it.
      v->scrollTo(index);
      QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                         v->visualRect(index).center());
      return "double click " + v->objectName().toStdString();
    }
    // A pause: a read goes on meanwhile.
    const int ms = static_cast<int>(Below(random, 200));
    // Unlike a plain sleep, this keeps handling events, so the window goes on receiving what a
    // transfer sends.
    QTest::qWait(ms);
    return "wait " + std::to_string(ms);
  }

  // What must hold after every action; the failure, or nothing.
  static std::string Check(MainWindow& window, const fs::path& work, Snapshot& inside) {
    if (QApplication::activeModalWidget() != nullptr)
      return {};  // checked once the box has gone
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto enabled = [&](const char* name) {
      QWidget* w = window.findChild<QWidget*>(QString::fromLatin1(name));
      return w != nullptr && w->isEnabled();
    };
    auto item = [&](const char* name) {
      QAction* a = window.findChild<QAction*>(QString::fromLatin1(name));
      return a != nullptr && a->isEnabled();
    };
    ControlStates shown;
    shown.read = enabled("ReadButton");
    shown.cancel = enabled("CancelButton");
    shown.port_choice = enabled("PortNumber");
    shown.tabs = tabs->tabBar()->isEnabled();
    shown.save_all = enabled("SaveButton");
    shown.open = enabled("LoadButton");
    shown.save_selected = enabled("SaveAsButton");
    shown.save_sync = enabled("SaveSyncBut");
    shown.highlighted_tab = window.HighlightedTab();
    if (enabled("Speed") != shown.port_choice)
      return "the speed list and the port list differ";
    if (item("Save") != shown.save_all || item("Open") != shown.open ||
        item("SaveChosen") != shown.save_selected || item("SaveSync") != shown.save_sync)
      return "a menu item differs from its button";
    // A cancelled read shows the idle controls while the transfer lets go
    // of the port.
    const int tab = tabs->currentIndex();
    const bool running = window.TransferRunning();
    if (!(shown == DecideControls(tab, running) ||
          (running && shown == DecideControls(tab, false))))
      return "the controls differ from the rule for tab " + std::to_string(tab) +
             (running ? " with a transfer running" : "");
    auto* journal_view = window.findChild<QAbstractItemView*>(QStringLiteral("StringGrid1"));
    auto* report_view = window.findChild<QAbstractItemView*>(QStringLiteral("StringGrid2"));
    if (journal_view->model()->rowCount() != window.session().journal.RowCount() - 1)
      return "the journal view shows " + std::to_string(journal_view->model()->rowCount()) +
             " rows of " + std::to_string(window.session().journal.RowCount() - 1);
    if (report_view->model()->rowCount() != window.session().report.RowCount() - 1)
      return "the report view shows " + std::to_string(report_view->model()->rowCount()) +
             " rows of " + std::to_string(window.session().report.RowCount() - 1);

    // Every file written in the run's folder reads back.
    Snapshot now = Take(work, true);
    for (const auto& [file, seen] : now) {
      const auto before = inside.find(file);
      if (before != inside.end() && before->second == seen)
        continue;
      if (fs::is_directory(file))
        continue;
      // A site book (the run's own, or one made in "База объектов...") and
      // its write-ahead files are no report.
      const std::string name = file.filename().string();
      if (name.size() > 4 && (name.ends_with("-wal") || name.ends_with("-shm")))
        continue;
      const std::string bytes = journex::test::FileText(file);
      if (bytes.rfind(std::string("SQLite format 3\0", 16), 0) == 0)
        continue;
      // An export may be saved under any name the dialog was given: a PDF,
      // a picture or a spreadsheet file is whole when it ends as its kind
      // ends.
      const auto starts = [&bytes](std::string_view head) { return bytes.rfind(head, 0) == 0; };
      if (starts("%PDF-")) {
        if (bytes.find("%%EOF", bytes.size() > 1024 ? bytes.size() - 1024 : 0) == std::string::npos)
          return "a written PDF is cut short: " + file.filename().string();
      } else if (starts("\x89PNG")) {
        if (bytes.size() < 12 || bytes.compare(bytes.size() - 8, 4, "IEND") != 0)
          return "a written picture is cut short: " + file.filename().string();
      } else if (starts("\xEF\xBB\xBF")) {
        if (bytes.size() < 5 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
          return "a written spreadsheet file is cut short: " + file.filename().string();
      } else if (file.extension() == ".mes") {
        JournalTable journal = MakeStartupJournalTable();
        JournalTable report = MakeStartupJournalTable();
        try {
          if (OpenJournalFile(file, journal, report) != OpenOutcome::kOpened)
            return "a written journal does not open: " + file.filename().string();
        } catch (const ErrorReport& e) {
          return "a written journal does not open: " + file.filename().string() + ": " + e.what();
        }
      } else if (bytes.find('\0') != std::string::npos || bytes.empty()) {
        return "a written report is not text: " + file.filename().string();
      }
    }
    inside = std::move(now);
    return {};
  }

  std::uint64_t seed_;
  std::vector<std::uint64_t> actions_;
  RunOptions options_;
};

// Shortens a failing list of actions while it still fails: the prefix up to
// the failure, then chunks and single actions left out.
inline std::vector<std::uint64_t> Shorten(std::uint64_t seed, std::vector<std::uint64_t> actions,
                                          const Outcome& first, RunOptions options,
                                          Outcome& last) {
  // Gives the caller an outcome to describe even if no shorter list fails.
  last = first;
  // Actions after the failed one were never done, so a failure at index 7 of 300 keeps 8 actions.
  // A failure at closing has the list's size as its index and keeps them all.
  if (first.failed_at < actions.size())
    actions.resize(first.failed_at + 1);
  // The same failure, not another one met on the way.
  auto fails = [&](const std::vector<std::uint64_t>& tried) {
    // Each try is a whole new run with fresh files and a new window, so nothing is carried over
    // from the try before.
    Outcome o = Monkey(seed, tried, options).Run();
    // The texts must match exactly, so a row count or file name within them counts as part of the
    // failure.
    if (o.failure != first.failure)
      return false;
    last = o;
    return true;
  };
  // Eight actions are tried with chunks of 4, 2 and 1. A list of one action gives a chunk of 0 and
  // is returned as it is.
  for (std::size_t chunk = actions.size() / 2; chunk >= 1; chunk /= 2) {
    for (std::size_t start = 0; start + chunk <= actions.size();) {
      std::vector<std::uint64_t> tried(actions.begin(), actions.begin() + start);
      tried.insert(tried.end(), actions.begin() + start + chunk, actions.end());
      // After a success start stays where it is, because the following actions have moved up into
      // the gap. An empty list is not tried.
      if (!tried.empty() && fails(tried))
        actions = std::move(tried);
      else
        start += chunk;
    }
  }
  return actions;
}

// Prints the actions separated by commas, in the form the replay variable reads back, followed by
// the steps. A replay needs the seed as well, since it decides the files and the panel.
inline std::string Describe(std::uint64_t seed, const std::vector<std::uint64_t>& actions,
                            const Outcome& outcome) {
  std::ostringstream out;
  out << "seed " << seed << ": " << outcome.failure << " after action " << outcome.failed_at
      << "\nactions (JOURNEX_MONKEY_REPLAY=";
  for (std::size_t i = 0; i < actions.size(); ++i)
    out << (i ? "," : "") << actions[i];
  out << "):\n";
  // The step numbers match the action indexes, and the closing step, when reached, is numbered one
  // past the last action.
  for (std::size_t i = 0; i < outcome.steps.size(); ++i)
    out << "  " << i << ": " << outcome.steps[i] << "\n";
  return out.str();
}

}  // namespace journex::app::monkey
