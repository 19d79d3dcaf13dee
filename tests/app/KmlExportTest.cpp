/*
 * Tests the KML export of the result list panel and the helpers that name and fill its files. The
 * Export fixture appends records to the results model, publishes them and, unless told not to,
 * selects each new row, so exportKml() sees a known selection. Scripted file dialogs answer the
 * folder prompt and record where each prompt started, and scripted message boxes record what was
 * shown. kmlFileName() is tested alone for how it strips characters, cuts to a byte limit and
 * numbers names, and kmlBytes() for the XML it writes. The panel is tested for empty selections,
 * folder creation, cancelling, name clashes and write failures.
 */
#include "data/KmlExport.h"
#include "ResultPanelFixture.h"
#include "app/CommandGuard.h"
#include "app/panels/ResultListPanel.h"
#include "common/AppError.h"
#include "common/ResultsModel.h"
#include "common/RunView.h"
#include "data/DataTestHelpers.h"
#include "platform/Shell.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

struct Export : ResultPanelFixture {

    // Appends one record with the given address and coordinates. Unselected rows let a test check
    // that only highlighted rows are exported.
    void add(const QString& address, const QString& lon = "-71.06", const QString& lat = "42.36",
             bool selected = true) {
        BusinessRecord record = makeRecord("x");
        record[BusinessRecord::FullAddress] = address;
        record[BusinessRecord::Longitude] = lon;
        record[BusinessRecord::Latitude] = lat;
        results.append(record);
        // Selecting comes after publishing because the row is picked by its model index, count() -
        // 1.
        results.publishPending();
        if (selected)
            selection.select(results.index(results.count() - 1, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

class KmlExportTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The two cases are no rows at all, and one row that is not selected; each has its own
    // message.
    void nothingToExportIsTold_data() {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("no rows") << false << "You don't have any data to export as KML files.";
        QTest::newRow("no selection") << true << "Select items to export as KML files.";
    }
    void nothingToExportIsTold() {
        QFETCH(bool, rows);
        QFETCH(QString, message);
        Export e;
        if (rows)
            e.add("1 Main St", "1", "2", false);
        e.panel.exportKml();
        QCOMPARE(e.boxes.texts(), QStringList{message});
        // An empty folderStarts shows the folder prompt never opened, so nothing could be written.
        QVERIFY(e.dialogs.folderStarts.isEmpty());
    }

    // Only the selected row is written. Its file name drops < and > but keeps the ampersand, while
    // the placemark name escapes &, < and > for XML. The expected bytes fix the CRLF line ends,
    // the tabs, and the order longitude, latitude, altitude 0 inside coordinates.
    void oneFilePerHighlightedRowWithTheEighteenLines() {
        QTemporaryDir dir;
        Export e;
        e.add("A & B Plaza <East>, Boston", "-71.0589", "42.3601");
        e.add("Not chosen", "1", "2", false);
        e.dialogs.folderAnswer = dir.path();
        e.panel.exportKml();
        // The prompt opens once, starting at the folder GetMyDocumentsFolder() gives.
        QCOMPARE(e.dialogs.folderStarts, QStringList{GetMyDocumentsFolder()});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"A & B Plaza East, Boston.kml"});
        QCOMPARE(readBytes(dir.filePath("A & B Plaza East, Boston.kml")),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
                            "xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
                            "xmlns:kml=\"http://www.opengis.net/kml/2.2\" "
                            "xmlns:atom=\"http://www.w3.org/2005/Atom\">\r\n"
                            "<Placemark>\r\n"
                            "\t<name>A &amp; B Plaza &lt;East&gt;, Boston</name>\r\n"
                            "\t<LookAt>\r\n"
                            "\t\t<longitude>-71.0589</longitude>\r\n"
                            "\t\t<latitude>42.3601</latitude>\r\n"
                            "\t\t<altitude>0</altitude>\r\n"
                            "\t\t<tilt>0</tilt>\r\n"
                            "\t\t<altitudeMode>relativeToGround</altitudeMode>\r\n"
                            "\t\t<gx:altitudeMode>relativeToSeaFloor</gx:altitudeMode>\r\n"
                            "\t</LookAt>\r\n"
                            "\t<styleUrl>#msn_ylw-pushpin</styleUrl>\r\n"
                            "\t<Point>\r\n"
                            "\t\t<coordinates>-71.0589,42.3601,0</coordinates>\r\n"
                            "\t</Point>\r\n"
                            "</Placemark>\r\n"
                            "</kml>\r\n"));
        QCOMPARE(e.view.statusText(RunView::ActivityPanel),
                 QString("KML files exported successfully!"));
    }

    // Each row maps an address to what kmlFileName gives for number 1 and a 255-byte limit; number
    // 1 adds no suffix.
    void fileNames_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("slash, colon, question mark") << "12/14 Main St: Unit 3?"
                                                     << "1214 Main St Unit 3.kml";
        // The nine removed characters are backslash, slash, colon, star, question mark, double
        // quote, less-than, greater-than and bar.
        QTest::newRow("all nine removed") << "a\\b/c:d*e?f\"g<h>i|j"
                                          << "abcdefghij.kml";
        // A name that begins with a dot is hidden: ".kml", then " (2).kml".
        QTest::newRow("empty") << ""
                               << "No address.kml";
        QTest::newRow("only removed characters") << "?:*"
                                                 << "No address.kml";
        // Leading dots are dropped, but a trailing dot stays and sits before .kml, giving two dots
        // in a row.
        QTest::newRow("dots first") << "..12 Main St."
                                    << "12 Main St..kml";
        // Nothing is left once the leading dots go, so the fallback name is used.
        QTest::newRow("only dots") << "..."
                                   << "No address.kml";
        QTest::newRow("ampersand, dots and blanks stay") << " A & B. St. "
                                                         << " A & B. St. .kml";
        // Slashes and leading dots go, so the name holds no folder part.
        QTest::newRow("no way out of the folder") << "../../etc/x"
                                                  << "etcx.kml";
        // A NUL cut the name short, ".kml" included.
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b"
                             << "ab.kml";
        QTest::newRow("NUL last") << QString("a") + QChar(0) << "a.kml";
        // Tab, CR, LF, DEL and the C1 controls U+0085 and U+009F are removed like the nine
        // characters.
        QTest::newRow("tab, CR, LF, DEL and C1 controls")
            << QString("a\tb\r\nc") + QChar(0x7F) + QChar(0x85) + QChar(0x9F) + "d"
            << "abcd.kml";
        // A lone high surrogate becomes U+FFFD, while a full pair is kept as one character.
        QTest::newRow("lone surrogate") << "a" + QString(QChar(0xD800)) + "b"
                                        << "a" + QString(QChar(0xFFFD)) + "b.kml";
        QTest::newRow("a surrogate pair stays")
            << QString::fromUtf8("a\xF0\x9F\x8F\xA2") << QString::fromUtf8("a\xF0\x9F\x8F\xA2.kml");
    }
    void fileNames() {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(kmlFileName(address, 1, 255), name);
    }

    // A name of more than 255 bytes stopped the export with "File name too long". The address
    // is cut by whole characters so that the name, its number and ".kml" fit the limit.
    void longAddressesAreCutToTheNameLimit_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        const QString cjk = QString::fromUtf8("\xE5\xBA\x97");       // three bytes in UTF-8
        const QString house = QString::fromUtf8("\xF0\x9F\x8F\xA0"); // a surrogate pair, four
        const QString euro = QString::fromUtf8("\xE2\x82\xAC");
        // 251 letters plus .kml is exactly 255 bytes, so nothing is cut.
        QTest::newRow("255 bytes stay") << QString(251, 'a') << 1 << QString(251, 'a') + ".kml";
        QTest::newRow("300 letters") << QString(300, 'a') << 1 << QString(251, 'a') + ".kml";
        // " (2)" takes four bytes, so the address keeps 247 letters: 247 + 4 + 4 = 255.
        QTest::newRow("300 letters, numbered")
            << QString(300, 'a') << 2 << QString(247, 'a') + " (2).kml";
        // " (1000)" takes seven bytes: 244 + 7 + 4 = 255.
        QTest::newRow("300 letters, number 1000")
            << QString(300, 'a') << 1000 << QString(244, 'a') + " (1000).kml";
        // 84 three-byte characters are 252 bytes, and with .kml that would be 256. One whole
        // character goes: 83 × 3 + 4 = 253.
        QTest::newRow("84 CJK characters") << cjk.repeated(84) << 1 << cjk.repeated(83) + ".kml";
        // The slashes go before the cut is measured, so each repeat is 17 bytes. Fourteen repeats,
        // then "1214 ", the three-byte character and " Main", make 251 bytes, and .kml brings the
        // total to 255.
        QTest::newRow("4,096 characters")
            << ("12/14 " + cjk + " Main St ").repeated(320).left(4096) << 1
            << ("1214 " + cjk + " Main St ").repeated(14) + "1214 " + cjk + " Main.kml";
        // "a" and 83 euro signs are 1 + 249 = 250 bytes; an 84th sign would make 253 + 4 = 257.
        QTest::newRow("a cut inside a three-byte character")
            << "a" + euro.repeated(90) << 1 << "a" + euro.repeated(83) + ".kml";
        // "ab" and 62 pairs are 2 + 248 = 250 bytes. A 63rd pair would reach 254 + 4 = 258, and
        // half a pair is never kept.
        QTest::newRow("never half a surrogate pair")
            << "ab" + house.repeated(100) << 1 << "ab" + house.repeated(62) + ".kml";
        // The question marks are removed before the length is measured, so all 251 letters stay.
        QTest::newRow("removed characters do not count")
            << QString(251, 'a') + "???" << 1 << QString(251, 'a') + ".kml";
    }
    void longAddressesAreCutToTheNameLimit() {
        QFETCH(QString, address);
        QFETCH(int, number);
        QFETCH(QString, name);
        const QString cut = kmlFileName(address, number, 255);
        QCOMPARE(cut, name);
        // Beyond the exact name, every row must fit 255 UTF-8 bytes and must not begin with a dot.
        QVERIFY(cut.toUtf8().size() <= 255);
        QVERIFY(!cut.startsWith('.'));
    }

    void edgeRows() {
        QTemporaryDir dir;
        Export e;
        // An empty row still gets a file under the fallback name, with an empty name, empty
        // coordinates and ",,0".
        e.add("", "", "");
        e.add(QString::fromUtf8("Münchner Str"), "11.5", "48.1");
        e.dialogs.folderAnswer = dir.path();
        e.panel.exportKml();
        QDir folder(dir.path());
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 2);
        const QByteArray empty = readBytes(dir.filePath("No address.kml"));
        QVERIFY(empty.contains("\t<name></name>\r\n"));
        QVERIFY(empty.contains("\t\t<longitude></longitude>\r\n\t\t<latitude></latitude>\r\n"));
        QVERIFY(empty.contains("<coordinates>,,0</coordinates>"));
        const QByteArray umlaut = readBytes(dir.filePath(QString::fromUtf8("Münchner Str.kml")));
        QVERIFY(umlaut.contains("<name>M\xC3\xBCnchner Str</name>"));
        // The non-ASCII name is written as UTF-8 in both the file name and the content, with no
        // byte-order mark at the start.
        QVERIFY(!umlaut.startsWith("\xEF\xBB\xBF"));
    }

    // Businesses in one building overwrote each other's file within one export.
    void rowsSharingAFileNameKeepAFileEach() {
        QTemporaryDir dir;
        Export e;
        e.add("Same St", "1", "1");
        e.add("Same/ St", "2", "2");    // the same name once the slash is gone
        e.add("Same St (2)", "3", "3"); // its own name is taken by then
        // Both its plain name and " (2)" are taken by now, so it gets " (3)".
        e.add("Same St", "4", "4");
        e.dialogs.folderAnswer = dir.path();
        e.panel.exportKml();
        // Four files remain after two exports because the second export picks the same names and
        // replaces the first's files.
        e.panel.exportKml(); // a second export replaces the files of the first
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"Same St (2) (2).kml", "Same St (2).kml", "Same St (3).kml",
                              "Same St.kml"}));
        // Each file holds the coordinates of the row that claimed it, checked row by row.
        QVERIFY(readBytes(dir.filePath("Same St.kml")).contains("<coordinates>1,1,0<"));
        QVERIFY(readBytes(dir.filePath("Same St (2).kml")).contains("<coordinates>2,2,0<"));
        QVERIFY(readBytes(dir.filePath("Same St (2) (2).kml")).contains("<coordinates>3,3,0<"));
        QVERIFY(readBytes(dir.filePath("Same St (3).kml")).contains("<coordinates>4,4,0<"));
    }

    // Each row gets the first free name; numbers already taken by an address of their own are
    // skipped, and no file of the export is written twice.
    void numberedNames_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("files"); // row by row
        // "." loses its dot and falls back to the same name as the two empty addresses, so all
        // three are numbered.
        QTest::newRow("empty addresses")
            << QStringList{"", "", "."}
            << QStringList{"No address.kml", "No address (2).kml", "No address (3).kml"};
        // Cut to the same name, long addresses still get a file each. (Cut to 248 bytes here:
        // 255 less the room the replacing of a file needs.)
        QTest::newRow("long addresses alike up to the cut")
            << QStringList{QString(260, 'a') + "1", QString(260, 'a') + "2", QString(250, 'a')}
            << QStringList{QString(244, 'a') + ".kml", QString(240, 'a') + " (2).kml",
                           QString(240, 'a') + " (3).kml"};
        // The second row keeps "a (3)" as its own name, so the next "a" takes (2), the one after
        // skips the taken 3 for 4, and the last gets 5.
        QTest::newRow("a later number taken first")
            << QStringList{"a", "a (3)", "a", "a", "a"}
            << QStringList{"a.kml", "a (3).kml", "a (2).kml", "a (4).kml", "a (5).kml"};
        // Once "a (2)" is given to the second "a", each "a (2)" row numbers its own name as (2)
        // (2) and (2) (3), and the last "a" goes on to (3).
        QTest::newRow("a numbered name after its number was given")
            << QStringList{"a", "a", "a (2)", "a (2)", "a"}
            << QStringList{"a.kml", "a (2).kml", "a (2) (2).kml", "a (2) (3).kml", "a (3).kml"};
        // "b" with a NUL and "b?" both reduce to "b", so they number like repeats. "b (2)" is
        // taken by then and gets (2) (2).
        QTest::newRow("names that differ only by removed characters")
            << QStringList{"b", QString("b") + QChar(0), "b?", "b (2)"}
            << QStringList{"b.kml", "b (2).kml", "b (3).kml", "b (2) (2).kml"};
    }
    void numberedNames() {
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        Export e;
        // Row i gets longitude i, so each file's coordinates show which row wrote it.
        for (int i = 0; i < addresses.size(); ++i)
            e.add(addresses[i], QString::number(i), "0");
        e.dialogs.folderAnswer = dir.path();
        e.panel.exportKml();
        QStringList sorted = files;
        sorted.sort();
        // The files are listed by name and compared with the expected names sorted, since the
        // expected list is row by row.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), sorted);
        for (int i = 0; i < files.size(); ++i)
            QVERIFY2(readBytes(dir.filePath(files[i]))
                         .contains("<coordinates>" + QByteArray::number(i) + ",0,0<"),
                     qPrintable(files[i]));
    }

    // Characters XML 1.0 forbids made files that XML readers refuse.
    void charactersXmlCannotHoldAreLeftOut() {
        // U+0001, U+001F, the noncharacters U+FFFE and U+FFFF, and a lone surrogate are all
        // outside what XML 1.0 text may hold.
        const QString bad = QString("\x01\x1F") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xD800);
        const QString pair = QString::fromUtf8("\xF0\x9F\x8F\xA2"); // kept: a surrogate pair
        // The arguments are name, longitude and latitude, as the expected "-71,42,0" shows. The
        // name also ends with a lone low surrogate.
        const QByteArray bytes =
            kmlBytes("A" + bad + "\tB" + pair + QChar(0xDC00), "-71" + bad, bad + "42");
        QXmlStreamReader xml(bytes);
        QStringList texts;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                QStringList{"name", "longitude", "latitude", "coordinates"}.contains(xml.name()))
                texts.append(xml.readElementText());
        }
        // The whole document must parse. Each text keeps only allowed characters: the tab and the
        // surrogate pair stay.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(texts, (QStringList{"A\tB" + pair, "-71", "42", "-71,42,0"}));
    }

    void aNewFolderIsCreatedWhenTheUserAgrees() {
        QTemporaryDir dir;
        Export e;
        e.add("1 Main St");
        e.dialogs.folderAnswer = dir.filePath("new/kml");
        // Refusing to create the missing nested folder leaves even its parent uncreated. Agreeing
        // creates both levels and the file.
        e.dialogs.agreeToCreate = false;
        e.panel.exportKml();
        QVERIFY(!QFile::exists(dir.filePath("new")));
        e.dialogs.agreeToCreate = true;
        e.panel.exportKml();
        QVERIFY(QFile::exists(dir.filePath("new/kml/1 Main St.kml")));
    }

    void cancellingWritesNothing() {
        Export e;
        e.add("1 Main St");
        e.panel.exportKml();
        // With no folderAnswer set, the prompt opens once, no box is shown, and the status keeps
        // the export's starting text.
        QCOMPARE(e.dialogs.folderStarts.size(), 1);
        QCOMPARE(e.view.statusText(RunView::ActivityPanel), QString("Exporting data as KML..."));
        QVERIFY(e.boxes.shown().isEmpty());
    }

    // Every row of the selection gets its file in a real folder, whatever its address: long
    // ones, hidden ones and empty ones; and a second export writes over them.
    void everyRowIsWrittenWithAValidName() {
        QTemporaryDir dir;
        Export e;
        const QString cjk = QString::fromUtf8("\xE5\xBA\x97");
        const QStringList addresses = {QString(300, 'a'),
                                       cjk.repeated(84),
                                       ("12/14 " + cjk + " Main St ").repeated(320).left(4096),
                                       "",
                                       ".profile",
                                       "Last St"};
        for (int i = 0; i < addresses.size(); ++i)
            e.add(addresses[i], QString::number(i), "0");
        e.dialogs.folderAnswer = dir.path();
        // Both runs into the same folder must succeed with no box, and together they must still
        // leave one file per row.
        for (int run = 0; run < 2; ++run) {
            e.panel.exportKml();
            QVERIFY2(e.boxes.shown().isEmpty(), qPrintable(e.boxes.texts().join('\n')));
            QCOMPARE(e.view.statusText(RunView::ActivityPanel),
                     QString("KML files exported successfully!"));
        }
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), addresses.size());
        QStringList names(addresses.size());
        for (const QString& file : files) {
            QVERIFY2(file.toUtf8().size() <= 255 && !file.startsWith('.'), qPrintable(file));
            const QByteArray bytes = readBytes(dir.filePath(file));
            // 13 is the length of "<coordinates>". The number before the next comma is the
            // longitude, which is the row's index.
            const qsizetype at = bytes.indexOf("<coordinates>") + 13;
            names[bytes.mid(at, bytes.indexOf(',', at) - at).toInt()] = file;
            // The placemark keeps the whole address.
            QVERIFY(bytes.contains(
                "<name>" + addresses[bytes.mid(at, bytes.indexOf(',', at) - at).toInt()].toUtf8() +
                "</name>"));
        }
        // Long names are cut and may be numbered, so only their starts are checked.
        QVERIFY(names[0].startsWith(QString(240, 'a')));
        QVERIFY(names[1].startsWith(cjk.repeated(80)));
        QVERIFY(names[2].startsWith("1214 " + cjk + " Main St 1214"));
        QCOMPARE(names[3], QString("No address.kml"));
        // ".profile" loses its leading dot, so the file is not hidden.
        QCOMPARE(names[4], QString("profile.kml"));
        QCOMPARE(names[5], QString("Last St.kml"));
    }

    // A file that could not be written stopped the export there: the rows after it got no file.
    // Now every other row is written, and the failures are told together at the end.
    void aFileThatCannotBeWrittenStopsNoOther() {
        QTemporaryDir dir;
        // A folder already holding the file's name makes that one write fail.
        QVERIFY(QDir(dir.path()).mkdir("2 Second St.kml")); // a folder where the file goes
        QVERIFY(QDir(dir.path()).mkdir("4 Fourth St.kml"));
        Export e;
        e.add("1 First St");
        e.add("2 Second St");
        e.add("3 Third St");
        e.add("4 Fourth St");
        e.add("5 Fifth St");
        e.dialogs.folderAnswer = dir.path();
        e.panel.exportKml();
        for (const char* written : {"1 First St.kml", "3 Third St.kml", "5 Fifth St.kml"})
            QVERIFY2(QFileInfo(dir.filePath(written)).isFile(), written);
        QCOMPARE(e.boxes.shown().size(), 1);
        QCOMPARE(e.boxes.shown().first().kind, MessageBoxes::Kind::Error);
        const QString error = e.boxes.shown().first().text;
        // The single error box counts the failures against all rows and lists the full paths of
        // only the failed files.
        QVERIFY2(error.startsWith("2 of 5 KML files could not be written:\n"), qPrintable(error));
        QVERIFY2(error.contains(dir.filePath("2 Second St.kml")) &&
                     error.contains(dir.filePath("4 Fourth St.kml")),
                 qPrintable(error));
        QVERIFY2(!error.contains("First") && !error.contains("Third"), qPrintable(error));
        // After any failure the status stays at the starting text instead of the success message.
        QCOMPARE(e.view.statusText(RunView::ActivityPanel), QString("Exporting data as KML..."));
    }
};

FERROVANE_TEST(KmlExportTest)
#include "KmlExportTest.moc"
