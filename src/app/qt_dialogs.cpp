/*
 * Puts the program's messages, questions, file choices and password prompt on the screen as modal
 * Qt dialogs and returns the answers. Each of these methods first passes the call to the
 * substitute, when there is one, and then makes no widget of its own. Texts arrive in Windows-1251
 * and are converted for Qt; chosen files go back as paths. A cancelled choice is an empty optional
 * or an empty list. The only thing kept from one call to the next is the name last opened through
 * the single-file dialog.
 */
#include "qt_dialogs.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include "qt_text.hpp"

namespace journex::app {
namespace {

// The caption of the program's own messages and error reports.
QString MessageCaption() {
  return QStringLiteral("Journex-KUZ");
}

// A question with Yes and No; `preferred` is what Enter answers.
bool AskInBox(QWidget* parent, const std::string& question, QMessageBox::StandardButton preferred) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Attention"), FromCp1251(question),
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(preferred);
  // Escape and the close box act as No here, because No is the box's only negative button.
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

QWidget* QtDialogs::Owner() const {
  QWidget* active = QApplication::activeWindow();
  return active != nullptr ? active : parent_;
}

void QtDialogs::Message(const std::string& text) {
  if (answers_ != nullptr)
    return answers_->Message(text);
  QMessageBox box(QMessageBox::NoIcon, MessageCaption(), FromCp1251(text), QMessageBox::Ok,
                  Owner());
  box.exec();
}

void QtDialogs::Error(const std::string& text) {
  if (answers_ != nullptr)
    return answers_->Error(text);
  QMessageBox box(QMessageBox::Critical, MessageCaption(), FromCp1251(text), QMessageBox::Ok,
                  Owner());
  box.exec();
}

bool QtDialogs::Ask(const std::string& question) {
  if (answers_ != nullptr)
    return answers_->Ask(question);
  // Enter agrees, unlike in AskBeforeLoss.
  return AskInBox(Owner(), question, QMessageBox::Yes);
}

bool QtDialogs::AskBeforeLoss(const std::string& question) {
  if (answers_ != nullptr)
    return answers_->AskBeforeLoss(question);
  // Enter answers No, so a key pressed in haste does not agree to the loss.
  return AskInBox(Owner(), question, QMessageBox::No);
}

std::optional<std::filesystem::path> QtDialogs::ChooseFile(const FileDialogRequest& request) {
  if (answers_ != nullptr)
    return answers_->ChooseFile(request);
  QFileDialog dialog(Owner(), FromCp1251(request.title));
  dialog.setAcceptMode(request.mode == FileDialogRequest::kSave ? QFileDialog::AcceptSave
                                                                : QFileDialog::AcceptOpen);
  // A name that does not exist is handed to the command, which says so.
  dialog.setFileMode(QFileDialog::AnyFile);
  const QString suffix = FromCp1251(request.default_suffix);
  // An export without a suffix takes the journal filters, since a filter built from an empty
  // suffix would read "*." and be of no use.
  if (request.purpose == FileDialogRequest::kExportFile && !suffix.isEmpty()) {
    // The exported kind first: "Файлы CSV (*.csv)", "Файлы PDF (*.pdf)", ...
    dialog.setNameFilters({QString::fromUtf8("Файлы %1 (*.%2)").arg(suffix.toUpper(), suffix),
                           QString::fromUtf8(kAllFilesFilter)});
  } else {
    dialog.setNameFilters(
        {QString::fromUtf8(kJournalFilesFilter), QString::fromUtf8(kAllFilesFilter)});
  }
  // Qt adds the suffix only to a name typed without one: with "csv", "report" becomes
  // "report.csv", while "report.txt" stays as it is. An empty suffix adds nothing.
  dialog.setDefaultSuffix(FromCp1251(request.default_suffix));
  if (!request.confirm_overwrite)
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // A name proposed by the request wins. Without one, opening starts from the file opened last,
  // while saving starts with no name.
  QString proposed = FromCp1251(request.proposed_name);
  if (request.mode == FileDialogRequest::kOpen && proposed.isEmpty())
    proposed = last_open_name_;
  if (!proposed.isEmpty())
    dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  // This has to be a copy: selectedFiles returns a temporary list, and a reference into it would
  // dangle after this statement.
  const QString chosen = dialog.selectedFiles().constFirst();
  // Only an accepted choice in open mode is remembered, so a cancelled dialog or a save leaves the
  // earlier name in place.
  if (request.mode == FileDialogRequest::kOpen)
    last_open_name_ = chosen;
  return PathFromQString(chosen);
}

// Returns the index of the chosen item in the request's choices. The button group does the
// bookkeeping: it keeps one button checked at a time and knows each by its id.
std::optional<int> QtDialogs::Choose(const ChoiceRequest& request) {
  if (answers_ != nullptr)
    return answers_->Choose(request);
  QDialog dialog(Owner());
  dialog.setObjectName(QStringLiteral("ChoiceDialog"));
  dialog.setWindowTitle(FromCp1251(request.title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* question = new QLabel(FromCp1251(request.question), &dialog);
  layout->addWidget(question);
  auto* group = new QButtonGroup(&dialog);
  for (std::size_t i = 0; i < request.choices.size(); ++i) {
    auto* choice = new QRadioButton(FromCp1251(request.choices[i]), &dialog);
    choice->setObjectName(QStringLiteral("Choice%1").arg(i));
    // The index serves as the button's id, so checkedId is the answer itself: the third choice
    // gives 2.
    group->addButton(choice, static_cast<int>(i));
    layout->addWidget(choice);
    // A proposed index outside the list matches no button, and the dialog then opens with nothing
    // checked.
    if (static_cast<int>(i) == request.proposed) {
      choice->setChecked(true);
      choice->setFocus(Qt::OtherFocusReason);
    }
  }
  question->setBuddy(group->button(request.proposed));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // checkedId is -1 while no button is checked, so OK without a choice counts as a cancel.
  if (dialog.exec() != QDialog::Accepted || group->checkedId() < 0)
    return std::nullopt;
  return group->checkedId();
}

// Of the request only the title is used: the dialog always opens existing files and offers the
// journal filters, and it neither reads nor changes the name last opened.
std::vector<std::filesystem::path> QtDialogs::ChooseFiles(const FileDialogRequest& request) {
  if (answers_ != nullptr)
    return answers_->ChooseFiles(request);
  QFileDialog dialog(Owner(), FromCp1251(request.title));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(
      {QString::fromUtf8(kJournalFilesFilter), QString::fromUtf8(kAllFilesFilter)});
  std::vector<std::filesystem::path> files;
  if (dialog.exec() != QDialog::Accepted)
    return files;
  for (const QString& chosen : dialog.selectedFiles())
    files.push_back(PathFromQString(chosen));
  return files;
}

// Cancel gives an empty optional, while OK on an empty field gives an empty string, so a caller
// can tell "no password" from "do not connect".
std::optional<std::string> QtDialogs::AskPassword(const std::string& prompt) {
  if (answers_ != nullptr)
    return answers_->AskPassword(prompt);
  QDialog dialog(Owner());
  dialog.setObjectName(QStringLiteral("PasswordDialog"));
  dialog.setWindowTitle(QString::fromUtf8("Пароль"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* caption = new QLabel(QString::fromUtf8("&Пароль для ") + FromCp1251(prompt) + ":", &dialog);
  auto* field = new QLineEdit(&dialog);
  field->setObjectName(QStringLiteral("ServerPassword"));
  field->setEchoMode(QLineEdit::Password);
  field->setAccessibleName(QString::fromUtf8("Пароль"));
  // The buddy makes the caption's mnemonic move the focus to the field.
  caption->setBuddy(field);
  layout->addWidget(caption);
  layout->addWidget(field);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  field->setFocus(Qt::OtherFocusReason);
  const bool given = dialog.exec() == QDialog::Accepted;
  // The text is taken before the field is cleared below. It is UTF-8, unlike the Windows-1251
  // prompt.
  std::string password = given ? field->text().toStdString() : std::string();
  // The field's own copy goes with the dialog; nothing is kept here.
  field->clear();
  if (!given)
    return std::nullopt;
  return password;
}

// Waits without blocking the event loop. The substitute is not consulted, so the wait is real with
// it too. Timers and queued signals are still handled meanwhile, so a caller must expect its state
// to change during the call.
void QtDialogs::Pause(int milliseconds) {
  // The window goes on drawing meanwhile; clicks and keys wait.
  QEventLoop loop;
  // The timer can fire only once the loop below runs, so even a pause of 0 ms cannot lose its quit
  // and hang.
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace journex::app
