/*
 * Checks the text helpers used on fetched reply text. Split, CleanText and URLEncode transform
 * strings, while StripLineBreaks and CountChar handle small number texts. ExtractTagValue and
 * ExtractQuotedValue cut values out of a WorkingText whose front only moves forward, so chained
 * calls on one WorkingText depend on where the last call left it. DecodeEscapes decodes backslash
 * escapes in quoted values. UpperCaseAscii and CompareTextAscii fold only ASCII letters.
 */
#include "common/Utilities.h"
#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;

class UtilitiesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Split keeps every piece, empty or blank. An empty text gives one empty piece, and an empty
    // separator returns the whole text as one piece.
    void split_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("trailing separator") << "a,b,"
                                            << "," << QStringList{"a", "b", ""};
        QTest::newRow("empty text") << ""
                                    << "," << QStringList{""};
        QTest::newRow("blanks kept") << " a , b "
                                     << "," << QStringList{" a ", " b "};
        QTest::newRow("leading separator") << ",a"
                                           << "," << QStringList{"", "a"};
        QTest::newRow("doubled separator") << "a,,b"
                                           << "," << QStringList{"a", "", "b"};
        QTest::newRow("absent separator") << "abc"
                                          << ";" << QStringList{"abc"};
        QTest::newRow("empty separator") << "a,b"
                                         << "" << QStringList{"a,b"};
        // The separator is matched whole, so "a::b:c" is cut only at "::" and the single ":"
        // stays.
        QTest::newRow("long separator") << "a::b:c"
                                        << "::" << QStringList{"a", "b:c"};
    }
    void split() {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, pieces);
        QCOMPARE(Split(text, separator), pieces);
    }

    // The rows require that "&amp;nbsp;" ends as one blank, that results are trimmed, and that
    // lower-case anchor tags become commas. Upper-case tags are left alone, so tag matching is
    // case-sensitive.
    void cleanText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("amp then nbsp inside") << "a&amp;nbsp;b"
                                              << "a b";
        QTest::newRow("amp then nbsp at the end is trimmed") << "ab&amp;nbsp;"
                                                             << "ab";
        // "&nbsp;-&nbsp;" is removed whole rather than leaving blanks around a dash.
        QTest::newRow("nbsp dash nbsp goes whole") << "one&nbsp;-&nbsp;two"
                                                   << "onetwo";
        QTest::newRow("lower-case anchors become commas") << "x<a>y</a>z"
                                                          << "x,y,z";
        QTest::newRow("upper-case tags stay") << "x<A>y</A>"
                                              << "x<A>y</A>";
        // The brackets and quotes go, while the line break and non-breaking space leave only
        // blanks, which the final trim removes.
        QTest::newRow("only removable characters") << "[\"\r\n&nbsp;]\""
                                                   << "";
        QTest::newRow("mis-decoded umlauts")
            << QString::fromUtf8("M\u00C3\u00BCller \u00C3\u00A4 \u00C3\u0178")
            << QString::fromUtf8("M\u00FCller \u00E4 \u00DF");
        // The mis-decoded apostrophe is repaired, and the trailing mis-decoded mark is removed.
        QTest::newRow("mis-decoded apostrophe and mark")
            << QString::fromUtf8("Joe\u00E2\u20AC\u2122s\u00E2\u20AC\u017D") << "Joe's";
        QTest::newRow("numeric apostrophe") << "Joe&#39;s"
                                            << "Joe's";
        // Exactly one blank must remain between "a" and "b" once the div and span tags are gone.
        QTest::newRow("divs and spans") << "<div><span>a</span></div>b"
                                        << "a b";
        // Carriage return and line feed each become a blank inside the text, giving two.
        QTest::newRow("line breaks inside") << "a\r\nb"
                                            << "a  b";
        // Control characters at either end are trimmed along with tabs and blanks.
        QTest::newRow("control characters trimmed") << QString::fromUtf8("\t\x01 x \x1f") << "x";
        QTest::newRow("nobr removed") << "a</nobr>b"
                                      << "ab";
    }
    void cleanText() {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(CleanText(text), cleaned);
    }

    // Every UTF-8 byte is written as an upper-case %XX escape, except letters, digits and "-._~".
    // A blank becomes "%20", not "+".
    void urlEncode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("accent as UTF-8, blank and ampersand escaped")
            << QString::fromUtf8("Caf\u00E9 & Bar") << "Caf%C3%A9%20%26%20Bar";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("unreserved characters stay") << "Az09-._~"
                                                    << "Az09-._~";
        QTest::newRow("delimiters of a query or path") << "a/b?c=d+e#f;g,h%"
                                                       << "a%2Fb%3Fc%3Dd%2Be%23f%3Bg%2Ch%25";
        QTest::newRow("euro: three bytes") << QString::fromUtf8("5\u20AC") << "5%E2%82%AC";
        // A code point above U+FFFF, stored as a surrogate pair, becomes four UTF-8 bytes.
        QTest::newRow("outside the BMP: four bytes")
            << QString::fromUcs4(U"\U0001F600") << "%F0%9F%98%80";
        // A lone surrogate cannot be encoded, so it is sent as U+FFFD, whose UTF-8 bytes are EF BF
        // BD.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << "%EF%BF%BD";
        QTest::newRow("control") << QString(QChar(0x09)) << "%09";
    }
    void urlEncode() {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(URLEncode(text), encoded);
    }

    void stripLineBreaksAndCount() {
        // Line breaks are removed wherever they are, not only at the ends, and outer blanks are
        // trimmed.
        QCOMPARE(StripLineBreaks(QStringLiteral("  41.88\r\n  ")), QStringLiteral("41.88"));
        QCOMPARE(StripLineBreaks(QStringLiteral("4\r1.8\n8")), QStringLiteral("41.88"));
        QCOMPARE(CountChar(QString(), QLatin1Char('.')), 0);
        QCOMPARE(CountChar(QStringLiteral("www.a.b"), QLatin1Char('.')), 2);
    }

    // Markers match with ASCII case ignored. After a value is cut, the front stops at its end
    // marker, not past it, so remaining() still starts with "</name>".
    void extractTagValueFindsCaselessMarkersInOrder() {
        WorkingText w(QStringLiteral("<name>Joe</name><City>Rome</city><name>Ann</name>"));
        QCOMPARE(ExtractTagValue(QStringLiteral("<NAME>"), QStringLiteral("</NAME>"), w),
                 QStringLiteral("Joe"));
        QVERIFY(w.remaining().startsWith(QStringLiteral("</name><City>")));
        // The next search starts from the front, so it finds the "<City>" that follows the first
        // value.
        QCOMPARE(ExtractTagValue(QStringLiteral("<city>"), QStringLiteral("</city>"), w),
                 QStringLiteral("Rome"));
        // "<name>" before the front is gone; the later one is found.
        QCOMPARE(ExtractTagValue(QStringLiteral("<name>"), QStringLiteral("</name>"), w),
                 QStringLiteral("Ann"));
        // The only city marker is behind the front, so the search gives an empty text.
        QCOMPARE(ExtractTagValue(QStringLiteral("<city>"), QStringLiteral("</city>"), w),
                 QString());
    }

    void extractTagValueMissingMarkers() {
        WorkingText w(QStringLiteral("aaa[start]bbb"));
        // When no start marker is found, the result is empty and the front stays at 0.
        QCOMPARE(ExtractTagValue(QStringLiteral("[none]"), QStringLiteral("]"), w), QString());
        QCOMPARE(w.position(), 0);
        // When the start marker is found but the end marker is not, the result is empty and the
        // front still moves past the start marker.
        QCOMPARE(ExtractTagValue(QStringLiteral("[start]"), QStringLiteral("[end]"), w), QString());
        QCOMPARE(w.remaining(), QStringLiteral("bbb"));
        // The start "b" is at the front, and the end "b" comes right after it. The empty value
        // between them is returned, and the front stops on the end marker, leaving "bb".
        QCOMPARE(ExtractTagValue(QStringLiteral("b"), QStringLiteral("b"), w), QString());
        QCOMPARE(w.remaining(), QStringLiteral("bb"));
    }

    void extractTagValueOnlyFoldsAsciiLetters() {
        // The Kelvin sign folds to "k" in Unicode, but not here.
        WorkingText w(QStringLiteral(u"\u212Aey=1;key=2;"));
        QCOMPARE(ExtractTagValue(QStringLiteral("KEY="), QStringLiteral(";"), w),
                 QStringLiteral("2"));
        // Adjacent markers give an empty value, and the front stops on the end marker.
        WorkingText empty(QStringLiteral("ab"));
        QCOMPARE(ExtractTagValue(QStringLiteral("a"), QStringLiteral("b"), empty), QString());
        QCOMPARE(empty.remaining(), QStringLiteral("b"));
    }

    // A quote escaped inside a string of a reply ended its value: "A+B \"Quote\" Shop" was
    // listed as "A+B \". A quote ends the value only after an even number of backslashes.
    void aQuotedValueEndsAtAQuoteThatIsNotEscaped_data() {
        // The value comes back as written, with escapes not decoded, and the front is left on its
        // closing quote.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("value"); // as written
        QTest::addColumn<QString>("rest");  // the working text after the cut
        QTest::newRow("plain") << "{\"name\":\"Shop\",\"x\":1}"
                               << "Shop"
                               << "\",\"x\":1}";
        QTest::newRow("escaped quotes") << "{\"name\":\"A+B \\\"Quote\\\" Shop\",\"x\":1}"
                                        << "A+B \\\"Quote\\\" Shop"
                                        << "\",\"x\":1}";
        // The quote follows a run of two backslashes, an even count, so it closes the value.
        QTest::newRow("escaped backslash before the end") << "{\"name\":\"C:\\\\\",\"x\":\"y\"}"
                                                          << "C:\\\\"
                                                          << "\",\"x\":\"y\"}";
        // Three backslashes before the quote: two escape each other and the third escapes the
        // quote, so the value runs on to "b".
        QTest::newRow("escaped backslash, then an escaped quote")
            << "{\"name\":\"a\\\\\\\"b\",\"x\":1}"
            << "a\\\\\\\"b"
            << "\",\"x\":1}";
        QTest::newRow("empty") << "{\"name\":\"\",\"x\":1}"
                               << ""
                               << "\",\"x\":1}";
        // The start marker is found whatever the case of its letters.
        QTest::newRow("caseless start marker") << "{\"NAME\":\"Shop\"}"
                                               << "Shop"
                                               << "\"}";
        // With no unescaped closing quote, the value is empty, but the front has already passed
        // the start marker.
        QTest::newRow("no end: the text stays after the marker") << "{\"name\":\"a\\\""
                                                                 << ""
                                                                 << "a\\\"";
        // With no start marker, the result is empty and the text is untouched.
        QTest::newRow("no start marker") << "{\"title\":\"a\"}"
                                         << ""
                                         << "{\"title\":\"a\"}";
    }
    void aQuotedValueEndsAtAQuoteThatIsNotEscaped() {
        QFETCH(QString, reply);
        QFETCH(QString, value);
        QFETCH(QString, rest);
        WorkingText w(reply);
        QCOMPARE(ExtractQuotedValue(QStringLiteral("\"name\":\""), w), value);
        QCOMPARE(w.remaining(), rest);
    }

    // Quoted cuts read strictly in order like the others, and an escaped quote early in the
    // text does not hide a later value.
    void quotedValuesAreReadInOrder() {
        // The search for "b" skips the escaped quote inside the first "a" value. The next search
        // for "a" then finds only the later "a", and a second search for "b" finds nothing because
        // its marker is behind the front.
        WorkingText w(QStringLiteral("{\"a\":\"1\\\"\",\"b\":\"2\",\"a\":\"3\"}"));
        QCOMPARE(ExtractQuotedValue(QStringLiteral("\"b\":\""), w), QStringLiteral("2"));
        QCOMPARE(ExtractQuotedValue(QStringLiteral("\"a\":\""), w), QStringLiteral("3"));
        QCOMPARE(ExtractQuotedValue(QStringLiteral("\"b\":\""), w), QString());
        WorkingText copy(QStringLiteral("{\"a\":\"1\\\"\",\"b\":\"2\"}"));
        // A copy keeps its own front, so reading from one copy does not move the other, and both
        // return the same value.
        WorkingText saved = copy;
        QCOMPARE(ExtractQuotedValue(QStringLiteral("\"a\":\""), copy), QStringLiteral("1\\\""));
        QCOMPARE(ExtractQuotedValue(QStringLiteral("\"a\":\""), saved), QStringLiteral("1\\\""));
    }

    void escapesAreDecoded_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("decoded");
        const QString fffd(QChar(0xFFFD));
        QTest::newRow("none") << "Shop"
                              << "Shop";
        QTest::newRow("quote") << "A+B \\\"Quote\\\" Shop"
                               << "A+B \"Quote\" Shop";
        QTest::newRow("backslash") << "C:\\\\dir"
                                   << "C:\\dir";
        QTest::newRow("solidus") << "https:\\/\\/example.test\\/p"
                                 << "https://example.test/p";
        QTest::newRow("controls") << "\\b\\f\\n\\r\\t"
                                  << "\b\f\n\r\t";
        QTest::newRow("u escape, either case") << "Caf\\u00e9 \\u00C9" << u"Café É"_qs;
        QTest::newRow("u escape of a tag") << "1 Main St\\u003cbr\\/\\u003eBoston"
                                           << "1 Main St<br/>Boston";
        QTest::newRow("surrogate pair") << "\\ud83c\\udfe0!" << u"\U0001F3E0!"_qs;
        QTest::newRow("lone high surrogate") << "a\\ud83cb"
                                             << "a" + fffd + "b";
        // The unpaired high surrogate becomes U+FFFD, and the escape after it is still decoded on
        // its own.
        QTest::newRow("high surrogate before another escape") << "\\ud83c\\u0041" << fffd + "A";
        QTest::newRow("lone low surrogate") << "\\udfe0a" << fffd + "a";
        // The first high surrogate has no low partner. The second pairs with the low surrogate
        // that follows it.
        QTest::newRow("two high surrogates") << "\\ud83c\\ud83c\\udfe0" << fffd + u"\U0001F3E0"_qs;
        QTest::newRow("malformed u escape") << "a\\u00g9b"
                                            << "a" + fffd + "g9b";
        QTest::newRow("u escape cut at the end") << "a\\u00e"
                                                 << "a" + fffd;
        QTest::newRow("u alone at the end") << "a\\u"
                                            << "a" + fffd;
        QTest::newRow("not an escape stays") << "a\\x\\"
                                             << "a\\x\\";
        // The escaped backslash is consumed first, so "u0041" stays plain text.
        QTest::newRow("escaped backslash before u") << "\\\\u0041"
                                                    << "\\u0041";
        QTest::newRow("NUL") << "a\\u0000b" << QString("a") + QChar(0) + "b";
    }
    void escapesAreDecoded() {
        QFETCH(QString, written);
        QFETCH(QString, decoded);
        QCOMPARE(DecodeEscapes(written), decoded);
    }

    // Only a to z change case. CompareTextAscii compares code units after mapping a to z onto A to
    // Z, so "10" sorts before "9", a prefix sorts first, and accented capitals stay distinct.
    void compareAndUpperCaseFoldOnlyAsciiLetters() {
        QCOMPARE(UpperCaseAscii(QString::fromUtf8("caf\u00E9-x")),
                 QString::fromUtf8("CAF\u00E9-X"));
        QCOMPARE(CompareTextAscii(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
        QVERIFY(CompareTextAscii(QStringLiteral("10"), QStringLiteral("9")) < 0);
        QVERIFY(CompareTextAscii(QStringLiteral("ab"), QStringLiteral("abc")) < 0);
        QVERIFY(CompareTextAscii(QString::fromUtf8("\u00E9"), QString::fromUtf8("\u00C9")) != 0);
        // "_" is 0x5F, which is above "A" at 0x41. Against an unfolded "a" at 0x61 it would sort
        // first.
        QVERIFY(CompareTextAscii(QStringLiteral("_"), QStringLiteral("a")) >
                0); // "a" counts as "A"
    }
};

FERROVANE_TEST(UtilitiesTest)
#include "UtilitiesTest.moc"
