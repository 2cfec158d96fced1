/*
 * Shows a book's sites in a searchable table, carries out adding, changing and removing them, and
 * asks for their histories by signal. Refresh reads the book into rows_, ShowRows filters rows_
 * into the table, and UpdateButtons follows the selection. A search makes table rows and rows_
 * differ in index, so the code goes from one to the other by site name. EditUntilTaken runs both
 * adding and changing: once the command succeeds it refreshes, selects the site and emits
 * SitesChanged. The functions at the top turn stored UTC times and event lines into cell text.
 */
#include "sites_window.hpp"

#include <algorithm>

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeZone>
#include <QVBoxLayout>

#include "base/error.hpp"
#include "base/text.hpp"
#include "commands/site_commands.hpp"
#include "qt_text.hpp"
#include "qt_widgets.hpp"

namespace journex::app {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

// An empty time gives an empty cell, and text of another form is shown as it stands rather than
// hidden.
QString LastReadText(const std::string& read_at_utc) {
  if (read_at_utc.empty())
    return {};
  QDateTime at = QDateTime::fromString(FromUtf8(read_at_utc), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!at.isValid())
    return FromUtf8(read_at_utc);
  // The text carries no zone, so parsing takes it for local time. Marking it as UTC keeps the
  // clock reading and changes its meaning; toLocalTime then shifts it, so 09:30:00 is shown as
  // 12:30 where local time is UTC+3.
  at.setTimeSpec(Qt::UTC);
  return at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString LastEventText(const std::string& event_line) {
  // The date, time and event cells of the line, each ended by "R".
  QStringList cells;
  std::size_t from = 0;
  // The test is <= and not <, so a line that ends right after a separator still yields its last,
  // empty cell. Empty cells are removed before joining and leave no double blanks; an empty line
  // gives an empty text.
  for (int cell = 0; cell < 3 && from <= event_line.size(); ++cell) {
    const std::size_t end = event_line.find(kSeparator, from);
    const std::string_view text =
        std::string_view(event_line).substr(from, end == std::string::npos ? std::string::npos
                                                                           : end - from);
    cells.push_back(FromCp1251(text).trimmed());
    if (end == std::string::npos)
      break;
    from = end + 1;
  }
  cells.removeAll(QString());
  return cells.join(QLatin1Char(' '));
}

// ---- the site dialog ----

SiteDialog::SiteDialog(const QString& title, const SiteFields& fields, const QStringList& ports,
                       QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("SiteDialog"));
  setWindowTitle(title);
  auto* form = new QFormLayout;
  // Makes one line edit, adds it to the form and returns it for its member. The accessible name is
  // the caption without "&" and ":", which are there for the shortcut and the eye, not for a
  // screen reader.
  auto add_edit = [this, form](const char* name, const char* caption, const std::string& value) {
    auto* edit = new QLineEdit(FromUtf8(value), this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(Text(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    edit->setMinimumWidth(320);
    form->addRow(Text(caption), edit);
    return edit;
  };
  name_ = add_edit("SiteName", "&Название:", fields.name);
  address_ = add_edit("SiteAddress", "&Адрес:", fields.address);
  contact_ = add_edit("SiteContact", "&Контакт:", fields.contact);
  note_ = add_edit("SiteNote", "П&римечание:", fields.note);
  port_ = new QComboBox(this);
  port_->setObjectName(QStringLiteral("SitePort"));
  // Must come before setCurrentText: an editable box takes any text, while a fixed one would
  // ignore a stored port that is not in the list. The empty first entry lets the user choose no
  // port.
  port_->setEditable(true);
  port_->addItem(QString());
  port_->addItems(ports);
  port_->setCurrentText(FromUtf8(fields.port));
  port_->setAccessibleName(Text("Порт"));
  form->addRow(Text("&Порт:"), port_);
  speed_ = new QComboBox(this);
  speed_->setObjectName(QStringLiteral("SiteSpeed"));
  speed_->addItems({Text("не задана"), Text("1200 бод"), Text("4800 бод")});
  // The entry's position stands for the speed: 1 is 1200, 2 is 4800, and 0 covers every other
  // value. Fields maps the positions back the same way, so a new speed has to be added in the
  // list, here and there.
  speed_->setCurrentIndex(fields.speed == 1200 ? 1 : fields.speed == 4800 ? 2 : 0);
  speed_->setAccessibleName(Text("Скорость"));
  form->addRow(Text("&Скорость:"), speed_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("SiteButtons"));
  buttons->button(QDialogButtonBox::Ok)->setText(Text("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(Text("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

// Reads the controls as they are now, so it can be called after exec has returned. Texts are
// trimmed, which turns a name of blanks alone into an empty one before a command sees it.
SiteFields SiteDialog::Fields() const {
  SiteFields fields;
  fields.name = name_->text().trimmed().toStdString();
  fields.address = address_->text().trimmed().toStdString();
  fields.contact = contact_->text().trimmed().toStdString();
  fields.note = note_->text().trimmed().toStdString();
  fields.port = port_->currentText().trimmed().toStdString();
  fields.speed = speed_->currentIndex() == 1 ? 1200 : speed_->currentIndex() == 2 ? 4800 : 0;
  return fields;
}

// ---- the sites window ----

SitesWindow::SitesWindow(SiteBook& book, Session& session, Dialogs& dialogs, QStringList ports,
                         QWidget* parent)
    : QDialog(parent), book_(book), session_(session), dialogs_(dialogs), ports_(std::move(ports)) {
  setObjectName(QStringLiteral("SitesWindow"));
  setWindowTitle(Text("Объекты"));
  // The window deletes itself when closed, so its creator must not keep using a plain pointer to
  // it. The book, session and dialogs are held by reference and have to outlive it.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* layout = new QVBoxLayout(this);
  auto* search_row = new QHBoxLayout;
  auto* search_label = new QLabel(Text("&Поиск:"), this);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("SiteSearch"));
  search_->setAccessibleName(Text("Поиск объекта"));
  search_->setPlaceholderText(Text("название, адрес, контакт или примечание"));
  search_->setClearButtonEnabled(true);
  search_label->setBuddy(search_);
  search_row->addWidget(search_label);
  search_row->addWidget(search_, 1);
  layout->addLayout(search_row);

  list_ = new QTableWidget(0, kColumnCount, this);
  list_->setObjectName(QStringLiteral("SiteList"));
  list_->setAccessibleName(Text("Список объектов"));
  list_->setHorizontalHeaderLabels({Text("Объект"), Text("Адрес"), Text("Последнее считывание"),
                                    Text("Событий"), Text("Последнее событие")});
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setTabKeyNavigation(false);
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->setWordWrap(false);
  const QFontMetrics metrics = fontMetrics();
  list_->setColumnWidth(kName, metrics.horizontalAdvance(QLatin1Char('x')) * 28);
  list_->setColumnWidth(kAddress, metrics.horizontalAdvance(QLatin1Char('x')) * 32);
  list_->setColumnWidth(kLastRead,
                        metrics.horizontalAdvance(Text("Последнее считывание")) + 16);
  list_->setColumnWidth(kEvents, metrics.horizontalAdvance(Text("Событий")) + 24);
  // Never narrower than the header's own text, whose font may be wider
  // (bold under some styles, as on Windows).
  for (const int column : {kLastRead, kEvents}) {
    list_->setColumnWidth(column, std::max(list_->columnWidth(column),
                                           list_->horizontalHeader()->sectionSizeHint(column)));
  }
  list_->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('x')) * 140, metrics.height() * 18);
  layout->addWidget(list_, 1);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("SiteCount"));
  layout->addWidget(count_);

  auto* buttons = new QHBoxLayout;
  add_ = MakeButton("AddSite", "&Добавить...", this);
  edit_button_ = MakeButton("EditSite", "&Изменить...", this);
  remove_ = MakeButton("RemoveSite", "&Удалить...", this);
  history_ = MakeButton("SiteHistory", "&История", this);
  all_history_ = MakeButton("AllHistories", "История &всех объектов", this);
  close_ = MakeButton("CloseSites", "&Закрыть", this);
  for (QPushButton* button : {add_, edit_button_, remove_, history_, all_history_})
    buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(close_);
  layout->addLayout(buttons);

  // Filtering works on rows_ in memory, so typing in the search field does not read the book
  // again.
  connect(search_, &QLineEdit::textChanged, this, [this] { ShowRows(); });
  connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // Enter and a double click.
  connect(list_, &QTableWidget::activated, this, [this] { OpenHistory(); });
  connect(add_, &QPushButton::clicked, this, &SitesWindow::AddSite);
  connect(edit_button_, &QPushButton::clicked, this, &SitesWindow::EditSite);
  connect(remove_, &QPushButton::clicked, this, &SitesWindow::RemoveSite);
  connect(history_, &QPushButton::clicked, this, &SitesWindow::OpenHistory);
  connect(all_history_, &QPushButton::clicked, this, &SitesWindow::OpenAllHistories);
  connect(close_, &QPushButton::clicked, this, &QDialog::close);

  setTabOrder(search_, list_);
  setTabOrder(list_, add_);
  setTabOrder(add_, edit_button_);
  setTabOrder(edit_button_, remove_);
  setTabOrder(remove_, history_);
  setTabOrder(history_, all_history_);
  setTabOrder(all_history_, close_);
  // Stays after the controls are made, since Refresh goes through ShowRows and UpdateButtons and
  // these use the search field, the table, the count label and the buttons.
  Refresh();
  search_->setFocus(Qt::OtherFocusReason);
}

void SitesWindow::Refresh() {
  // The name is taken before the table is rebuilt, because ShowRows empties it and the selection
  // goes with it.
  const std::string current = CurrentSite();
  rows_.clear();
  try {
    // When reading fails midway, the sites read so far stay in rows_ and are shown after the error
    // is told; when Sites itself throws, the list is empty. The summary is fetched before the site
    // is moved, as it needs the site's id.
    for (Site& site : book_.Sites()) {
      SiteSummary summary = book_.Summary(site.id);
      rows_.push_back({std::move(site), std::move(summary)});
    }
  } catch (const ErrorReport& error) {
    dialogs_.Error(error.Text());
  }
  ShowRows();
  // ShowRows has already made the first row current. This moves back to the earlier site if it is
  // still listed; otherwise the first row stays.
  if (!current.empty())
    SelectSite(current);
}

// Rebuilds the table from rows_, keeping the sites whose name, address, contact or note contains
// the search text, whatever the case. Port and speed are not searched. The selection is lost on
// the way and falls to the first match, so callers that want a certain site call SelectSite
// afterwards.
void SitesWindow::ShowRows() {
  const QString wanted = search_->text().trimmed();
  list_->setRowCount(0);
  int shown = 0;
  for (const Row& row : rows_) {
    const SiteFields& f = row.site.fields;
    const bool matches = wanted.isEmpty() || [&] {
      for (const std::string* field : {&f.name, &f.address, &f.contact, &f.note})
        if (FromUtf8(*field).contains(wanted, Qt::CaseInsensitive))
          return true;
      return false;
    }();
    if (!matches)
      continue;
    // The row goes in at shown, which counts matches, and not at the site's index in rows_: if the
    // first and third sites match, they take table rows 0 and 1.
    list_->insertRow(shown);
    const QString cells[kColumnCount] = {
        FromUtf8(f.name), FromUtf8(f.address), LastReadText(row.summary.last_read),
        QString::number(row.summary.history.count), LastEventText(row.summary.last_line)};
    for (int c = 0; c < kColumnCount; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setToolTip(cells[c]);
      if (c == kEvents)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      list_->setItem(shown, c, item);
    }
    ++shown;
  }
  count_->setText(wanted.isEmpty()
                      ? Text("Объектов: %1").arg(rows_.size())
                      : Text("Найдено объектов: %1 из %2").arg(shown).arg(rows_.size()));
  if (shown > 0 && list_->currentRow() < 0)
    list_->setCurrentCell(0, 0);
  UpdateButtons();
}

// The history of all sites depends on rows_ and not on the table, so a search without matches
// leaves that button enabled while the three for a single site go grey.
void SitesWindow::UpdateButtons() {
  const bool chosen = !list_->selectedItems().isEmpty();
  edit_button_->setEnabled(chosen);
  remove_->setEnabled(chosen);
  history_->setEnabled(chosen);
  all_history_->setEnabled(!rows_.empty());
}

// A current row alone is not enough: the table can have a current cell with nothing selected, and
// the buttons count that as no choice too. The name is read from the cell, so the kName column
// must show it unaltered.
std::string SitesWindow::CurrentSite() const {
  const int row = list_->currentRow();
  if (row < 0 || list_->selectedItems().isEmpty())
    return {};
  return list_->item(row, kName)->text().toStdString();
}

// Does nothing when the name is not in the table, for instance because the search hides it.
void SitesWindow::SelectSite(const std::string& name) {
  for (int r = 0; r < list_->rowCount(); ++r) {
    if (list_->item(r, kName)->text().toStdString() == name) {
      list_->setCurrentCell(r, 0);
      list_->selectRow(r);
      return;
    }
  }
}

// The fields come by value and EditFields writes into them, which is how refused input reaches the
// next round. Refresh must run before SelectSite, since a new or changed name is not in the table
// until then.
void SitesWindow::EditUntilTaken(const QString& title, SiteFields fields,
                                 const std::function<bool(const SiteFields&)>& take) {
  // A name refused (empty, taken) is told, and the dialog comes back with
  // what was typed.
  while (EditFields(title, fields)) {
    if (take(fields)) {
      Refresh();
      SelectSite(fields.name);
      emit SitesChanged();
      return;
    }
    // An editor that is set gets one try: it might give the same refused fields each time, and the
    // loop would not end.
    if (edit_)
      return;
  }
}

bool SitesWindow::EditFields(const QString& title, SiteFields& fields) {
  if (edit_)
    return edit_(fields);
  SiteDialog dialog(title, fields, ports_, this);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  fields = dialog.Fields();
  return true;
}

void SitesWindow::AddSite() {
  SiteCommands commands(session_, dialogs_, book_);
  EditUntilTaken(Text("Новый объект"), SiteFields{}, [&](const SiteFields& fields) {
    if (commands.Add(fields) != Outcome::kDone)
      return false;
    // The new site is shown whatever the search had left in the list.
    search_->clear();
    return true;
  });
}

void SitesWindow::EditSite() {
  const std::string name = CurrentSite();
  if (name.empty())
    return;
  // The table knows only the name, so the full fields, with contact, note, port and speed, are
  // looked up in rows_.
  const auto found = std::find_if(rows_.begin(), rows_.end(),
                                  [&](const Row& r) { return r.site.fields.name == name; });
  if (found == rows_.end())
    return;
  SiteCommands commands(session_, dialogs_, book_);
  // The name is a copy of the old one and tells Change which site is meant even when the dialog
  // renames it. The fields are copied as well, so the Refresh that clears rows_ does not touch
  // what is being edited.
  EditUntilTaken(
      Text("Объект: ") + FromUtf8(name), found->site.fields,
      [&](const SiteFields& fields) { return commands.Change(name, fields) == Outcome::kDone; });
}

void SitesWindow::RemoveSite() {
  const std::string name = CurrentSite();
  if (name.empty())
    return;
  SiteCommands commands(session_, dialogs_, book_);
  // With any other outcome the book is taken as unchanged: the list stays and no signal is sent.
  if (commands.Remove(name) == Outcome::kDone) {
    Refresh();
    emit SitesChanged();
  }
}

void SitesWindow::OpenHistory() {
  // Enter in the table can arrive with nothing selected; then nothing is asked for.
  const std::string name = CurrentSite();
  if (!name.empty())
    emit HistoryRequested({name});
}

void SitesWindow::OpenAllHistories() {
  // The empty list stands for every site, including those the search hides.
  emit HistoryRequested({});
}

}  // namespace journex::app
