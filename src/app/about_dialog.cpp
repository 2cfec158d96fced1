/*
 * Builds a modal dialog of centred labels, a separator line and an OK button, stacked in one
 * vertical layout. Everything happens in the constructor; afterwards Qt's own accept and reject
 * close the dialog. Each widget has an object name, so it can be found or styled from outside.
 */
#include "about_dialog.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace journex::app {
namespace {

// The parent owns the label, so the caller need not delete it. Name and colour are read as
// Latin-1, while the text arrives already decoded.
QLabel* ColouredLabel(const QString& text, const char* name, const char* colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(colour)));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

AboutDialog::AboutDialog(const QString& version, QWidget* main_window) : QDialog(main_window) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QString::fromUtf8("О программе"));
  // CustomizeWindowHint drops the default title bar hints, so just the ones listed here apply. The
  // last flag acts on Windows alone; the layout's size constraint below fixes the size elsewhere
  // too.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  QLabel* name = ColouredLabel(QStringLiteral("Journex-KUZ"), "Label1", "red", this);
  name->setWordWrap(true);
  QFont large = name->font();
  // Scaled from the inherited font, so a 10 pt default gives 22 pt.
  large.setPointSizeF(large.pointSizeF() * 2.2);
  large.setBold(true);
  name->setFont(large);
  layout->addWidget(name);
  layout->addWidget(ColouredLabel(version, "VersionLabel", "red", this));
  layout->addWidget(ColouredLabel(QString::fromUtf8("(для ПО прибора 1_8 и выше, 3_2 и выше)"),
                                  "Label3", "red", this));
  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("Bevel3"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Raised);
  line->setLineWidth(1);
  line->setMidLineWidth(1);
  layout->addWidget(line);
  layout->addWidget(ColouredLabel(
      QString::fromUtf8("По вопросам работоспособности программы обращаться по e-mail: "), "Label2",
      "navy", this));
  QLabel* address = ColouredLabel(QString::fromLatin1(kSupportAddress), "Label4", "navy", this);
  address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  layout->addWidget(address);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // The dialog follows the layout's size hint, so a longer version text widens it although the
  // user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace journex::app
