/*
 * Checks how QtFileDialogs turns "caption|pattern" filter strings into Qt name filters, and how
 * its save, open and folder dialogs behave when a user answers them. Each dialog call blocks in a
 * modal loop, so every dialog test first builds a ModalAnswerer. Its timer fires inside that loop
 * and drives whichever modal widget is active. It records what it saw into locals, which the test
 * checks once the call returns.
 */
#include "app/QtFileDialogs.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace ferrovane;

namespace {

// Answers every modal window that opens with the given action, until the call returns. A
// window still open a while after its answer is answered again: a file dialog still reading
// its folder may ignore the first one.
class ModalAnswerer final {
public:
    // Polls every 20 ms for the active modal widget. The timer is also the connection context, so
    // the lambda stops with the answerer. A newly seen modal is answered at once. The same one is
    // answered again only after 300 ms, so a dialog that ignores an accept at 0 ms is answered
    // again on the first tick at or after 300 ms.
    explicit ModalAnswerer(std::function<void(QWidget*)> answer)
        : m_answer(std::move(answer)) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || (modal == m_last && m_since.elapsed() < 300))
                return;
            m_last = modal;
            m_since.start();
            m_answer(modal);
        });
        m_timer.start();
    }

private:
    std::function<void(QWidget*)> m_answer;
    QTimer m_timer;
    QWidget* m_last = nullptr;
    QElapsedTimer m_since;
};

} // namespace

class QtFileDialogsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // As these cases show, each caption|pattern pair becomes one filter. A caption that already
    // ends in its own parenthesised pattern is kept as is. Otherwise the pattern, with ';' turned
    // into spaces, is appended in parentheses.
    void filtersBecomeQtNameFilters() {
        QCOMPARE(QtFileDialogs::nameFilters("CSV files (*.csv)|*.csv"),
                 QStringList{"CSV files (*.csv)"});
        QCOMPARE(QtFileDialogs::nameFilters("Task files|*.tsk|All|*.tsk;*.txt"),
                 (QStringList{"Task files (*.tsk)", "All (*.tsk *.txt)"}));
        // The results load's caption names *.cdv, but its pattern, *.csv, is what lists files.
        QCOMPARE(QtFileDialogs::nameFilters("CSVfiles (*.cdv)|*.csv"),
                 QStringList{"CSVfiles (*.cdv) (*.csv)"});
        // A non-native dialog has a QFileSystemModel child. Its filters show that only the last
        // parenthesised group, *.csv, decides which files are listed.
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilters(QtFileDialogs::nameFilters("CSVfiles (*.cdv)|*.csv"));
        auto* listed = dialog.findChild<QFileSystemModel*>();
        QVERIFY(listed);
        QCOMPARE(listed->nameFilters(), QStringList{"*.csv"});
    }

    void aTypedNameGetsTheDefaultExtension() {
        QTemporaryDir dir;
        QtFileDialogs dialogs;
        QString startedIn;
        ModalAnswerer answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            startedIn = dialog->directory().absolutePath();
            QCOMPARE(dialog->windowTitle(), QString("Enter output file"));
            // Typed into the name box: selectFile() leaves the box alone while it has focus.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText("export");
            static_cast<QDialog*>(dialog)->accept(); // what the Save button does
        });
        // The typed name has no extension, so the ".csv" given in the request is added, and the
        // dialog must start in the folder passed after it.
        const std::optional<QString> chosen = dialogs.saveFile(
            {"Enter output file", "CSV files (*.csv)|*.csv", ".csv", dir.path(), QString()});
        QCOMPARE(chosen, std::optional<QString>(dir.filePath("export.csv")));
        QCOMPARE(startedIn, QDir(dir.path()).absolutePath());
    }

    // Both requests leave the start folder empty. The first confirms a file in dir, so the second
    // dialog must open in dir. Where the first one opens is not checked.
    void anOpenDialogReturnsToTheFolderLastConfirmed() {
        QTemporaryDir dir;
        QFile(dir.filePath("a.tsk")).open(QIODevice::WriteOnly);
        QtFileDialogs dialogs;
        QStringList startedIn;
        ModalAnswerer answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            startedIn.append(dialog->directory().absolutePath());
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath("a.tsk"));
            static_cast<QDialog*>(dialog)->accept();
        });
        const FileDialogs::OpenFileRequest request{
            "Load tasks", "Task files (*.tsk)|*.tsk", {}, {}};
        QCOMPARE(dialogs.openFile(request), std::optional<QString>(dir.filePath("a.tsk")));
        QCOMPARE(dialogs.openFile(request), std::optional<QString>(dir.filePath("a.tsk")));
        QCOMPARE(startedIn.size(), 2);
        QCOMPARE(startedIn.at(1), QDir(dir.path()).absolutePath());
    }

    // The folder dialog is a plain QDialog whose line edit starts with the given folder. Typing a
    // path two levels down that does not exist yet makes selectFolder ask once, in a QMessageBox
    // naming the path. Yes creates it, including the folder in between.
    void aTypedFolderIsCreatedAfterAsking() {
        QTemporaryDir dir;
        const QString wanted = dir.filePath("new/kml");
        QtFileDialogs dialogs;
        QStringList asked;
        ModalAnswerer answer([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                asked.append(box->text());
                box->button(QMessageBox::Yes)->click();
                return;
            }
            auto* dialog = qobject_cast<QDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->findChild<QLineEdit*>()->text(), dir.path());
            dialog->findChild<QLineEdit*>()->setText(wanted);
            dialog->accept();
        });
        QCOMPARE(dialogs.selectFolder(dir.path()), std::optional<QString>(wanted));
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().contains(wanted));
        QVERIFY(QFileInfo(wanted).isDir());
    }

    // Screen readers announced the folder box as a nameless edit field.
    void theFolderBoxIsNamedByItsLabel() {
        QtFileDialogs dialogs;
        QString spoken = "<not asked>";
        ModalAnswerer answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            QVERIFY(dialog);
            QAccessibleInterface* box =
                QAccessible::queryAccessibleInterface(dialog->findChild<QLineEdit*>());
            spoken = box != nullptr ? box->text(QAccessible::Name) : QString("<none>");
            dialog->reject();
        });
        QCOMPARE(dialogs.selectFolder(QDir::tempPath()), std::nullopt);
        QCOMPARE(spoken, QString("Directory Name:"));
    }

    // With every modal rejected, selectFolder returns nullopt rather than the start folder.
    void cancellingTheFolderDialogChoosesNothing() {
        QtFileDialogs dialogs;
        ModalAnswerer answer([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        QCOMPARE(dialogs.selectFolder(QDir::tempPath()), std::nullopt);
    }
};

FERROVANE_TEST(QtFileDialogsTest)
#include "QtFileDialogsTest.moc"
