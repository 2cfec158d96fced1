// The "Объекты" window: the book's sites with their address, last read,
// number of events and last event, a search field over them, and the
// buttons that add, change and remove a site and open its history (or
// every site's). Every control is named for a screen reader and reached
// with the keyboard; Enter or a double click on a site opens its history.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "base/dialogs.hpp"
#include "commands/session.hpp"
#include "store/site_book.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace journex::app {

// The fields of one site, for adding or changing it.
class SiteDialog final : public QDialog {
  Q_OBJECT

 public:
  // `ports`: the port list's names, offered in the port field.
  SiteDialog(const QString& title, const SiteFields& fields, const QStringList& ports,
             QWidget* parent);
  SiteFields Fields() const;

 private:
  QLineEdit* name_ = nullptr;
  QLineEdit* address_ = nullptr;
  QLineEdit* contact_ = nullptr;
  QLineEdit* note_ = nullptr;
  QComboBox* port_ = nullptr;
  QComboBox* speed_ = nullptr;
};

class SitesWindow final : public QDialog {
  Q_OBJECT

 public:
  // The list's columns.
  enum Column { kName = 0, kAddress, kLastRead, kEvents, kLastEvent, kColumnCount };

  // `edit`, when given, fills in a site's fields in place of the site
  // dialog (tests): false cancels.
  using FieldsEditor = std::function<bool(SiteFields& fields)>;

  SitesWindow(SiteBook& book, Session& session, Dialogs& dialogs, QStringList ports,
              QWidget* parent);

  void SetEditor(FieldsEditor edit) { edit_ = std::move(edit); }
  // Reads the sites from the book again and shows those the search
  // field's text matches.
  void Refresh();
  // The site of the current row, empty when none.
  std::string CurrentSite() const;
  void SelectSite(const std::string& name);

  void AddSite();
  void EditSite();
  void RemoveSite();
  void OpenHistory();
  void OpenAllHistories();

 signals:
  // The book's sites changed (added, changed, removed).
  void SitesChanged();
  // The history of these sites is asked for (none: every site).
  void HistoryRequested(const std::vector<std::string>& sites);

 private:
  void ShowRows();
  void UpdateButtons();
  // Asks for a site's fields until `take` takes them (true; a refusal is
  // told and the dialog comes back with what was typed), then shows the site.
  void EditUntilTaken(const QString& title, SiteFields fields,
                      const std::function<bool(const SiteFields&)>& take);
  bool EditFields(const QString& title, SiteFields& fields);

  SiteBook& book_;
  Session& session_;
  Dialogs& dialogs_;
  QStringList ports_;
  FieldsEditor edit_;

  struct Row {
    Site site;
    SiteSummary summary;
  };
  std::vector<Row> rows_;

  QLineEdit* search_ = nullptr;
  QTableWidget* list_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* edit_button_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* history_ = nullptr;
  QPushButton* all_history_ = nullptr;
  QPushButton* close_ = nullptr;
};

// What the list shows for a site's last read ("dd.mm.yyyy hh:mm", local
// time) and last event ("dd.mm.yy hh:mm:ss event").
QString LastReadText(const std::string& read_at_utc);
QString LastEventText(const std::string& event_line);

}  // namespace journex::app
