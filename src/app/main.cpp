// journex: the desktop program. Start-up in order: the application, the
// main window, the About dialog, the settings dialog (which loads
// "Settings.set" from the working folder); then the window runs until it
// is closed.
#include <QApplication>
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <exception>
#include <filesystem>

#include "files/line_io.hpp"
#include "base/version.hpp"
#include "main_window.hpp"
#include "qt_text.hpp"
#include "translations.hpp"

namespace {

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

void NameTheProgram() {
  QCoreApplication::setApplicationName(QStringLiteral("journex"));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(
      journex::kVersion.data(), static_cast<qsizetype>(journex::kVersion.size())));
  QCoreApplication::setOrganizationName(QStringLiteral("journex"));
}

// For the start-up benchmark: with JOURNEX_QUIT_AFTER_FIRST_PAINT set, the
// program ends as soon as its main window has been drawn once, so that the
// time from launch to the first paint can be measured from outside.
class QuitAfterFirstPaint final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  journex::IgnoreFileSizeLimitSignal();
  NameTheProgram();
  QCommandLineParser parser;
  parser.setApplicationDescription(
      Utf8("Журнал событий прибора О-340: чтение журнала по последовательному порту, "
           "файлы журнала, фильтры и архив."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption port_option(
      QStringList{QStringLiteral("p"), QStringLiteral("port")},
      Utf8("Добавить последовательный порт DEVICE (например /dev/ttyUSB0) в список "
           "портов и выбрать его."),
      QStringLiteral("DEVICE"));
  parser.addOption(port_option);
  const QCommandLineOption start_in_option(
      QStringLiteral("start-in"),
      Utf8("Работать в папке DIR (в ней хранится Settings.set), как при запуске из меню; "
           "так файлы журнала открываются двойным щелчком в Windows."),
      QStringLiteral("DIR"));
  parser.addOption(start_in_option);
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      Utf8("Файл журнала (*.mes), который открыть, как это делает «Открыть файл» "
           "(так его открывает двойной щелчок в файловом менеджере)."),
      QStringLiteral("[FILE]"));

  // The help and the version are printed before any window exists, so
  // they work where no display can be reached (over ssh, in a package
  // check). Everything else is read once Qt has taken its own options.
  const QStringList asks_terminal = {QStringLiteral("-h"),     QStringLiteral("--help"),
                                     QStringLiteral("-?"),     QStringLiteral("-help"),
                                     QStringLiteral("--help-all"), QStringLiteral("-v"),
                                     QStringLiteral("--version")};
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    if (argument == QStringLiteral("--"))
      break;
    if (asks_terminal.contains(argument)) {
      // Each of these prints and ends the program.
      QCoreApplication terminal(argc, argv);
      if (argument == QStringLiteral("-v") || argument == QStringLiteral("--version"))
        parser.showVersion();
      if (argument == QStringLiteral("--help-all"))
        parser.process(terminal);
      parser.showHelp(0);
    }
  }

  QApplication application(argc, argv);
  journex::app::InstallRussianQtTexts(application);
  // The installed menu entry and icon: the desktop shows them for the window.
  QGuiApplication::setDesktopFileName(QStringLiteral("journex"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("journex")));
  parser.process(application);
  // A journal file named relative to the folder the program was started
  // in, before it moves to the folder it works in.
  const QStringList files = parser.positionalArguments();
  const QString file_given =
      files.isEmpty() ? QString() : QFileInfo(files.constFirst()).absoluteFilePath();
  if (parser.isSet(start_in_option)) {
    // A folder that is not there (removed since the install) leaves the
    // program where it was started.
    std::error_code ec;
    std::filesystem::current_path(journex::app::PathFromQString(parser.value(start_in_option)), ec);
  }

  try {
    journex::app::MainWindowOptions options;
    for (const QString& device : parser.values(port_option))
      options.extra_ports.push_back(device.toStdString());
    journex::app::MainWindow window(journex::LocalToday(), options);
    const std::string settings_error = window.CreateDialogs(std::filesystem::current_path());
    QuitAfterFirstPaint quit_after_first_paint;
    if (qEnvironmentVariableIsSet("JOURNEX_QUIT_AFTER_FIRST_PAINT"))
      window.installEventFilter(&quit_after_first_paint);
    window.show();
    if (!settings_error.empty()) {
      QTimer::singleShot(0, &window, [&window, settings_error] {
        QMessageBox::critical(&window, QStringLiteral("Journex-KUZ"),
                              journex::app::FromCp1251(settings_error));
      });
    }
    // A journal file given to the program (the file manager's double
    // click) is opened once the window is up, with Open's messages.
    if (!file_given.isEmpty()) {
      const std::filesystem::path file = journex::app::PathFromQString(file_given);
      QTimer::singleShot(0, &window, [&window, file] { window.OpenJournalFile(file); });
    }
    return application.exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, QStringLiteral("Journex-KUZ"),
                          QString::fromLocal8Bit(error.what()));
    return 1;
  }
}
