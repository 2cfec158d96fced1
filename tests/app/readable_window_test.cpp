// What the user reads: Qt's own boxes and file dialogs in Russian, grid
// columns wide enough for every text the program writes into them (and a
// tooltip where a cell is still cut), and the period box's column labels
// above both of its lines.
#include <QAbstractButton>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMessageBox>
#include <QTableView>
#include <QToolTip>

#include "qt_dialogs.hpp"
#include "journal/vocabulary.hpp"
#include "journal_view.hpp"
#include "translations.hpp"
#include "window_fixture.hpp"

namespace journex::app::test {
namespace {

QStringList ButtonTexts(QWidget* dialog) {
  QStringList texts;
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
    if (button->isVisible() && !button->text().isEmpty())
      texts << button->text().remove(QLatin1Char('&'));
  return texts;
}

QStringList LabelTexts(QWidget* dialog) {
  QStringList texts;
  for (QLabel* label : dialog->findChildren<QLabel*>())
    if (label->isVisible())
      texts << label->text().remove(QLatin1Char('&'));
  return texts;
}

class RussianQtTexts : public WindowTest {
 protected:
  RussianQtTexts() { loaded = InstallRussianQtTexts(*qApp); }
  QString loaded;
};

TEST_F(RussianQtTexts, AQuestionBoxAnswersYesAndNoInRussian) {
  ASSERT_FALSE(loaded.isEmpty()) << "Qt's Russian translation (qtbase_ru.qm) is not installed";
  QtDialogs boxes(&window(), {[](const std::string&) {}, [](int) {}, [] {}});
  QStringList buttons;
  WhenModalShown([&buttons](QWidget* box) { buttons = ButtonTexts(box); });
  boxes.Ask(Ru("Продолжить?"));
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{QString::fromUtf8("Да"), QString::fromUtf8("Нет")}));
}

TEST_F(RussianQtTexts, EnterAnswersYesExceptWhereYesLosesWhatCannotBeHadBack) {
  QtDialogs boxes(&window(), {[](const std::string&) {}, [](int) {}, [] {}});
  const auto enter = [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); };
  WhenModalShown(enter);
  EXPECT_TRUE(boxes.Ask(Ru("Продолжить?")));
  // Removing a site and its history: a key pressed by mistake keeps it.
  WhenModalShown(enter);
  EXPECT_FALSE(boxes.AskBeforeLoss(Ru("Удалить объект?")));
  WhenModalShown([](QWidget* box) {
    auto* question = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(question, nullptr);
    question->button(QMessageBox::Yes)->click();
  });
  EXPECT_TRUE(boxes.AskBeforeLoss(Ru("Удалить объект?")));
}

// A box asked from another window of the program (the sites window, say)
// belongs to it, so that the keyboard goes back there when it closes.
TEST_F(RussianQtTexts, ABoxBelongsToTheWindowTheUserIsIn) {
  QtDialogs boxes(&window(), {[](const std::string&) {}, [](int) {}, [] {}});
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QWidget* owner = nullptr;
  WhenModalShown([&owner](QWidget* box) { owner = box->parentWidget(); });
  boxes.Ask(Ru("Продолжить?"));
  EXPECT_EQ(owner, &other);
}

TEST_F(RussianQtTexts, TheFileDialogSpeaksRussian) {
  ASSERT_FALSE(loaded.isEmpty()) << "Qt's Russian translation (qtbase_ru.qm) is not installed";
  QtDialogs boxes(&window(), {[](const std::string&) {}, [](int) {}, [] {}});
  QStringList buttons;
  QStringList labels;
  WhenModalShown([&](QWidget* dialog) {
    buttons = ButtonTexts(dialog);
    labels = LabelTexts(dialog);
  });
  FileDialogRequest request;
  request.title = Ru("Сохранить");
  request.proposed_name = "journal";
  request.default_suffix = "mes";
  boxes.ChooseFile(request);
  EXPECT_TRUE(buttons.contains(QString::fromUtf8("Сохранить"))) << Utf8(buttons.join('|'));
  EXPECT_TRUE(buttons.contains(QString::fromUtf8("Отмена"))) << Utf8(buttons.join('|'));
  EXPECT_TRUE(labels.contains(QString::fromUtf8("Имя файла:"))) << Utf8(labels.join('|'));
  for (const char* english : {"Save", "Cancel", "File name:", "Look in:"}) {
    EXPECT_FALSE(buttons.contains(QString::fromLatin1(english))) << english;
    EXPECT_FALSE(labels.contains(QString::fromLatin1(english))) << english;
  }
}

class GridColumns : public WindowTest {
 protected:
  QTableView* Grid() { return Find<QTableView>("StringGrid1"); }
  // The width Qt's own cell drawing asks for the text of `index`, with the
  // grid line at the cell's right.
  int WidthWanted(const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(Grid());
    option.font = Grid()->font();
    option.fontMetrics = Grid()->fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    return Grid()->itemDelegate()->sizeHint(option, index).width() + 1;
  }
  // Fills the journal table (through Open) with every text of each
  // column's vocabulary, row by row.
  void OpenVocabulary() {
    std::array<std::vector<std::string>, kColumns> texts;
    std::size_t rows = 0;
    for (int c = kEventColumn; c <= kSourceColumn; ++c) {
      texts[static_cast<std::size_t>(c)] = DecodedCellTexts(c);
      rows = std::max(rows, texts[static_cast<std::size_t>(c)].size());
    }
    const fs::path file = dir / "vocabulary.mes";
    std::ofstream out(file, std::ios::binary);
    out << rows << "\r\n";
    for (std::size_t r = 0; r < rows; ++r) {
      out << "31.12.99R23:59:59R";
      for (int c = kEventColumn; c <= kSourceColumn; ++c) {
        const auto& column = texts[static_cast<std::size_t>(c)];
        out << column[r % column.size()] << 'R';
      }
      out << "\r\n";
    }
    out.close();
    dialogs->files.push_back(file);
    Click("LoadButton");
    ASSERT_EQ(window().session().journal.RowCount(), static_cast<int>(rows) + 1);
  }
};

// Every text the program writes, and every header, fits its column: no
// cell is cut mid-letter at the machine's font.
TEST_F(GridColumns, EveryTextOfTheVocabularyFitsItsColumn) {
  OpenVocabulary();
  QAbstractItemModel* model = Grid()->model();
  for (int c = 0; c < kColumns; ++c) {
    int widest = 0;
    int widest_row = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
      const int wanted = WidthWanted(model->index(r, c));
      if (wanted > widest) {
        widest = wanted;
        widest_row = r;
      }
    }
    EXPECT_LE(widest, Grid()->columnWidth(c))
        << "column " << c << ": "
        << Utf8(model->index(widest_row, c).data().toString());
    const QString title = model->headerData(c, Qt::Horizontal).toString();
    EXPECT_LT(Grid()->horizontalHeader()->fontMetrics().horizontalAdvance(title),
              Grid()->columnWidth(c))
        << "header of column " << c;
  }
  // The report grid has the same columns.
  auto* report = Find<QTableView>("StringGrid2");
  for (int c = 0; c < kColumns; ++c)
    EXPECT_EQ(report->columnWidth(c), Grid()->columnWidth(c)) << c;
  // The journal's order and proportions: the event area stays the widest
  // of the texts, the date and time the narrowest.
  EXPECT_GT(Grid()->columnWidth(kAreaColumn), Grid()->columnWidth(kEventColumn));
  EXPECT_LT(Grid()->columnWidth(kDateColumn), Grid()->columnWidth(kSourceColumn));
}

// A column made narrower shows its cut cells' whole texts as tooltips;
// a cell that fits has none. Dragging a header edge widens a column.
TEST_F(GridColumns, ACutCellShowsItsWholeTextAsItsTooltip) {
  OpenVocabulary();
  QTableView* grid = Grid();
  QHeaderView* header = grid->horizontalHeader();
  const auto tooltip_at = [grid](const QModelIndex& index) {
    grid->scrollTo(index);
    QToolTip::hideText();  // it fades out
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
    const QRect cell = grid->visualRect(index);
    QHelpEvent event(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  const QModelIndex area = grid->model()->index(0, kAreaColumn);
  EXPECT_EQ(tooltip_at(area), QString());
  // Narrower than the text, below the smallest width the header allows at
  // some fonts.
  header->setMinimumSectionSize(10);
  header->resizeSection(kAreaColumn, 20);
  EXPECT_EQ(tooltip_at(area), area.data().toString());
  const QModelIndex date = grid->model()->index(0, kDateColumn);
  EXPECT_EQ(tooltip_at(date), QString());

  // The edge of the event column's header, dragged 40 pixels to the right.
  const int before = grid->columnWidth(kEventColumn);
  const QPoint edge(header->sectionViewportPosition(kEventColumn) + before - 1,
                    header->height() / 2);
  QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
  QTest::mouseMove(header->viewport(), edge + QPoint(20, 0));
  QTest::mouseMove(header->viewport(), edge + QPoint(40, 0));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(40, 0));
  EXPECT_EQ(grid->columnWidth(kEventColumn), before + 40);
  QToolTip::hideText();
}

// "число", "месяц" and "год" stand above the "от:" line and again above the
// "по:" line, each over its list.
class PeriodBox : public WindowTest {};

TEST_F(PeriodBox, ColumnLabelsStandAboveBothLines) {
  Tabs()->setCurrentIndex(kFilterTab);
  Settle();
  auto* box = Find<QWidget>("PeriodBox");
  const std::pair<const char*, std::array<const char*, 2>> columns[] = {
      {"число", {"DateFrom", "DateTo"}},
      {"месяц", {"MonthFrom", "MonthTo"}},
      {"год", {"YearFrom", "YearTo"}},
  };
  for (const auto& [caption, lists] : columns) {
    std::vector<QLabel*> labels;
    for (QLabel* label : box->findChildren<QLabel*>())
      if (label->text() == QString::fromUtf8(caption) && label->isVisible())
        labels.push_back(label);
    ASSERT_EQ(labels.size(), 2u) << caption;
    std::sort(labels.begin(), labels.end(),
              [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    const QWidget* from = Find(lists[0]);
    const QWidget* to = Find(lists[1]);
    // Each label over its list's column, between the line above and its own.
    for (std::size_t i = 0; i < 2; ++i) {
      const QWidget* list = i == 0 ? from : to;
      const QRect label = labels[i]->geometry();
      EXPECT_LE(label.bottom(), list->geometry().top()) << caption << " " << i;
      EXPECT_LT(std::abs(label.left() - list->geometry().left()), list->width()) << caption;
    }
    EXPECT_GE(labels[1]->geometry().top(), from->geometry().bottom()) << caption;
  }
}

}  // namespace
}  // namespace journex::app::test
