/*
 * Tests the list-file and check-mark-file functions. List files hold one line per entry, and their
 * encoding is detected from a byte-order mark; check-mark files hold the checked rows of two check
 * lists plus a page number. Each read function overwrites the encoding or page passed by
 * reference. It returns a status whose ok() turns false when bad content stops the read, while
 * writeListFile throws AppError when it cannot create its file. Every slot writes into the
 * object's temporary folder, and file names are reused across slots, so each test writes its file
 * before reading it back.
 */
#include "data/ListFiles.h"
#include "DataTestHelpers.h"
#include "common/AppError.h"
#include "common/CheckListModel.h"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

// Registers TextEncoding with Qt's meta-type system; without it, addColumn<TextEncoding> and
// QFETCH of that type would not compile.
Q_DECLARE_METATYPE(ferrovane::TextEncoding)

namespace {

// Returns the indexes of checked rows in ascending order, so a comparison with a list such as {0,
// 2} checks both which rows are checked and how many.
QList<int> checkedRows(const CheckListModel& list) {
    QList<int> rows;
    for (int r = 0; r < list.count(); ++r) {
        if (list.isChecked(r))
            rows.append(r);
    }
    return rows;
}

// Appends distinct entries "entry 0" to "entry N-1" so that positions named in a check-mark file
// have rows to land on; a position at or beyond count is out of range.
void fill(CheckListModel& list, int count) {
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("entry %1").arg(i));
}

} // namespace

// The QTemporaryDir lives and dies with the test object, so every slot shares one folder and must
// write its files before reading them.
class ListFilesTest final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Resolves a name inside the temporary folder; a name with a subfolder nobody created gives a
    // path whose folder is missing, which the last slot needs.
    QString path(const char* name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Even with SystemCodePage, the save writes UTF-8 bytes for the non-ASCII letter, and it ends
    // every line with CRLF, the empty line and the last line included.
    void aListSurvivesSaveAndLoadWithItsEmptyLine() {
        CheckListModel list;
        list.setLines({"Dentist", "", QString::fromUtf8("Café & Bar"), "[US States: CA,NY]"});
        list.setChecked(0, true);
        writeListFile(path("categories.dat"), list, TextEncoding::SystemCodePage);
        QCOMPARE(readBytes(path("categories.dat")),
                 QByteArray("Dentist\r\n\r\nCaf\xC3\xA9 & Bar\r\n[US States: CA,NY]\r\n"));

        // The "stale" entry and the Utf16BE value show that the load replaces the list rather than
        // appending, and sets the encoding from the file.
        CheckListModel loaded;
        loaded.append("stale");
        TextEncoding encoding = TextEncoding::Utf16BE;
        QVERIFY(readListFile(path("categories.dat"), loaded, encoding).ok());
        QCOMPARE(loaded.lines(), list.lines());
        // No mark is read back, because list files store only text and never check state.
        QCOMPARE(checkedRows(loaded), QList<int>());
        QCOMPARE(encoding, TextEncoding::SystemCodePage);
    }

    // Each marked file is written back byte for byte with its mark. The unmarked code-page file,
    // which has lone LFs and no final break, comes back as the UTF-8 bytes with CRLF after every
    // line.
    void aListIsWrittenBackInTheEncodingItWasReadIn_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("writtenBack");
        const QByteArray utf8 = "Z\xC3\xBCrich\r\n\r\nBoston\r\n";
        QTest::newRow("UTF-8 with its mark")
            << QByteArray("\xEF\xBB\xBF") + utf8 << TextEncoding::Utf8Bom
            << QByteArray("\xEF\xBB\xBF") + utf8;
        const QString text = u"Zürich\r\n\r\nBoston\r\n"_qs;
        // Copies the 18 UTF-16 code units of the text as 36 raw bytes, which the rows below use as
        // the UTF-16LE body.
        const QByteArray le(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE") + le << TextEncoding::Utf16LE
                                  << QByteArray("\xFF\xFE") + le;
        // Swapping each byte pair turns every code unit into big-endian order; the size is even,
        // so no trailing byte is left unswapped.
        QByteArray be = le;
        for (qsizetype i = 0; i + 1 < be.size(); i += 2)
            std::swap(be[i], be[i + 1]);
        QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF") + be << TextEncoding::Utf16BE
                                  << QByteArray("\xFE\xFF") + be;
        QTest::newRow("Windows-1252, lone LF")
            << QByteArray("Z\xFCrich\n\nBoston") << TextEncoding::SystemCodePage << utf8;
    }
    void aListIsWrittenBackInTheEncodingItWasReadIn() {
        QFETCH(QByteArray, file);
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, writtenBack);
        writeBytes(path("locations.dat"), file);
        CheckListModel list;
        // Starting from SystemCodePage means the comparison below proves that the reader set the
        // encoding from the file's mark.
        TextEncoding read = TextEncoding::SystemCodePage;
        QVERIFY(readListFile(path("locations.dat"), list, read).ok());
        QCOMPARE(read, encoding);
        QCOMPARE(list.lines(), (QStringList{u"Zürich"_qs, "", "Boston"}));
        // Writes back with the encoding the read produced, so the expected bytes check the whole
        // mark-and-encoding round trip.
        writeListFile(path("locations.dat"), list, read);
        QCOMPARE(readBytes(path("locations.dat")), writtenBack);
    }

    // A marked file whose last character was cut short lost that byte, and the save after it
    // wrote the list without it: it stays as U+FFFD.
    void anIncompleteLastCharacterIsKept_data() {
        // The UTF-8 row ends in a lead byte with no continuation byte, so it reads as U+FFFD,
        // which is saved as its three UTF-8 bytes; its LFs become CRLF.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("writtenBack");
        QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF\n\n\xDC")
                               << QByteArray("\xEF\xBB\xBF\r\n\r\n\xEF\xBF\xBD\r\n");
        // The explicit lengths (7 and 14) are needed because the literals contain NUL bytes. The
        // single "b" byte cannot form a UTF-16 code unit, so it becomes U+FFFD, written as FD FF
        // after the mark.
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE"
                                                "a\0\n\0b",
                                                7)
                                  << QByteArray("\xFF\xFE"
                                                "a\0\r\0\n\0\xFD\xFF\r\0\n\0",
                                                14);
    }
    void anIncompleteLastCharacterIsKept() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, writtenBack);
        writeBytes(path("locations.dat"), file);
        CheckListModel list;
        TextEncoding read = TextEncoding::SystemCodePage;
        QVERIFY(readListFile(path("locations.dat"), list, read).ok());
        writeListFile(path("locations.dat"), list, read);
        QCOMPARE(readBytes(path("locations.dat")), writtenBack);
    }

    // One line of the code page among UTF-8 lines once turned every accent into mojibake
    // ("KÃ¶ln"), which the next save kept for good. Without a mark the list is written back as
    // UTF-8, which every line then reads back as.
    void aStrayCodePageLineSpoilsNoOtherLine() {
        // The first and last lines are valid UTF-8; the middle one has a lone code-page byte. Each
        // line still reads as its intended text, so the decoding is not settled once for the whole
        // file.
        writeBytes(path("locations.dat"), "K\xC3\xB6ln\r\nM\xFCnchen\r\nZ\xC3\xBCrich\r\n");
        const QStringList lines{u"Köln"_qs, u"München"_qs, u"Zürich"_qs};
        CheckListModel list;
        // Utf16LE goes in and SystemCodePage must come out, because an unmarked file always
        // reports the system code page.
        TextEncoding encoding = TextEncoding::Utf16LE;
        QVERIFY(readListFile(path("locations.dat"), list, encoding).ok());
        QCOMPARE(list.lines(), lines);
        QCOMPARE(encoding, TextEncoding::SystemCodePage);
        writeListFile(path("locations.dat"), list, encoding);
        QCOMPARE(readBytes(path("locations.dat")),
                 QByteArray("K\xC3\xB6ln\r\nM\xC3\xBCnchen\r\nZ\xC3\xBCrich\r\n"));
        // A second read of the rewritten file shows that the UTF-8 it now holds gives the same
        // three lines.
        QVERIFY(readListFile(path("locations.dat"), list, encoding).ok());
        QCOMPARE(list.lines(), lines);
    }

    // A missing file counts as success: ok() holds and the earlier entry is removed, so callers
    // can treat the file as optional.
    void aMissingListFileGivesAnEmptyList() {
        CheckListModel list;
        list.append("old");
        TextEncoding encoding = TextEncoding::SystemCodePage;
        QVERIFY(readListFile(path("nothing.dat"), list, encoding).ok());
        QCOMPARE(list.count(), 0);
    }

    // The expected bytes show the format: the first line lists checked category rows, each
    // followed by the separator (here its UTF-8 bytes C2 A5); the second line lists the location
    // rows; the third holds the page. Every line ends in CRLF.
    void checkMarksSurviveSaveAndLoad() {
        CheckListModel categories, locations;
        fill(categories, 4);
        fill(locations, 3);
        categories.setChecked(0, true);
        categories.setChecked(2, true);
        locations.setChecked(1, true);
        writeCheckMarks(path("sett.dat"), categories, locations, -1);
        QCOMPARE(readBytes(path("sett.dat")), QByteArray("0\xC2\xA5"
                                                         "2\xC2\xA5\r\n1\xC2\xA5\r\n-1\r\n"));

        // The marks are cleared and the page is set to 5, so everything that matches afterwards
        // must come from the file.
        categories.setAllChecked(false);
        locations.setAllChecked(false);
        int page = 5;
        QVERIFY(readCheckMarks(path("sett.dat"), categories, locations, page).ok());
        QCOMPARE(checkedRows(categories), (QList<int>{0, 2}));
        QCOMPARE(checkedRows(locations), QList<int>{1});
        QCOMPARE(page, -1);
    }

    // With nothing checked in either list, the first two lines are still written, empty, so the
    // page stays on the third line.
    void nothingCheckedGivesTwoEmptyLines() {
        CheckListModel categories, locations;
        fill(categories, 2);
        writeCheckMarks(path("sett.dat"), categories, locations, -1);
        QCOMPARE(readBytes(path("sett.dat")), QByteArray("\r\n\r\n-1\r\n"));
    }

    // Each row gives the file bytes, whether the read fails, the rows checked afterwards in 4
    // categories and 3 locations, and the resulting page. The slot starts the page at 12, so -1
    // means the reader replaced it.
    void readingCheckMarks_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("stops");
        QTest::addColumn<QList<int>>("categories"); // of 4 entries
        QTest::addColumn<QList<int>>("locations");  // of 3 entries
        QTest::addColumn<int>("page");
        // The lone byte A5, as a code-page file stores it, is accepted as the separator just as
        // the two-byte UTF-8 form is.
        QTest::newRow("code page 1252, byte A5") << QByteArray("0\xA5"
                                                               "3\xA5\r\n2\xA5\r\n7\r\n")
                                                 << false << QList<int>{0, 3} << QList<int>{2} << 7;
        // "Keeps" yields -1, not the caller's 12: without a third line the page ends at -1.
        QTest::newRow("no third line keeps the page")
            << QByteArray("1\xC2\xA5") << false << QList<int>{1} << QList<int>{} << -1;
        // Separators with nothing between them add no row, and an empty second line checks no
        // location.
        QTest::newRow("empty pieces skipped") << QByteArray("\xC2\xA5\xC2\xA5"
                                                            "1\xC2\xA5\r\n\r\n-1")
                                              << false << QList<int>{1} << QList<int>{} << -1;
        // Row 9 is beyond the 4 categories, so the read fails there. Row 1, read before it, stays
        // checked, while row 2 after it does not; the location and page lines are never applied.
        QTest::newRow("position beyond a shortened list stops there")
            << QByteArray("1\xA5"
                          "9\xA5"
                          "2\xA5\r\n0\xA5\r\n-1\r\n")
            << true << QList<int>{1} << QList<int>{} << -1;
        // A negative position fails like an out-of-range one, after row 0 has already been
        // checked.
        QTest::newRow("negative position")
            << QByteArray("0\xA5-1\xA5\r\n") << true << QList<int>{0} << QList<int>{} << -1;
        // The categories line is fully applied and location 1 is set; the non-numeric "x" then
        // fails the read before location 2 and the page.
        QTest::newRow("a bad location stops after the categories")
            << QByteArray("3\xA5\r\n1\xA5x\xA5"
                          "2\xA5\r\n-1\r\n")
            << true << QList<int>{3} << QList<int>{1} << -1;
        // Unlike a bad position, a page that is not a number leaves no mark at all, not even the
        // valid row 0 entries on the first two lines.
        QTest::newRow("a bad page sets no mark") << QByteArray("0\xA5\r\n0\xA5\r\npage\r\n") << true
                                                 << QList<int>{} << QList<int>{} << -1;
    }
    // The lists are built fresh for every row so that no mark starts checked.
    void readingCheckMarks() {
        QFETCH(QByteArray, file);
        QFETCH(bool, stops);
        QFETCH(QList<int>, categories);
        QFETCH(QList<int>, locations);
        QFETCH(int, page);
        writeBytes(path("sett.dat"), file);
        CheckListModel c, l;
        fill(c, 4);
        fill(l, 3);
        int currentPage = 12;
        // Comparing the negated ok() with stops means a row marked true must make the read report
        // failure.
        QCOMPARE(!readCheckMarks(path("sett.dat"), c, l, currentPage).ok(), stops);
        QCOMPARE(checkedRows(c), categories);
        QCOMPARE(checkedRows(l), locations);
        QCOMPARE(currentPage, page);
    }

    // A missing check-mark file is not an error: nothing gets checked and the page is reset to -1
    // rather than left at 3.
    void aMissingCheckMarkFileChecksNothing() {
        CheckListModel c, l;
        fill(c, 2);
        int page = 3;
        QVERIFY(readCheckMarks(path("none.dat"), c, l, page).ok());
        QCOMPARE(checkedRows(c), QList<int>());
        QCOMPARE(page, -1);
    }

    // The folder "missing" does not exist, so opening the file fails; writeListFile signals this
    // only by throwing AppError, whose message must name the file.
    void aSaveIntoAMissingFolderRaisesWithTheFileName() {
        CheckListModel list;
        list.append("x");
        try {
            writeListFile(m_dir.filePath("missing/categories.dat"), list,
                          TextEncoding::SystemCodePage);
            // This is reached only when writeListFile returned without throwing.
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("categories.dat"), qPrintable(e.message()));
        }
    }
};

FERROVANE_TEST(ListFilesTest)
#include "ListFilesTest.moc"
