/*
 * Checks how the results list is written to CSV: which notice comes first when there is nothing to
 * export, how the save dialog is set up, and which columns and rows are written in what order. It
 * also checks how values are quoted and kept from running as spreadsheet formulas, and how a
 * failed write is reported. The Export fixture either calls saveCsvFile directly with a row mask
 * or drives the panel's export command, whose scripted dialogs and message boxes record what was
 * asked and shown. Rows must be appended, then published by select(), before they can be selected.
 * All tests write into the one temporary folder m_dir, which is removed with the test object.
 */
#include "data/CsvExport.h"
#include "ResultPanelFixture.h"
#include "app/CommandGuard.h"
#include "app/panels/ResultListPanel.h"
#include "common/ResultsModel.h"
#include "common/RunView.h"
#include "common/Settings.h"
#include "data/DataTestHelpers.h"
#include "data/ExportColumns.h"
#include "data/Selection.h"
#include "platform/Shell.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// Fixture for the export tests; the results, selection, settings, panel, dialogs, boxes and view
// it uses come from ResultPanelFixture.
struct Export : ResultPanelFixture {

    // Writes the file without the panel's dialogs or checks. With all set, every row is flagged
    // for export; otherwise SelectedRows turns the selection into one flag per row. Returns only
    // whether saveCsvFile succeeded.
    bool save(const QString& path, bool all) {
        const std::vector<bool> rows = all ? std::vector<bool>(size_t(results.count()), true)
                                           : SelectedRows(selection, results.count());
        return saveCsvFile(path, results, rows, settings.ExportFields, settings.Delimiter).ok();
    }

    // The expected files below show that these records hold "rN 3" as Business Name and "rN 10" as
    // Phone.
    void add(int count) {
        for (int i = 0; i < count; ++i)
            results.append(makeRecord(QStringLiteral("r%1").arg(i)));
    }
    // Row numbers are view rows, so after a sort they no longer match the rN names.
    void select(std::initializer_list<int> rows) {
        results.publishPending(); // selections see published rows only
        for (int row : rows)
            selection.select(results.index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

// Builds the expected header line: each caption wrapped in double quotes and joined with the
// delimiter, with no line break. For example, {"Phone","Email"} gives "Phone","Email". Inner
// quotes are not doubled, so it suits only plain captions.
QByteArray header(const QStringList& captions, const QByteArray& delimiter = ",") {
    QByteArrayList quoted;
    for (const QString& c : captions)
        quoted.append('"' + c.toUtf8() + '"');
    return quoted.join(delimiter);
}

} // namespace

// Each test builds its own Export fixture and only m_dir is shared, so a file of the same name is
// replaced from one data row to the next.
class CsvExportTest final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // The rows show the order of the checks. No rows is told before a missing selection, and a
    // missing selection before unusable columns, since the first two rows also have empty column
    // settings. Blank text and names that match no caption both count as no columns.
    void nothingToExportIsToldInThisOrder_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("exportFields");
        QTest::addColumn<QString>("message");
        QTest::newRow("no rows, no columns") << 0 << false << ""
                                             << "You don't have any data to save.";
        QTest::newRow("no selection, no columns") << 3 << false << ""
                                                  << "Select items to export.";
        QTest::newRow("blank columns") << 3 << true << " \t "
                                       << "Please select at least one column to export in "
                                          "Settings.";
        QTest::newRow("columns naming nothing") << 3 << true << "Fax,Owner"
                                                << "Please select at least one column to "
                                                   "export in Settings.";
    }
    void nothingToExportIsToldInThisOrder() {
        QFETCH(int, rows);
        QFETCH(bool, selected);
        QFETCH(QString, exportFields);
        QFETCH(QString, message);
        Export e;
        e.add(rows);
        if (selected)
            e.select({1});
        e.settings.ExportFields = exportFields;
        e.dialogs.saveAnswer = m_dir.filePath("never.csv");
        // Each case must stop before the save dialog: one Information box with exactly the
        // expected text, no save request and no file, even though a save answer is ready.
        e.panel.exportCsv();
        QCOMPARE(e.boxes.texts(), QStringList{message});
        QCOMPARE(e.boxes.shown().first().kind, MessageBoxes::Kind::Information);
        QVERIFY(e.dialogs.saveRequests.isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath("never.csv")));
    }

    void theDialogIsPreparedEveryTime() {
        Export e;
        e.add(1);
        e.select({0});
        // No saveAnswer is set, so the scripted dialog cancels; a cancel leaves no box and no
        // activity text.
        e.panel.exportCsv(); // cancelled
        QCOMPARE(e.dialogs.saveRequests.size(), 1);
        const FileDialogs::SaveFileRequest& r = e.dialogs.saveRequests.first();
        QCOMPARE(r.title, QString("Enter output file"));
        QCOMPARE(r.filter, QString("CSV files (*.csv)|*.csv"));
        QCOMPARE(r.defaultExtension, QString(".csv"));
        QCOMPARE(r.fileName, QString());
        QCOMPARE(r.startFolder, GetMyDocumentsFolder());
        QVERIFY(e.boxes.shown().isEmpty());
        QCOMPARE(e.view.statusText(RunView::ActivityPanel), QString());
    }

    // A caption is exported when it occurs anywhere in the ExportFields text, case-sensitively.
    // "Full Address" contains "Address", so both are written. Columns follow
    // ResultsModel::captions() order, each at most once, and the default setting selects every
    // caption.
    void columnsAreChosenBySubstringInListOrder_data() {
        QTest::addColumn<QString>("exportFields");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("Full Address brings Address")
            << "Full Address" << QStringList{"Full Address", "Address"};
        QTest::newRow("Real Category brings Category")
            << "Real Category" << QStringList{"Category", "Real Category"};
        QTest::newRow("list order, not setting order")
            << "Phone,Business Name" << QStringList{"Business Name", "Phone"};
        QTest::newRow("named twice, written once") << "Phone,Phone" << QStringList{"Phone"};
        QTest::newRow("case matters") << "phone,Email" << QStringList{"Email"};
        QTest::newRow("all by default") << Settings{}.ExportFields << ResultsModel::captions();
    }
    void columnsAreChosenBySubstringInListOrder() {
        QFETCH(QString, exportFields);
        QFETCH(QStringList, columns);
        Export e;
        e.add(1);
        e.settings.ExportFields = exportFields;
        QVERIFY(e.save(m_dir.filePath("cols.csv"), true));
        const QByteArray bytes = readBytes(m_dir.filePath("cols.csv"));
        // Skips the three-byte UTF-8 byte-order mark and keeps the header up to the first CRLF.
        // With the header "Phone", the CRLF is at index 10, so mid(3, 7) returns "Phone" with its
        // quotes.
        QCOMPARE(bytes.mid(3, bytes.indexOf("\r\n") - 3), header(columns));
    }

    void theFileHoldsTheHighlightedRowsAsShown() {
        Export e;
        e.add(10);
        // After the descending sort, view row 0 holds r9, so view rows 7, 2 and 4 hold r2, r7 and
        // r5.
        e.results.sort(BusinessRecord::Category, Qt::DescendingOrder); // r9 .. r0
        e.select({7, 2, 4});
        e.settings.ExportFields = "Business Name,Phone";
        e.settings.Delimiter = ";";
        e.dialogs.saveAnswer = m_dir.filePath("out");
        QSignalSpy spy(&e.view, &RunView::statusTextChanged);
        e.panel.exportCsv();
        QCOMPARE(e.dialogs.saveRequests.size(), 1);
        // Rows are written in view order (r7, r5, r2), not in the order they were selected. The
        // answer "out" gains the .csv extension, and fields are separated by the ; delimiter.
        QCOMPARE(readBytes(m_dir.filePath("out.csv")),
                 QByteArray("\xEF\xBB\xBF\"Business Name\";\"Phone\"\r\n"
                            "\"r7 3\";\"r7 10\"\r\n\"r5 3\";\"r5 10\"\r\n\"r2 3\";\"r2 10\"\r\n"));
        // Two status changes are expected: "Saving data..." before the write and "Data saved!"
        // after it. The signal's second argument is the text.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(1).toString(), QString("Saving data..."));
        QCOMPARE(e.view.statusText(RunView::ActivityPanel), QString("Data saved!"));
        QVERIFY(e.boxes.shown().isEmpty());
    }

    void valuesAndDelimiterAreWrittenAsCsv_data() {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("line");
        // Every value is quoted. Quotes inside are doubled, while a comma or CRLF inside stays as
        // it is, so one record spans two physical lines.
        QTest::newRow("quote doubled; delimiter and line break kept inside the quotes")
            << ","
            << "A \"Best\", Inc.\r\nUnit 2"
            << QByteArray("\"A \"\"Best\"\", Inc.\r\nUnit 2\",\"p\"");
        QTest::newRow("empty delimiter") << ""
                                         << "Name" << QByteArray("\"Name\"\"p\"");
        QTest::newRow("blanks kept, non-ASCII as UTF-8")
            << "\t" << QString::fromUtf8(" Müller ") << QByteArray("\" M\xC3\xBCller \"\t\"p\"");
    }
    void valuesAndDelimiterAreWrittenAsCsv() {
        QFETCH(QString, delimiter);
        QFETCH(QString, name);
        QFETCH(QByteArray, line);
        Export e;
        BusinessRecord record;
        record[BusinessRecord::BusinessName] = name;
        record[BusinessRecord::Phone] = "p";
        e.results.append(record);
        e.select({0});
        e.settings.ExportFields = "Business Name,Phone";
        e.settings.Delimiter = delimiter;
        QVERIFY(e.save(m_dir.filePath("values.csv"), false));
        const QByteArray bytes = readBytes(m_dir.filePath("values.csv"));
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        // The data line starts after the header's CRLF, which is the first one in the file, and
        // the final CRLF is dropped. This works even when the value itself holds a CRLF.
        QCOMPARE(bytes.mid(bytes.indexOf("\r\n") + 2).chopped(2), line);
    }

    // A value never runs as a formula when the file is opened in a spreadsheet, and a quote in
    // it never shifts the later columns; phone numbers and other numbers stay as they are.
    void valuesThatWouldRunAsFormulasAreNeutralised_data() {
        // Values that get an apostrophe inside their quotes: those starting with = or @ after
        // blanks, a tab (even before a phone number), a carriage return or line feed before =, and
        // a + or - followed by letters, "ext", a formula or a line feed. Phones with blanks,
        // brackets, dots or a slash, coordinates, a lone sign, a later =, blanks only and the
        // empty value stay as they are.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("equals") << "=HYPERLINK(\"http://x.example\",\"y\")"
                                << "\"'=HYPERLINK(\"\"http://x.example\"\",\"\"y\"\")\"";
        QTest::newRow("at") << "@SUM(A1)"
                            << "\"'@SUM(A1)\"";
        QTest::newRow("tab") << "\t=1"
                             << "\"'\t=1\"";
        QTest::newRow("tab before a phone") << "\t+1 217-555-0101"
                                            << "\"'\t+1 217-555-0101\"";
        QTest::newRow("carriage return") << "\r=1"
                                         << "\"'\r=1\"";
        QTest::newRow("blanks before equals") << "  =1"
                                              << "\"'  =1\"";
        QTest::newRow("line feed before equals") << "\n=1"
                                                 << "\"'\n=1\"";
        QTest::newRow("blank before at") << " @SUM(A1)"
                                         << "\"' @SUM(A1)\"";
        QTest::newRow("plus and a formula") << "+cmd|' /C calc'!A0"
                                            << "\"'+cmd|' /C calc'!A0\"";
        QTest::newRow("minus and a formula") << "-2+3"
                                             << "\"'-2+3\"";
        QTest::newRow("blank before a signed formula") << " -cmd"
                                                       << "\"' -cmd\"";
        QTest::newRow("phone with letters") << "+1 217-555-0101 ext 5"
                                            << "\"'+1 217-555-0101 ext 5\"";
        QTest::newRow("phone and a line feed") << "+1 217\n=1"
                                               << "\"'+1 217\n=1\"";
        QTest::newRow("phone with blanks") << "+1 217-555-0101"
                                           << "\"+1 217-555-0101\"";
        QTest::newRow("phone with brackets, dots and slash") << "+44 (0)20 7946.0018/19"
                                                             << "\"+44 (0)20 7946.0018/19\"";
        QTest::newRow("blanks before a phone") << "  +1 217-555-0101"
                                               << "\"  +1 217-555-0101\"";
        QTest::newRow("phone number") << "+15087520101"
                                      << "\"+15087520101\"";
        QTest::newRow("coordinate") << "-71.833191"
                                    << "\"-71.833191\"";
        QTest::newRow("signed fraction") << "-.5"
                                         << "\"-.5\"";
        QTest::newRow("a sign alone") << "-"
                                      << "\"-\"";
        QTest::newRow("equals later on") << "a=b"
                                         << "\"a=b\"";
        QTest::newRow("blanks only") << "  "
                                     << "\"  \"";
        QTest::newRow("empty") << ""
                               << "\"\"";
    }
    void valuesThatWouldRunAsFormulasAreNeutralised() {
        QFETCH(QString, value);
        QFETCH(QString, field);
        Export e;
        BusinessRecord record;
        record[BusinessRecord::BusinessName] = value;
        record[BusinessRecord::Phone] = "+15087520101";
        e.results.append(record);
        e.select({0});
        e.settings.ExportFields = "Business Name,Phone";
        QVERIFY(e.save(m_dir.filePath("formulas.csv"), false));
        const QByteArray bytes = readBytes(m_dir.filePath("formulas.csv"));
        // The Phone column "+15087520101" is not prefixed, so only the tested value changes.
        QCOMPARE(bytes.mid(bytes.indexOf("\r\n") + 2), field.toUtf8() + ",\"+15087520101\"\r\n");
        // The single record file of the run is written the same way.
        QCOMPARE(QuotedLine({value, "-71.833191"}, ","), field + ",\"-71.833191\"");
    }

    void anExistingFileIsReplacedWithoutAQuestion() {
        const QString path = m_dir.filePath("existing.csv");
        // 10000 bytes of z show that the new, shorter file does not just overwrite the start of
        // the old one.
        writeBytes(path, QByteArray(10000, 'z'));
        Export e;
        e.add(2);
        e.select({1});
        e.settings.ExportFields = "Phone";
        e.dialogs.saveAnswer = path;
        e.panel.exportCsv();
        // Only the selected row 1 (r1) is written, and no confirmation box is shown for the
        // existing file.
        QCOMPARE(readBytes(path), QByteArray("\xEF\xBB\xBF\"Phone\"\r\n\"r1 10\"\r\n"));
        QVERIFY(e.boxes.shown().isEmpty());
    }

    // A failed export was told only by "Data saved!" not appearing.
    void aFileThatCannotBeWrittenIsToldWithItsName() {
        Export e;
        e.add(1);
        e.select({0});
        // The folder "missing" does not exist, so opening the file fails with ENOENT.
        e.dialogs.saveAnswer = m_dir.filePath("missing/out.csv");
        e.panel.exportCsv();
        // The status stays at "Saving data...", since "Data saved!" is not shown for a failed
        // write.
        QCOMPARE(e.view.statusText(RunView::ActivityPanel), QString("Saving data..."));
        QCOMPARE(e.boxes.shown().size(), 1);
        QCOMPARE(e.boxes.shown().first().kind, MessageBoxes::Kind::Error);
        QVERIFY(e.boxes.texts().first().contains(m_dir.filePath("missing/out.csv")));
        // The error text holds the system's message for ENOENT, converted from the local 8-bit
        // encoding that strerror returns.
        QVERIFY(e.boxes.texts().first().contains(QString::fromLocal8Bit(strerror(ENOENT))));
    }
};

FERROVANE_TEST(CsvExportTest)
#include "CsvExportTest.moc"
