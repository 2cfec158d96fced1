// The site book on a PostgreSQL server in the window: the URI built from
// the book dialog's fields, a Cyrillic site imported through the window
// into the test server's book over TLS (verify-full), the password asked
// when the server wants it and kept nowhere, and a server that never
// answers: the window goes on meanwhile and offers the local book.
#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include "qt_text.hpp"
#include "site_book_place.hpp"
#include "store/book_backends.hpp"
#include "window_fixture.hpp"

#ifndef _WIN32
#include "link/tcp_far_end.hpp"
#endif

namespace journex::app::test {
namespace {

using journex::test::ServerSql;
using journex::test::TestServer;

// What libpq itself reads from a URI: host, port, dbname and user.
ServerFields AsLibpqReadsIt(const std::string& uri) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
  if (options == nullptr) {
    ADD_FAILURE() << uri << ": " << (error != nullptr ? error : "");
    PQfreemem(error);
    return {};
  }
  ServerFields fields;
  for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
    const std::string value = option->val != nullptr ? option->val : "";
    const std::string keyword = option->keyword;
    if (keyword == "host")
      fields.host = value;
    else if (keyword == "port")
      fields.port = value;
    else if (keyword == "dbname")
      fields.database = value;
    else if (keyword == "user")
      fields.user = value;
    else if (!value.empty())
      ADD_FAILURE() << uri << " sets " << keyword << "=" << value;
  }
  PQconninfoFree(options);
  return fields;
}

TEST(ServerUri, WhatIsTypedReachesLibpqWhole) {
  const ServerFields cases[] = {
      {.host = "db.example.org", .port = "5432", .database = "journex", .user = "ivanov"},
      {.host = "127.0.0.1", .port = "", .database = "", .user = ""},
      // Characters that end a part or start another in a URI or a
      // conninfo string.
      {.host = "server", .port = "6432", .database = "база объектов", .user = "Иванов И.И."},
      {.host = "host", .port = "1", .database = "a'b\"c d", .user = "who@where:pass/x?y=z&w#"},
      {.host = "host", .port = "", .database = "100%", .user = "sslmode=disable"},
      {.host = "/var/run/postgresql", .port = "", .database = "d", .user = "u"},
      {.host = "::1", .port = "5433", .database = "d", .user = " spaced "},
  };
  for (const ServerFields& fields : cases) {
    const std::string uri = ServerUri(fields);
    SCOPED_TRACE(uri);
    EXPECT_TRUE(IsServerLocation(uri));
    EXPECT_EQ(AsLibpqReadsIt(uri), fields);
    // The dialog shows them again as typed.
    EXPECT_EQ(ServerFieldsOf(uri), fields);
  }
  // What the window shows: no password of a URI, no file for a server.
  EXPECT_EQ(ShownBookLocation("postgresql://ivanov:secret@db:5432/journex"), "ivanov@db:5432/journex");
  EXPECT_EQ(ShownBookLocation(ServerUri({.host = "db", .port = "", .database = "журнал",
                                         .user = "Иванов"})),
            "Иванов@db/журнал");
  EXPECT_EQ(ShownBookLocation("/home/user/sites.db"), "/home/user/sites.db");
  EXPECT_EQ(ShownBookLocation("host=db password=secret").find("secret"), std::string::npos);
  EXPECT_EQ(ServerFieldsOf("/home/user/sites.db"), std::nullopt);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The window on a server's book, as the program starts it.
class ServerWindow : public ::testing::Test {
 protected:
  void Start(const std::string& location, bool remember = false) {
    window_.reset();
    dialogs = std::make_unique<AnsweringDialogs>(log);
    MainWindowOptions options;
    options.list_machine_ports = false;
    options.clock = [] { return CalendarDate{2027, 3, 5}; };
    if (!remember)
      options.book_location = location;
    options.local_book = local.path() / "местная.db";
    window_ = std::make_unique<MainWindow>(CalendarDate{2026, 12, 17}, options, dialogs.get());
    window_->CreateDialogs(settings_dir.path());
    window_->show();
  }
  // Until the connection has ended (at most `seconds`).
  bool Connected(int seconds = 30) {
    return QTest::qWaitFor([this] { return !window_->ConnectingToServer(); }, seconds * 1000) &&
           window_->Book(false) != nullptr;
  }
  // A Cyrillic site, imported from a journal file of three events through
  // the window's own "Импорт в объект..." (the site named in its question).
  void ImportSite(const std::string& name) {
    std::string text = "3\r\n";
    for (const char* time : {"10:00:00", "11:00:00", "12:00:00"})
      text += Ru("07.04.13R") + time + Ru("RВзятRраздел №1 Rпо коду №1RR") + "\r\n";
    {
      std::ofstream out(dir.path() / "журнал.mes", std::ios::binary);
      out << text;
    }
    dialogs->file_sets.push_back({dir.path() / "журнал.mes"});
    dialogs->answers = {true, true};
    WhenModalShown([name](QWidget* modal) {
      auto* question = qobject_cast<QInputDialog*>(modal);
      ASSERT_NE(question, nullptr);
      question->setTextValue(QString::fromStdString(name));
      question->accept();
    });
    window_->findChild<QAction*>(QStringLiteral("ImportSite"))->trigger();
    QApplication::processEvents();
  }

  journex::test::TempDir settings_dir;
  journex::test::TempDir local;
  journex::test::TempDir dir;
  std::vector<std::string> log;
  std::unique_ptr<AnsweringDialogs> dialogs;
  std::unique_ptr<MainWindow> window_;
};

// The test server's book, verified against the run's own authority: in
// the schema the caller made (JOURNEX_TEST_PG_SCHEMA, left for it to read
// back), else in one made and dropped here.
class TestServerBook {
 public:
  TestServerBook() {
    schema_ = Environment("JOURNEX_TEST_PG_SCHEMA");
    if (schema_.empty()) {
      schema_ = journex::test::UniqueServerName("journex_window_");
      ServerSql("CREATE SCHEMA " + schema_);
      own_ = true;
    }
  }
  ~TestServerBook() {
    if (own_)
      ServerSql("DROP SCHEMA " + schema_ + " CASCADE");
  }
  std::string Location() const {
    return TestServer() + "?sslmode=verify-full&sslrootcert=" + Environment("JOURNEX_TEST_PG_CA") +
           "&options=-csearch_path%3D" + schema_;
  }

 private:
  std::string schema_;
  bool own_ = false;
};

TEST_F(ServerWindow, ACyrillicSiteImportedThroughTheWindowIsOnTheServer) {
  if (TestServer().empty() || Environment("JOURNEX_TEST_PG_CA").empty())
    GTEST_SKIP() << journex::test::kNoTestServer;
  const TestServerBook book;
  Start(book.Location());
  ASSERT_TRUE(Connected()) << ::testing::PrintToString(log);
  EXPECT_EQ(window_->BookLocation(), book.Location());
  const std::string name = "Склад №2 (окно)";
  ImportSite(name);
  std::optional<Site> site = window_->Book(false)->FindSite(name);
  ASSERT_TRUE(site) << ::testing::PrintToString(log);
  EXPECT_EQ(window_->Book(false)->Span(site->id).count, 3);
  EXPECT_NE(window_->findChild<QComboBox*>(QStringLiteral("SiteChoice"))
                ->findText(QString::fromStdString(name)),
            -1);
  window_.reset();
  // Another connection finds it as the window left it.
  std::unique_ptr<SiteBook> again = OpenPostgresBook(book.Location());
  site = again->FindSite(name);
  ASSERT_TRUE(site);
  EXPECT_EQ(again->Span(site->id).count, 3);
}

// The test server's password, from its libpq password file.
std::string TestPassword() {
  std::ifstream in(PathFromUtf8(Environment("PGPASSFILE")));
  std::string line;
  std::getline(in, line);
  return line.substr(line.rfind(':') + 1);
}

bool FileHolds(const fs::path& file, const std::string& text) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find(text) != std::string::npos;
}

TEST_F(ServerWindow, APasswordTypedIsUsedAndKeptNowhere) {
  if (TestServer().empty() || Environment("PGPASSFILE").empty())
    GTEST_SKIP() << journex::test::kNoTestServer;
  const std::string password = TestPassword();
  ASSERT_GE(password.size(), 8u);
  // A database whose name needs quoting in SQL and escaping in a URI.
  const std::string database = journex::test::UniqueServerName("журнал '№ ");
  ServerSql("CREATE DATABASE \"" + database + "\"");
  // The user's program settings, of a program of the test's own (without
  // a name, Windows' registry keeps nothing).
  QStandardPaths::setTestModeEnabled(true);
  const QString organization = QCoreApplication::organizationName();
  const QString application = QCoreApplication::applicationName();
  QCoreApplication::setOrganizationName(QStringLiteral("journex-test"));
  QCoreApplication::setApplicationName(QStringLiteral("server-book-test"));
  QSettings().setValue(QStringLiteral("sites/book"),
                       QString::fromStdString(Utf8FromPath(local.path() / "прежняя.db")));
  // libpq finds no password: the server's question comes to the window.
  const std::string passfile = Environment("PGPASSFILE");
  qunsetenv("PGPASSFILE");
  qunsetenv("PGPASSWORD");
  Start({}, /*remember=*/true);
  EXPECT_EQ(window_->BookPath(), local.path() / "прежняя.db");
  ServerFields fields = *ServerFieldsOf(TestServer());
  fields.database = database;
  dialogs->passwords.push_back(password);
  WhenModalShown([&fields](QWidget* modal) {
    auto set = [modal](const char* name, const std::string& text) {
      auto* edit = modal->findChild<QLineEdit*>(QString::fromLatin1(name));
      ASSERT_NE(edit, nullptr) << name;
      edit->setText(QString::fromStdString(text));
    };
    set("ServerHost", fields.host);
    set("ServerPort", fields.port);
    set("ServerDatabase", fields.database);
    set("ServerUser", fields.user);
    modal->findChild<QPushButton*>(QStringLiteral("ConnectServer"))->click();
  });
  window_->findChild<QAction*>(QStringLiteral("SiteBookItem"))->trigger();
  const bool connected = Connected();
  qputenv("PGPASSFILE", QByteArray::fromStdString(passfile));
  ASSERT_TRUE(connected) << ::testing::PrintToString(log);
  ASSERT_EQ(dialogs->Logged("password").size(), 1u);
  EXPECT_NE(dialogs->Logged("password")[0].find(fields.user), std::string::npos);
  EXPECT_EQ(window_->BookLocation(), ServerUri(fields));
  ImportSite("Объект с паролем");
  ASSERT_TRUE(window_->Book(false)->FindSite("Объект с паролем"));
  window_.reset();

  // Remembered: the server, without the password.
  QSettings settings;
  settings.sync();
  EXPECT_EQ(settings.value(QStringLiteral("sites/book")).toString().toStdString(),
            ServerUri(fields));
  for (const QString& key : settings.allKeys())
    EXPECT_FALSE(settings.value(key).toString().contains(QString::fromStdString(password)))
        << Utf8(key);
  // (On Windows the settings are in the registry, not a file.)
  std::vector<fs::path> written = {PathFromQString(settings.fileName())};
  for (const fs::path& folder : {settings_dir.path(), local.path(), dir.path()})
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
        written.push_back(entry.path());
  for (const fs::path& file : written)
    EXPECT_FALSE(FileHolds(file, password)) << file;
  settings.remove(QStringLiteral("sites/book"));
  QCoreApplication::setOrganizationName(organization);
  QCoreApplication::setApplicationName(application);
  QStandardPaths::setTestModeEnabled(false);
  ServerSql("DROP DATABASE \"" + database + "\"");
}

#ifndef _WIN32
TEST_F(ServerWindow, AServerThatNeverAnswersLeavesTheWindowGoingAndTheLocalBookOffered) {
  // A listener that takes connections and says nothing: libpq waits for
  // its answer until connect_timeout.
  journex::test::TcpFarEnd silent;
  const std::string location = "postgresql://nobody@127.0.0.1:" + std::to_string(silent.port()) +
                                "/journex?connect_timeout=2&sslmode=disable";
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(50);
  Start(location);
  // The window is there at once, connecting.
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(window_->ConnectingToServer());
  // What needs the book meanwhile is told so, and does not wait.
  window_->findChild<QAction*>(QStringLiteral("SitesItem"))->trigger();
  EXPECT_EQ(window_->Sites(), nullptr);
  ASSERT_EQ(dialogs->Logged("message").size(), 1u);
  EXPECT_EQ(dialogs->Logged("message")[0].rfind("Идёт подключение к серверу базы объектов "
                                               "nobody@127.0.0.1:",
                                               0),
            0u);
  dialogs->answers = {true};  // the local book
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->ConnectingToServer(); }, 20000));
  // The event loop ran all along: the timer kept firing.
  EXPECT_GE(ticks, 20);
  const std::vector<std::string> asked = dialogs->Logged("ask");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("Ошибка базы объектов ", 0), 0u) << asked[0];
  EXPECT_NE(asked[0].find("нет связи с сервером"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("Использовать локальную базу объектов " +
                          Utf8FromPath(local.path() / "местная.db") + "?"),
            std::string::npos)
      << asked[0];
  EXPECT_EQ(window_->BookPath(), local.path() / "местная.db");
  window_->findChild<QAction*>(QStringLiteral("SitesItem"))->trigger();
  EXPECT_NE(window_->Sites(), nullptr);
  EXPECT_TRUE(fs::exists(local.path() / "местная.db"));
}

TEST_F(ServerWindow, AFileChosenWhileConnectingWinsOverTheServer) {
  journex::test::TcpFarEnd silent;
  Start("postgresql://nobody@127.0.0.1:" + std::to_string(silent.port()) +
        "/journex?connect_timeout=2&sslmode=disable");
  ASSERT_TRUE(window_->ConnectingToServer());
  const fs::path chosen = dir.path() / "другая.db";
  dialogs->files.push_back(chosen);
  WhenModalShown([](QWidget* modal) {
    modal->findChild<QPushButton*>(QStringLiteral("NewSiteBook"))->click();
  });
  window_->findChild<QAction*>(QStringLiteral("SiteBookItem"))->trigger();
  EXPECT_EQ(window_->BookPath(), chosen);
  EXPECT_FALSE(window_->ConnectingToServer());
  // The server's time runs out later, and nothing more is said or changed.
  QTest::qWait(2500);
  EXPECT_EQ(window_->BookPath(), chosen);
  EXPECT_TRUE(dialogs->Logged("ask").empty());
  EXPECT_TRUE(dialogs->Logged("error").empty());
}
#endif

}  // namespace
}  // namespace journex::app::test
