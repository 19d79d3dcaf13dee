/*
 * Checks the text codec through Qt Test data-driven slots: each _data slot fills a table, and its
 * matching slot fetches one row at a time and compares. DecodeText must take the encoding from a
 * byte order mark, else read UTF-8 where the bytes allow, else Windows-1252. ForEachDecodedLine
 * must reach the same text and encoding line by line from the same bytes. EncodeText must write
 * its encoding's mark and read back through DecodeText, and SplitLines and JoinLines are held to
 * the break rules the line check relies on.
 */
#include "data/TextCodec.h"
#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;

// Registers TextEncoding with Qt's meta-type system so it can serve as a QTest column type and be
// fetched and compared with QFETCH and QCOMPARE.
Q_DECLARE_METATYPE(ferrovane::TextEncoding)

class TextCodecTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesByMarkElseUtf8ElseWindows1252_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        // Files without a mark report SystemCodePage whether their bytes read as UTF-8 or as
        // Windows-1252, so only the text column tells those two apart.
        const auto sys = TextEncoding::SystemCodePage;
        QTest::newRow("empty") << QByteArray() << "" << sys;
        QTest::newRow("ASCII") << QByteArray("a^b") << "a^b" << sys;
        QTest::newRow("valid UTF-8")
            << QByteArray("Z\xC3\xBCrich \xC2\xA5") << u"Zürich ¥"_qs << sys;
        QTest::newRow("UTF-8 mark")
            << QByteArray("\xEF\xBB\xBFZ\xC3\xBC") << u"Zü"_qs << TextEncoding::Utf8Bom;
        QTest::newRow("UTF-16LE mark")
            << QByteArray("\xFF\xFEZ\0\xFC\0", 6) << u"Zü"_qs << TextEncoding::Utf16LE;
        QTest::newRow("UTF-16BE mark")
            << QByteArray("\xFE\xFF\0Z\0\xFC", 6) << u"Zü"_qs << TextEncoding::Utf16BE;
        // The literal is split after each escape because '2' is a hex digit and "\xA52" would be
        // read as one escape; the same holds wherever "a" or "b" follows an escape below.
        QTest::newRow("1252 yen separator") << QByteArray("0\xA5"
                                                          "2\xA5")
                                            << u"0¥2¥"_qs << sys;
        QTest::newRow("1252 upper half") << QByteArray("Z\xFCrich") << u"Zürich"_qs << sys;
        // 0x81 has no Windows-1252 character and is expected back as U+0081, while the other four
        // bytes map to the code page's own characters.
        QTest::newRow("1252 0x80-0x9F")
            << QByteArray("\x80\x81\x8A\x9C\x9F") << u"\u20AC\u0081\u0160\u0153\u0178"_qs << sys;
        // One stray line of the code page once turned every UTF-8 line into mojibake.
        QTest::newRow("one 1252 line among UTF-8 lines")
            << QByteArray("K\xC3\xB6ln\r\nM\xFCnchen\nZ\xC3\xBCrich\r\xC2\xA5")
            << u"Köln\r\nMünchen\nZürich\r¥"_qs << sys;
        // The choice is made per line: here the middle line is valid UTF-8 and reads so, while the
        // lines around it, each holding a lone 0xA5, read as Windows-1252.
        QTest::newRow("a UTF-8 line between 1252 lines")
            << QByteArray("0\xA5\r\nK\xC3\xB6ln\r\n\xA5") << u"0¥\r\nKöln\r\n¥"_qs << sys;
        // An incomplete last character was dropped, and the next save wrote the list without it.
        const QString fffd(QChar(0xFFFD));
        // With a mark, a trailing 0xDC with nothing after it must decode to U+FFFD rather than
        // vanish.
        QTest::newRow("UTF-8 mark, incomplete last character")
            << QByteArray("\xEF\xBB\xBF\n\n\xDC") << "\n\n" + fffd << TextEncoding::Utf8Bom;
        // A character cut short is one U+FFFD, as for the same bytes anywhere in the file.
        QTest::newRow("UTF-8 mark, last of three bytes missing")
            << QByteArray("\xEF\xBB\xBF"
                          "a\xE2\x82")
            << "a" + fffd << TextEncoding::Utf8Bom;
        // The cut character is followed by a break and still becomes one U+FFFD, with the CR LF
        // and the next line kept as they are.
        QTest::newRow("UTF-8 mark, incomplete character before a break")
            << QByteArray("\xEF\xBB\xBF\xDC\r\nb") << fffd + "\r\nb" << TextEncoding::Utf8Bom;
        // Seven bytes leave one byte after the last whole UTF-16 code unit, and that odd byte
        // becomes U+FFFD.
        QTest::newRow("UTF-16LE, odd last byte") << QByteArray("\xFF\xFE"
                                                               "a\0\n\0b",
                                                               7)
                                                 << "a\n" + fffd << TextEncoding::Utf16LE;
        QTest::newRow("UTF-16BE, odd last byte")
            << QByteArray("\xFE\xFF\0a\0\n\0", 7) << "a\n" + fffd << TextEncoding::Utf16BE;
        // A mark followed by a single byte yields only U+FFFD and still reports UTF-16LE.
        QTest::newRow("UTF-16LE, a mark and one byte")
            << QByteArray("\xFF\xFE\x41", 3) << fffd << TextEncoding::Utf16LE;
    }
    // A file cut short inside a character reads as one U+FFFD where the character was, and a
    // UTF-16 one cut inside a surrogate pair no longer keeps the lone half (a broken glyph
    // until the next save, which wrote U+FFFD). A file of ours without the mark, cut inside
    // its last character, reads as UTF-8 rather than its last line as Windows-1252.
    void aCharacterCutShortReadsAsOneReplacement_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        const QString fffd(QChar(0xFFFD));
        const auto sys = TextEncoding::SystemCodePage;
        const QString house = QString::fromUtf8("\xF0\x9F\x8F\xA0"); // U+1F3E0, a pair
        // The bytes 3C D8 are the high half of the pair that the "whole pair stays" row completes
        // with E0 DF; with the low half missing, the high half becomes U+FFFD rather than being
        // kept alone.
        QTest::newRow("UTF-16LE cut after the first half of a pair")
            << QByteArray("\xFF\xFE"
                          "a\0\x3C\xD8",
                          6)
            << "a" + fffd << TextEncoding::Utf16LE;
        QTest::newRow("UTF-16LE cut inside the second half") << QByteArray("\xFF\xFE"
                                                                           "a\0\x3C\xD8\xE0",
                                                                           7)
                                                             << "a" + fffd << TextEncoding::Utf16LE;
        // The missing low half is replaced where it stands, and the LF and next line after it
        // still decode normally.
        QTest::newRow("UTF-16BE cut after the first half, then a line")
            << QByteArray("\xFE\xFF\0a\xD8\x3C\0\n\0b", 10) << "a" + fffd + "\nb"
            << TextEncoding::Utf16BE;
        // A low half with no high half before it is replaced too, and the LF after it is kept.
        QTest::newRow("UTF-16LE lone second half")
            << QByteArray("\xFF\xFE\xE0\xDF\n\0", 6) << fffd + "\n"
            << TextEncoding::Utf16LE;
        QTest::newRow("UTF-16LE whole pair stays")
            << QByteArray("\xFF\xFE\x3C\xD8\xE0\xDF", 6) << house << TextEncoding::Utf16LE;
        QTest::newRow("UTF-8 mark, three of four bytes") << QByteArray("\xEF\xBB\xBF"
                                                                       "a\xF0\x9F\x8F")
                                                         << "a" + fffd << TextEncoding::Utf8Bom;
        QTest::newRow("UTF-8 mark, cut character inside a line")
            << QByteArray("\xEF\xBB\xBF"
                          "a\xF0\x9F\x8F"
                          "b\r\nc")
            << "a" + fffd + "b\r\nc" << TextEncoding::Utf8Bom;
        // None of these four bytes begins a valid sequence, so each gives its own U+FFFD rather
        // than one for the run.
        QTest::newRow("UTF-8 mark, stray bytes each count")
            << QByteArray("\xEF\xBB\xBF\x80\xBF\xC0\xF5") << fffd + fffd + fffd + fffd
            << TextEncoding::Utf8Bom;
        // A surrogate written in UTF-8 is not a character, and the row expects one U+FFFD per
        // byte, three in all.
        QTest::newRow("UTF-8 mark, a surrogate written in UTF-8")
            << QByteArray("\xEF\xBB\xBF\xED\xA0\x80") << fffd + fffd + fffd
            << TextEncoding::Utf8Bom;
        // Without a mark, a last character cut short still gives U+FFFD, and the last line stays
        // UTF-8 instead of falling back to Windows-1252.
        QTest::newRow("no mark, three of four bytes")
            << QByteArray("K\xC3\xB6ln\r\na\xF0\x9F\x8F") << u"Köln\r\na"_qs + fffd << sys;
        QTest::newRow("no mark, two of three bytes")
            << QByteArray("a\r\n\xE2\x82") << "a\r\n" + fffd << sys;
        // A lone lead byte at the very end counts as a character cut short, unlike the same byte
        // before a break in the row after next.
        QTest::newRow("no mark, a lead byte alone at the end")
            << QByteArray("a\r\nb\xF0") << "a\r\nb" + fffd << sys;
        // Not a character cut short: the code page still reads these.
        QTest::newRow("no mark, a lead byte before a break")
            << QByteArray("b\xF0\r\n") << u"bð\r\n"_qs << sys;
        // E0 followed by 80 cannot begin a valid character, so it is not taken as a cut end and
        // the line is read by the code page.
        QTest::newRow("no mark, a byte no character begins with")
            << QByteArray("a\xE0\x80") << u"aà€"_qs << sys;
        // With a code page line before it, the cut end is read by the code page too, giving three
        // characters instead of one U+FFFD.
        QTest::newRow("no mark, code page line before a cut end")
            << QByteArray("M\xFCnchen\r\na\xF0\x9F\x8F") << u"München\r\na"_qs + u"ðŸ\u008F"_qs
            << sys;
    }
    // Qt Test looks up a table by the slot's own name, so this slot runs the shared decoding
    // checks on its own table.
    void aCharacterCutShortReadsAsOneReplacement() { decodesByMarkElseUtf8ElseWindows1252(); }

    void decodesByMarkElseUtf8ElseWindows1252() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        // DecodeText reads the whole buffer at once; the line reader below must agree with it.
        const DecodedText decoded = DecodeText(bytes);
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.encoding, encoding);
        // The line reader of the large files decides the same, line by line.
        QStringList lines;
        // Each line view is copied to a QString so the list owns its text; the encoding
        // ForEachDecodedLine returns must equal the one DecodeText chose.
        QCOMPARE(ForEachDecodedLine(bytes, [&](QStringView line) { lines << line.toString(); }),
                 encoding);
        // Comparing with SplitLines of the expected text holds the line reader to the same break
        // rules, including no extra line after a final break.
        QCOMPARE(lines, SplitLines(text));
    }

    void encodesWithTheMarkOfItsEncoding_data() {
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        // For SystemCodePage the text is written as UTF-8 without a mark, C2 A5 for ¥, and reading
        // it back reports SystemCodePage again.
        QTest::newRow("system code page")
            << TextEncoding::SystemCodePage << QByteArray("\xC2\xA5\r\n");
        QTest::newRow("UTF-8 mark")
            << TextEncoding::Utf8Bom << QByteArray("\xEF\xBB\xBF\xC2\xA5\r\n");
        QTest::newRow("UTF-16LE") << TextEncoding::Utf16LE
                                  << QByteArray("\xFF\xFE\xA5\0\r\0\n\0", 8);
        QTest::newRow("UTF-16BE") << TextEncoding::Utf16BE
                                  << QByteArray("\xFE\xFF\0\xA5\0\r\0\n", 8);
    }
    void encodesWithTheMarkOfItsEncoding() {
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, bytes);
        // ¥ is U+00A5, one UTF-16 unit, which is why the UTF-16 rows hold A5 00 or 00 A5 for it.
        const QString text = u"¥\r\n"_qs;
        QCOMPARE(EncodeText(text, encoding), bytes);
        QCOMPARE(DecodeText(bytes).text, text);
        QCOMPARE(DecodeText(bytes).encoding, encoding);
    }

    // What is written reads back as it was: a lone surrogate (from a UTF-16 file) becomes
    // U+FFFD rather than bytes that are not UTF-8, and a U+FEFF at the start is not taken for
    // the mark.
    void writtenTextReadsBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("readBack");
        const auto sys = TextEncoding::SystemCodePage;
        const QString feff(QChar(0xFEFF));
        const QString fffd(QChar(0xFFFD));
        // A lone high surrogate is written as EF BF BD, the UTF-8 form of U+FFFD, so the output
        // stays valid UTF-8 and reads back as U+FFFD.
        QTest::newRow("lone high surrogate") << "a" + QString(QChar(0xD83D)) + "^b" << sys
                                             << QByteArray("a\xEF\xBF\xBD^b") << "a" + fffd + "^b";
        QTest::newRow("lone low surrogate, UTF-16LE")
            << QString(QChar(0xDE00)) << TextEncoding::Utf16LE << QByteArray("\xFF\xFE\xFD\xFF")
            << fffd;
        QTest::newRow("a pair stays")
            << QString::fromUtf8("\xF0\x9F\x98\x80") << sys << QByteArray("\xF0\x9F\x98\x80")
            << QString::fromUtf8("\xF0\x9F\x98\x80");
        // When the text begins with U+FEFF, the expected bytes put a second EF BB BF before it, so
        // decoding takes the first as the mark and keeps the text's own U+FEFF.
        QTest::newRow("U+FEFF first") << feff + "a" << sys
                                      << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                    "a")
                                      << feff + "a";
        // A U+FEFF after the start needs no extra bytes, since only the first bytes can be taken
        // for the mark.
        QTest::newRow("U+FEFF later")
            << "a" + feff << sys << QByteArray("a\xEF\xBB\xBF") << "a" + feff;
    }
    void writtenTextReadsBack() {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, readBack);
        QCOMPARE(EncodeText(text, encoding), bytes);
        QCOMPARE(DecodeText(bytes).text, readBack);
    }

    void splitsLinesAtEveryKindOfBreak_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("no break") << "a" << QStringList{"a"};
        QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("lone CR and LF") << "a\rb\nc" << QStringList{"a", "b", "c"};
        // A break ends a line rather than starting one, so a trailing CR LF adds no empty last
        // line.
        QTest::newRow("final break adds no line") << "a\r\n" << QStringList{"a"};
        // A single break still gives one empty line, not an empty list.
        QTest::newRow("only a break") << "\r\n" << QStringList{""};
        QTest::newRow("empty line kept") << "a\r\n\r\nb\r\n" << QStringList{"a", "", "b"};
        // Only CR followed by LF is one break; LF then CR is two, with an empty line between.
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    }
    void splitsLinesAtEveryKindOfBreak() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitLines(text), lines);
    }

    // Only the file's own mark goes: a U+FEFF at the start of a line is text, line by line as
    // in the whole text.
    void aByteOrderMarkCharacterStartingALineIsKept_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QString feff = QString(QChar(0xFEFF));
        // The first EF BB BF is the file's mark and is dropped; the one after it and the one after
        // the break are text.
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                       "a\r\n\xEF\xBB\xBF"
                                                       "b")
                                         << QStringList{feff + "a", feff + "b"};
        // A last line made only of U+FEFF, with no break after it, is still a line.
        QTest::newRow("UTF-8 without mark") << QByteArray("a\r\n\xEF\xBB\xBF"
                                                          "b\n\xEF\xBB\xBF")
                                            << QStringList{"a", feff + "b", feff};
        // The length 14 is needed because the UTF-16 bytes contain NULs.
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE\xFF\xFE"
                                                "a\0\r\0\n\0\xFF\xFE"
                                                "b\0",
                                                14)
                                  << QStringList{feff + "a", feff + "b"};
        QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF\xFE\xFF\0"
                                                "a",
                                                6)
                                  << QStringList{feff + "a"};
    }
    void aByteOrderMarkCharacterStartingALineIsKept() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QStringList read;
        // Only the lines are checked here; the returned encoding is ignored.
        ForEachDecodedLine(bytes, [&](QStringView line) { read << line.toString(); });
        QCOMPARE(read, lines);
        // The whole-text path must keep the same U+FEFF characters as the line reader.
        QCOMPARE(SplitLines(DecodeText(bytes).text), lines);
    }

    void joinsEveryLineWithCrLf() {
        // Every line, the last included, ends with CR LF, so joining then splitting gives the
        // lines back, and an empty list joins to an empty string.
        QCOMPARE(JoinLines({"a", "", "b"}), QString("a\r\n\r\nb\r\n"));
        QCOMPARE(JoinLines({}), QString());
    }
};

FERROVANE_TEST(TextCodecTest)
#include "TextCodecTest.moc"
