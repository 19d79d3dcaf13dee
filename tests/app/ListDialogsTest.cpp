/*
 * Drives the text input, category upload, location upload and location picker dialogs with clicks
 * and keys. It checks the answer each dialog hands back, the warnings shown through scripted
 * message boxes and the files asked for through scripted file dialogs. The helpers find buttons by
 * exact caption, write fixture files into a temporary folder, walk the focus chain to get the Tab
 * order and read the name that accessibility reports for each control. The last test compares
 * those names, in Tab order, with an expected list for each dialog.
 */
#include "app/dialogs/CategoryUploadDialog.h"
#include "app/dialogs/LocationPickerDialog.h"
#include "app/dialogs/LocationUploadDialog.h"
#include "app/dialogs/TextInputDialog.h"
#include "data/TextCodec.h"
#include "engine/LocationPickerData.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// The caption must match exactly, trailing blanks included. If no button matches, the run ends
// with qFatal rather than returning null.
QPushButton* button(QWidget* dialog, const QString& caption) {
    for (auto* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == caption)
            return b;
    }
    qFatal("no button %s", qPrintable(caption));
}

void click(QWidget* dialog, const QString& caption) {
    QTest::mouseClick(button(dialog, caption), Qt::LeftButton);
}

// Writes raw bytes so the encoding tests control every byte of the file; a failed open or a short
// write ends the run.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The widgets that Tab reaches, in the order it reaches them from the first.
QList<QWidget*> tabOrder(QWidget* dialog) {
    QList<QWidget*> order;
    // Starts at the widget after the dialog in the focus chain and stops when the next one would
    // wrap back to it, so each widget in the chain is visited exactly once.
    QWidget* first = dialog->nextInFocusChain();
    for (QWidget* w = first;; w = w->nextInFocusChain()) {
        // A combo box's own field passes its focus on to the box: one stop.
        if (w != dialog && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(dialog) &&
            !w->focusProxy())
            order.append(w);
        // The stop test looks at the next widget, so the last widget before the wrap is still
        // appended.
        if (w->nextInFocusChain() == first)
            break;
    }
    return order;
}

// What a screen reader says for the control: its label when it has one (on Linux a combo
// box's name is its value and its label comes as a relation), else its name.
QString spokenName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (a == nullptr)
        return QStringLiteral("<none>");
    // Only the first related label is used, and its own Name text is the one compared.
    const auto labels = a->relations(QAccessible::Label);
    if (!labels.isEmpty())
        return labels.first().first->text(QAccessible::Name);
    return a->text(QAccessible::Name);
}

} // namespace

class ListDialogsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In each row the typed text is appended to the preset and warnings counts the message boxes
    // shown. For example, preset "Pizza" plus typed "s" is expected to answer "Pizzas".
    void inputDialogWantsMoreThanBlanks_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter"); // Enter instead of clicking Ok
        QTest::addColumn<int>("warnings");
        QTest::addColumn<QString>("value"); // null: still open after Ok, then Cancel
        QTest::newRow("blanks only warn and stay open") << ""
                                                        << "   " << false << 1 << QString();
        QTest::newRow("blanks at the ends are kept") << ""
                                                     << "  pizza  " << false << 0 << "  pizza  ";
        QTest::newRow("Enter presses Ok") << ""
                                          << "Bakery" << true << 0 << "Bakery";
        QTest::newRow("an edit starts from the preset") << "Pizza"
                                                        << "s" << false << 0 << "Pizzas";
        QTest::newRow("an empty field warns on Enter") << ""
                                                       << "" << true << 1 << QString();
    }
    void inputDialogWantsMoreThanBlanks() {
        QFETCH(QString, preset);
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(int, warnings);
        QFETCH(QString, value);
        ScriptedMessageBoxes boxes;
        TextInputDialog dialog("Edit Category", "Category", preset, boxes);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Edit Category"));
        auto* field = dialog.findChild<QLineEdit*>("value");
        // Moves the cursor to the end without selecting anything, so the typed keys extend the
        // preset instead of replacing it.
        field->end(false);
        QTest::keyClicks(field, typed);
        if (enter)
            QTest::keyClick(field, Qt::Key_Return);
        else
            click(&dialog, "Ok");
        // For a warning row such as three blanks, exactly one warning box is expected. The dialog
        // must still be open with the field unchanged, and Cancel then closes it so the answer is
        // nullopt.
        QCOMPARE(boxes.shown().size(), warnings);
        if (warnings > 0) {
            QCOMPARE(boxes.texts().first(), QString("Please enter a value for this field."));
            QCOMPARE(boxes.shown().first().kind, MessageBoxes::Kind::Warning);
            QVERIFY(dialog.isVisible());
            QCOMPARE(field->text(), typed); // the field stays as it was
            click(&dialog, "Cancel");
        }
        QVERIFY(!dialog.isVisible());
        // A null QString in the row stands for no answer, so cancelled rows expect nullopt, while
        // "  pizza  " must come back with its blanks.
        QCOMPARE(dialog.answer(), value.isNull() ? std::nullopt : std::optional(value));
    }

    void uploadsHandOverLinesNotWrappedRows() {
        ScriptedFileDialogs files;
        ScriptedMessageBoxes boxes;
        CategoryUploadDialog dialog(files, boxes);
        // At 300 wide, the line of six 40-character repeats (240 characters) must wrap. Events are
        // processed before the check, so the layout has run when lineCount is read.
        dialog.resize(300, 300);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* box = dialog.findChild<QPlainTextEdit*>("categories");
        const QString longLine = QString("Italian restaurant with wood fired oven ").repeated(6);
        // The expected answer shows the "\r" of "\r\n" dropped, the blank line kept as "" and the
        // final newline adding no empty item.
        box->setPlainText(longLine + "\nPizza\r\n\nBakery\n");
        QApplication::processEvents();
        // The box shows the long line on several rows...
        QVERIFY(box->document()->firstBlock().layout()->lineCount() > 1);
        click(&dialog, "Ok");
        // ...and hands it over as one line.
        QCOMPARE(dialog.answer(), std::optional(QStringList{longLine, "Pizza", "", "Bakery"}));
    }

    void uploadFilesReplaceTheText() {
        QTemporaryDir dir;
        // The first file is single-byte text with CRLF endings and the second is UTF-16LE made by
        // EncodeText. Both must show the same characters in the box, with line ends turned into
        // "\n" and no trailing empty line.
        const QString first = writeFile(dir, "first.txt", "Caf\xE9\r\nBar\r\n"); // Windows-1252
        const QString second =
            writeFile(dir, "second.txt", EncodeText("Z\u00FCrich\nBern", TextEncoding::Utf16LE));
        ScriptedFileDialogs files;
        ScriptedMessageBoxes boxes;
        LocationUploadDialog dialog(files, boxes);
        dialog.show();
        auto* box = dialog.findChild<QPlainTextEdit*>("locations");
        QTest::keyClicks(box, "typed before");

        // Neither a cancelled choice nor a file that does not exist may touch the typed text. The
        // empty boxes.shown() at the end also proves that neither one warned.
        files.openAnswer = std::nullopt; // cancelled: nothing changes
        click(&dialog, "Upload Locations From File");
        files.openAnswer = dir.filePath("missing.txt"); // a name that does not exist
        click(&dialog, "Upload Locations From File");
        QCOMPARE(box->toPlainText(), QString("typed before"));

        files.openAnswer = first;
        click(&dialog, "Upload Locations From File");
        QCOMPARE(box->toPlainText(), QString::fromUtf8("Caf\u00E9\nBar"));
        files.openAnswer = second;
        click(&dialog, "Upload Locations From File");
        QCOMPARE(box->toPlainText(), QString::fromUtf8("Z\u00FCrich\nBern"));

        QTest::keyClicks(dialog.findChild<QLineEdit*>("country"), " Switzerland");
        click(&dialog, "Ok");
        // The country comes back with its leading blank, untrimmed, and the locations come from
        // the last file loaded, which replaced all earlier text.
        QCOMPARE(dialog.answer(), std::optional(LocationUpload{
                                      {QString::fromUtf8("Z\u00FCrich"), "Bern"}, " Switzerland"}));
        QCOMPARE(boxes.shown().size(), 0);
        // The location upload offers every file.
        QCOMPARE(files.openRequests.size(), 4);
        QCOMPARE(files.openRequests.first().filter, QString());
    }

    void categoryUploadOffersTextFilesAndCancelHandsOverNothing() {
        QTemporaryDir dir;
        ScriptedFileDialogs files;
        ScriptedMessageBoxes boxes;
        // The file starts with a UTF-8 byte order mark, which the expected box text must not
        // contain.
        files.openAnswer = writeFile(dir, "list.txt", "\xEF\xBB\xBFPizza\nBakery");
        CategoryUploadDialog dialog(files, boxes);
        dialog.show();
        click(&dialog, "Upload Categories From File");
        // The filter holds the description and the pattern, split by a bar.
        QCOMPARE(files.openRequests.first().filter, QString("Text Files (*.txt)|*.txt"));
        QCOMPARE(dialog.findChild<QPlainTextEdit*>()->toPlainText(), QString("Pizza\nBakery"));
        click(&dialog, "Cancel");
        QCOMPARE(dialog.answer(), std::nullopt);
    }

    void controlsHaveNamesAndTheTabOrder_data() {
        QTest::addColumn<QString>("dialog");
        // These are the names spokenName reports: a field's label text, or a button's caption.
        QTest::addColumn<QStringList>("order"); // accessible names in tab order
        QTest::newRow("input") << "input" << QStringList{"Category", "Ok", "Cancel"};
        QTest::newRow("category upload")
            << "categories"
            << QStringList{"Upload Categories From File", "Ok", "Cancel", "Categories:"};
        QTest::newRow("location upload")
            << "locations"
            << QStringList{"Upload Locations From File", "Ok", "Cancel",
                           "Locations (Recomended: enter the country in the upper input box "
                           "and enter a list of zip codes one per line):",
                           "Country:"};
        QTest::newRow("picker") << "picker" << QStringList{"Country:",
                                                           "State:",
                                                           "City:",
                                                           "Zip Code:",
                                                           "Or select multiple states:",
                                                           "Select All",
                                                           "Clear Selection",
                                                           "Location:",
                                                           "Ok",
                                                           "Cancel"};
    }
    void controlsHaveNamesAndTheTabOrder() {
        QFETCH(QString, dialog);
        QFETCH(QStringList, order);
        ScriptedMessageBoxes boxes;
        ScriptedFileDialogs files;
        // The path lies in a folder that does not exist, so no real database file is present; only
        // the picker's controls are looked at.
        LocationPickerData data(QDir::temp().filePath("no folder here/maindb.db"));
        // Holds any of the four dialogs through QDialog; any name other than the first three makes
        // the picker.
        std::unique_ptr<QDialog> shown;
        if (dialog == "input")
            shown = std::make_unique<TextInputDialog>("Add Category", "Category", "", boxes);
        else if (dialog == "categories")
            shown = std::make_unique<CategoryUploadDialog>(files, boxes);
        else if (dialog == "locations")
            shown = std::make_unique<LocationUploadDialog>(files, boxes);
        else
            shown = std::make_unique<LocationPickerDialog>(data, boxes);
        shown->show();
        QStringList names;
        for (QWidget* w : tabOrder(shown.get())) {
            names.append(spokenName(w));
        }
        QCOMPARE(names, order);
        // The dialog opens with the first of them.
        QCOMPARE(shown->focusWidget(), tabOrder(shown.get()).first());
    }
};

FERROVANE_TEST(ListDialogsTest)
#include "ListDialogsTest.moc"
