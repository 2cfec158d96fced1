// File names as users on Windows write them: Cyrillic folders and names
// with blanks, through the window's commands and through its own file
// dialog. The names must reach the disk as the user wrote them, as the
// rest of the system (here Qt's view of the folder) sees them.
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

#include "base/platform.hpp"
#include "qt_dialogs.hpp"
#include "qt_text.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

// The names in a folder as Qt lists them (in UTF-8).
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const QString& name : QDir(QStringFromPath(folder)).entryList(QDir::Files))
    names.push_back(Utf8(name));
  return names;
}

class CyrillicFileNames : public WindowTest {
 protected:
  CyrillicFileNames() {
    folder = dir.path() / PathFromUtf8("архив");
    fs::create_directory(folder);
  }
  // A journal file of three events, written by the test.
  fs::path ThreeEvents(const std::string& utf8_name) {
    const fs::path file = folder / PathFromUtf8(utf8_name);
    std::ofstream out(file, std::ios::binary);
    out << "3\r\n";
    for (const char* time : {"08:00:01", "08:00:02", "08:00:03"})
      out << "17.12.26R" << time << "R" << Ru("Взятие") << "R1R2R3R\r\n";
    return file;
  }
  fs::path folder;
};

TEST_F(CyrillicFileNames, OpenAndSaveAllKeepTheNamesTheUserChose) {
  dialogs->files.push_back(ThreeEvents("Журнал с объекта.mes"));
  Click("LoadButton");
  ASSERT_EQ(window().session().journal.RowCount(), 4);
  EXPECT_EQ(Logged("status").back(), "Чтение журнала из файла (Журнал с объекта.mes) завершено.");

  dialogs->files.push_back(folder / PathFromUtf8("Копия журнала.mes"));
  Click("SaveButton");
  // The status names the report written beside the journal, in full.
  const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
  EXPECT_TRUE(Logged("status").back().ends_with("архив" + separator + "Копия журнала.doc"))
      << Logged("status").back();
  std::vector<std::string> names = NamesIn(folder);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Журнал с объекта.mes", "Копия журнала.doc",
                                             "Копия журнала.mes"}));

  dialogs->files.push_back(folder / PathFromUtf8("Копия журнала.mes"));
  Click("LoadButton");
  EXPECT_EQ(Logged("status").back(), "Чтение журнала из файла (Копия журнала.mes) завершено.");
  EXPECT_EQ(window().session().journal.RowCount(), 4);
}

// The file dialog's choice is the file the user typed, in the folder the
// dialog shows: the path handed to the commands names it.
TEST_F(CyrillicFileNames, TheFileDialogHandsOverTheChosenName) {
  QtDialogs boxes(&window(), {[](const std::string&) {}, [](int) {}, [] {}});
  const fs::path existing = ThreeEvents("Старый журнал.mes");
  WhenModalShown([this](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(QStringFromPath(folder));
    // The name typed into the dialog's name field, as a user does.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromUtf8("Старый журнал.mes"));
    static_cast<QDialog*>(dialog)->accept();
  });
  FileDialogRequest request;
  request.title = Ru("Открыть");
  request.mode = FileDialogRequest::kOpen;
  request.default_suffix = "mes";
  const std::optional<fs::path> chosen = boxes.ChooseFile(request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_TRUE(fs::equivalent(*chosen, existing)) << chosen->u8string().size();
}

}  // namespace
}  // namespace journex::app::test
