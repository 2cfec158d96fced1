// The main window under test: every box and file dialog answered by the
// test, every status text and box recorded in one list in the order shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/scripted_dialogs.hpp"
#include "base/text.hpp"
#include "main_window.hpp"
#include "support/test_support.hpp"

namespace journex::app::test {

namespace fs = std::filesystem;

// The boxes and file dialogs of the window under test: the window shows
// its status texts and progress itself, and hands these on.
using AnsweringDialogs = journex::test::ScriptedDialogs;

inline std::string Utf8(const QString& text) {
  return text.toStdString();
}

// A window as the program starts it, on 17 December 2026, with its
// settings read from an empty folder.
class WindowTest : public ::testing::Test {
 protected:
  explicit WindowTest(std::vector<std::string> extra_ports = {}) { Start(std::move(extra_ports)); }

  void Start(std::vector<std::string> extra_ports) {
    window_.reset();
    log.clear();
    dialogs = std::make_unique<AnsweringDialogs>(log);
    MainWindowOptions options;
    options.extra_ports = std::move(extra_ports);
    options.list_machine_ports = false;
    options.clock = [] { return CalendarDate{2027, 3, 5}; };
    // A book of the test's own, made when a test first needs it.
    options.site_book = settings_dir.path() / "sites.db";
    window_ = std::make_unique<MainWindow>(CalendarDate{2026, 12, 17}, options, dialogs.get());
    settings_error = window_->CreateDialogs(settings_dir.path());
    QObject::connect(window_.get(), &MainWindow::StatusTextShown,
                     [this](const QString& text) { log.push_back("status: " + Utf8(text)); });
    window_->show();
    Settle();
  }
  // Lets the window lay out what it has just been told to show.
  static void Settle() { QApplication::processEvents(); }

  MainWindow& window() { return *window_; }
  template <typename T = QWidget>
  T* Find(const char* name) {
    T* found = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void Click(const char* name) {
    Settle();
    QAbstractButton* button = Find<QAbstractButton>(name);
    // A check box takes clicks on its box and caption, at its left.
    const QPoint at = qobject_cast<QCheckBox*>(button) != nullptr
                          ? QPoint(button->height() / 2, button->height() / 2)
                          : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
  }
  QTabWidget* Tabs() { return Find<QTabWidget>("PageControl1"); }
  // The entries of the log of one kind ("status", "message", ...).
  std::vector<std::string> Logged(const std::string& kind) const {
    std::vector<std::string> found;
    for (const std::string& entry : log)
      if (entry.rfind(kind + ": ", 0) == 0)
        found.push_back(entry.substr(kind.size() + 2));
    return found;
  }

  journex::test::TempDir settings_dir;
  journex::test::TempDir dir;
  std::vector<std::string> log;
  std::unique_ptr<AnsweringDialogs> dialogs;
  std::string settings_error;

 private:
  std::unique_ptr<MainWindow> window_;
};

// Runs `inspect` on the modal dialog that the next step opens, then closes
// it (without a person, an open modal dialog would wait for ever).
inline void WhenModalShown(std::function<void(QWidget*)> inspect, int attempts = 500) {
  QTimer::singleShot(10, [inspect, attempts] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
      if (attempts > 0)
        WhenModalShown(inspect, attempts - 1);
      return;
    }
    inspect(modal);
    modal->close();
  });
}

}  // namespace journex::app::test
