/*
 * Checks what the window tells assistive technology, through the QAccessible interfaces of a
 * WindowFixture's window. One test compares each list's spoken name with its header. Another
 * groups visible push buttons by caption; for captions used more than once, every spoken name must
 * keep the caption, name its panel's list and differ from its twins. The last checks that category
 * items report checkable and checked states, and that Space toggles one and writes the check-marks
 * file.
 */
#include "WindowFixture.h"
#include "app/panels/CategoryListPanel.h"
#include "app/panels/LocationListPanel.h"
#include "app/panels/ResultListPanel.h"
#include "data/DataFiles.h"
#include "data/DataFolder.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QFile>
#include <QListView>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

QString spokenName(QWidget* widget) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    return a != nullptr ? a->text(QAccessible::Name) : QStringLiteral("<none>");
}

} // namespace

class AccessibilityTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theListsAreAnnouncedByTheirHeaders() {
        WindowFixture f;
        MainWindow& w = f.window;
        QCOMPARE(spokenName(w.categoryPanel().list()), QString("Categories"));
        QCOMPARE(spokenName(w.locationPanel().list()), QString("Locations"));
        QCOMPARE(spokenName(w.taskPanel().list()), QString("Task to Do"));
        QCOMPARE(spokenName(w.resultPanel().list()), QString("Results"));
    }

    // A caption that stands more than once in the window is spoken with the list it acts on.
    void buttonsOfTheSameCaptionSayWhichListTheyActOn() {
        WindowFixture f;
        MainWindow& w = f.window;
        // Maps each panel to a word that its buttons' names must contain; "categor" matches both
        // "category" and "categories".
        const QMap<QWidget*, QString> listWord = {{&w.categoryPanel(), "categor"},
                                                  {&w.locationPanel(), "location"},
                                                  {&w.taskPanel(), "task"},
                                                  {&w.resultPanel(), "result"}};
        QMap<QString, QList<QPushButton*>> byCaption;
        for (QPushButton* button : w.findChildren<QPushButton*>()) {
            // Hidden buttons are left out, and captions are trimmed so that " Add" and "Add" count
            // as one caption.
            if (!button->isHidden())
                byCaption[button->text().trimmed()].append(button);
        }
        QStringList twins;
        for (auto it = byCaption.cbegin(); it != byCaption.cend(); ++it) {
            if (it.value().size() < 2)
                continue;
            twins.append(it.key());
            QStringList names;
            for (QPushButton* button : it.value()) {
                const QString name = spokenName(button);
                names.append(name);
                // The caption stays part of the name, so a user can still call it by it.
                QVERIFY2(name.contains(it.key(), Qt::CaseInsensitive), qPrintable(name));
                QWidget* panel = button->parentWidget();
                // Walks up from the button to the nearest panel in listWord. A button outside
                // every panel is held to "?".
                while (panel != nullptr && !listWord.contains(panel))
                    panel = panel->parentWidget();
                QVERIFY2(name.contains(listWord.value(panel, "?"), Qt::CaseInsensitive),
                         qPrintable(name));
            }
            // Twins with the same spoken name would leave fewer distinct names than buttons.
            names.removeDuplicates();
            QCOMPARE(names.size(), it.value().size());
        }
        twins.sort();
        // The exact set of shared captions, sorted for comparison, so any new or vanished twin
        // caption fails the test.
        QCOMPARE(twins, (QStringList{"Add", "Clear Selection", "Delete", "Delete Selected", "Edit",
                                     "Select All", "Upload"}));
    }

    void checkListItemsAreCheckableAndTellTheirMark() {
        WindowFixture f;
        CheckListModel& categories = f.session.categories();
        // The model is emptied and refilled so that the list holds exactly two known rows.
        categories.clear();
        categories.append("Bakery", true);
        categories.append("Florist", false);
        QAccessibleInterface* list =
            QAccessible::queryAccessibleInterface(f.window.categoryPanel().list());
        QVERIFY(list != nullptr);
        QCOMPARE(list->childCount(), 2);
        for (int row = 0; row < 2; ++row) {
            QAccessibleInterface* item = list->child(row);
            QCOMPARE(item->text(QAccessible::Name), categories.text(row));
            QVERIFY(item->state().checkable);
            QCOMPARE(bool(item->state().checked), categories.isChecked(row));
        }

        // Space on the current item checks it as a click does, and the item tells it.
        const QString checkMarks = f.session.dataFiles().filePath(datafile::CheckMarks);
        // The file is removed first, so its existence afterwards shows that the keypress saved the
        // marks.
        QFile::remove(checkMarks);
        QListView* view = f.window.categoryPanel().list();
        view->setCurrentIndex(categories.index(1));
        // Row 1, "Florist", starts unchecked, so Space must turn it on.
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(categories.isChecked(1));
        QVERIFY(list->child(1)->state().checked);
        QVERIFY(QFile::exists(checkMarks));
    }
};

FERROVANE_TEST(AccessibilityTest)
#include "AccessibilityTest.moc"
