#include "settings_dialog.hpp"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "qt_text.hpp"

namespace journex::app {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

}  // namespace

SettingsDialog::SettingsDialog(SettingsDialogModel& model, Commands& commands, QWidget* parent)
    : QDialog(parent), model_(model), commands_(commands) {
  setObjectName(QStringLiteral("ArchiveSetForm"));
  setWindowTitle(Text("Общие настройки"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowContextHelpButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);

  auto* group = new QGroupBox(Text("Для сохранения архива событий:"), this);
  group->setObjectName(QStringLiteral("ArchiveGroup"));
  auto* grid = new QGridLayout(group);

  auto* days_caption =
      new QLabel(Text("При синхронизации журнала сохранять события за последние "), group);
  archive_length_ = new QLineEdit(group);
  archive_length_->setObjectName(QStringLiteral("ArchiveLength"));
  archive_length_->setAccessibleName(days_caption->text().trimmed());
  archive_length_->setMaxLength(10);
  days_caption->setBuddy(archive_length_);
  auto* spin = new QWidget(group);
  spin->setObjectName(QStringLiteral("UpDownArchLeng"));
  auto* spin_layout = new QVBoxLayout(spin);
  spin_layout->setContentsMargins(0, 0, 0, 0);
  spin_layout->setSpacing(0);
  up_ = new QToolButton(spin);
  up_->setObjectName(QStringLiteral("UpDownArchLengUp"));
  up_->setArrowType(Qt::UpArrow);
  up_->setAccessibleName(Text("Больше дней"));
  up_->setAutoRepeat(true);
  down_ = new QToolButton(spin);
  down_->setObjectName(QStringLiteral("UpDownArchLengDown"));
  down_->setArrowType(Qt::DownArrow);
  down_->setAccessibleName(Text("Меньше дней"));
  down_->setAutoRepeat(true);
  for (QToolButton* button : {up_, down_}) {
    button->setFocusPolicy(Qt::NoFocus);  // the edit keeps the focus; arrow keys step too
    button->setFixedHeight(archive_length_->sizeHint().height() / 2);
    spin_layout->addWidget(button);
  }
  auto* days_row = new QHBoxLayout;
  days_row->addWidget(archive_length_);
  days_row->addWidget(spin);
  days_row->addWidget(new QLabel(Text("дней"), group));
  days_row->addStretch(1);
  grid->addWidget(days_caption, 0, 0);
  grid->addLayout(days_row, 0, 1);

  auto* type_caption =
      new QLabel(Text("Выбрать тип архивного файла для печати и просмотра"), group);
  ext_value_ = new QComboBox(group);
  ext_value_->setObjectName(QStringLiteral("ExtValue"));
  ext_value_->setAccessibleName(type_caption->text());
  for (const std::string& item : ReportTypeItems())
    ext_value_->addItem(FromCp1251(item));
  type_caption->setBuddy(ext_value_);
  grid->addWidget(type_caption, 1, 0);
  grid->addWidget(ext_value_, 1, 1, Qt::AlignLeft);

  auto* name_caption = new QLabel(Text("Название архивного файла"), group);
  auto* name = new QLineEdit(QStringLiteral("Archive_Journex-KUZ"), group);
  name->setObjectName(QStringLiteral("Edit1"));
  name->setAccessibleName(name_caption->text());
  name->setEnabled(false);
  name_caption->setBuddy(name);
  grid->addWidget(name_caption, 2, 0);
  grid->addWidget(name, 2, 1);

  auto* confirm = new QPushButton(QStringLiteral("OK"), this);
  confirm->setObjectName(QStringLiteral("Confirm"));
  // Enter confirms the dialog from any control, the days edit among them.
  confirm->setAutoDefault(false);
  confirm->setDefault(true);
  auto* cancel = new QPushButton(Text("Отмена "), this);
  cancel->setObjectName(QStringLiteral("CancelBut"));
  cancel->setAccessibleName(Text("Отмена"));
  cancel->setAutoDefault(false);
  auto* help = new QPushButton(Text("Помощь"), this);
  help->setObjectName(QStringLiteral("HelpBut"));
  help->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(confirm);
  buttons->addWidget(cancel);
  buttons->addWidget(help);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Every change of the edit's text reaches the model, however it is made
  // (keys, pasting, the accessibility layer's text setting); the spin
  // position follows it. The program's own updates are not passed back.
  connect(archive_length_, &QLineEdit::textChanged, this,
          [this](const QString& text) { model_.SetDaysText(ToCp1251(text)); });
  archive_length_->installEventFilter(this);
  connect(up_, &QToolButton::clicked, this, [this] { Spin(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { Spin(-1); });
  connect(ext_value_, &QComboBox::currentIndexChanged, this,
          [this](int index) { model_.SelectReportType(index); });
  connect(confirm, &QPushButton::clicked, this, &SettingsDialog::Confirm);
  connect(cancel, &QPushButton::clicked, this, &SettingsDialog::Cancel);
  connect(help, &QPushButton::clicked, this, &SettingsDialog::HelpRequested);

  setTabOrder(archive_length_, ext_value_);
  setTabOrder(ext_value_, confirm);
  setTabOrder(confirm, cancel);
  setTabOrder(cancel, help);
  ShowModel();
}

void SettingsDialog::ShowModel() {
  ShowDaysText();
  const QSignalBlocker block(ext_value_);
  ext_value_->setCurrentIndex(model_.ReportIndex());
}

void SettingsDialog::ShowDaysText() {
  const QString text = FromCp1251(model_.DaysText());
  if (archive_length_->text() == text)
    return;
  const QSignalBlocker block(archive_length_);
  archive_length_->setText(text);
}

void SettingsDialog::Spin(int step) {
  model_.Spin(step);
  ShowDaysText();
}

void SettingsDialog::CheckDaysEdit() {
  if (validating_)
    return;
  validating_ = true;
  // A text that is not a number stays in the edit as typed.
  if (commands_.DaysEditLeft())
    ShowDaysText();
  validating_ = false;
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == archive_length_) {
    if (event->type() == QEvent::FocusOut) {
      // Only a move of the focus to another control of the dialog is a
      // leaving of the edit; a box or another window taking it is not.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        CheckDaysEdit();
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        Spin(key == Qt::Key_Up ? +1 : -1);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool SettingsDialog::event(QEvent* event) {
  // The help button of the caption opens the dialog's help topic.
  if (event->type() == QEvent::EnterWhatsThisMode) {
    QWhatsThis::leaveWhatsThisMode();
    emit HelpRequested();
    return true;
  }
  return QDialog::event(event);
}

void SettingsDialog::showEvent(QShowEvent* event) {
  ShowModel();
  archive_length_->setFocus(Qt::OtherFocusReason);
  QDialog::showEvent(event);
}

void SettingsDialog::Confirm() {
  // However OK is pressed (Enter, the mouse, the accessibility layer), the
  // text the edit shows is checked and stored; a text that is not a number
  // keeps the dialog open with the text as typed.
  validating_ = true;
  const Outcome outcome = commands_.ConfirmSettings();
  validating_ = false;
  ShowModel();
  if (outcome == Outcome::kFailed) {
    archive_length_->setFocus(Qt::OtherFocusReason);
    return;
  }
  accept();
}

void SettingsDialog::Cancel() {
  model_.Cancel();
  ShowModel();
  QDialog::reject();
}

void SettingsDialog::reject() {
  // The close box and Escape: the stored values are shown again.
  model_.Close();
  ShowModel();
  QDialog::reject();
}

}  // namespace journex::app
