// journex: the desktop program. Start-up in order: the application, the
// main window, the About dialog, the settings dialog (which loads
// "Settings.set" from the working folder); then the window runs until it
// is closed.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <exception>
#include <filesystem>

#include "files/line_io.hpp"
#include "base/version.hpp"
#include "main_window.hpp"
#include "qt_text.hpp"

int main(int argc, char** argv) {
  journex::IgnoreFileSizeLimitSignal();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("journex"));
  QApplication::setApplicationVersion(QString::fromUtf8(
      journex::kVersion.data(), static_cast<qsizetype>(journex::kVersion.size())));
  QApplication::setOrganizationName(QStringLiteral("journex"));
  // The installed menu entry and icon: the desktop shows them for the window.
  QGuiApplication::setDesktopFileName(QStringLiteral("journex"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("journex")));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QString::fromUtf8("Журнал событий прибора О-340: чтение журнала по последовательному порту, "
                        "файлы журнала, фильтры и архив."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption port_option(
      QStringList{QStringLiteral("p"), QStringLiteral("port")},
      QString::fromUtf8("Добавить последовательный порт DEVICE (например /dev/ttyUSB0) в список "
                        "портов и выбрать его."),
      QStringLiteral("DEVICE"));
  parser.addOption(port_option);
  parser.process(application);

  try {
    journex::app::MainWindowOptions options;
    for (const QString& device : parser.values(port_option))
      options.extra_ports.push_back(device.toStdString());
    journex::app::MainWindow window(journex::LocalToday(), options);
    const std::string settings_error = window.CreateDialogs(std::filesystem::current_path());
    window.show();
    if (!settings_error.empty()) {
      QTimer::singleShot(0, &window, [&window, settings_error] {
        QMessageBox::critical(&window, QStringLiteral("Journex-KUZ"),
                              journex::app::FromCp1251(settings_error));
      });
    }
    return application.exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, QStringLiteral("Journex-KUZ"),
                          QString::fromLocal8Bit(error.what()));
    return 1;
  }
}
