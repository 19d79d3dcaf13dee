/*
 * Checks DecodeReplyBody, which turns a reply body and its Content-Type header into text, through
 * a table of bytes, header and expected string.
 */
#include "platform/ReplyText.h"

#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;

class ReplyTextTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bodiesAreDecodedByCharsetOrContent_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        const QString cafe = QString::fromUtf8("caf\xc3\xa9");
        QTest::newRow("declared UTF-8")
            << QByteArray("caf\xc3\xa9") << QByteArray("text/html; charset=UTF-8") << cafe;
        QTest::newRow("declared in quotes")
            << QByteArray("caf\xc3\xa9") << QByteArray("text/html;charset=\"utf-8\"") << cafe;
        QTest::newRow("undeclared, valid UTF-8")
            << QByteArray("caf\xc3\xa9") << QByteArray("text/html") << cafe;
        // Valid UTF-8 wins even over a declared Latin-1 charset, so the declaration does not
        // decide on its own.
        QTest::newRow("declared Latin-1, valid UTF-8")
            << QByteArray("caf\xc3\xa9") << QByteArray("text/html; charset=iso-8859-1") << cafe;
        // Without a header, bytes that are not valid UTF-8 are read as code page 1252. Bytes in
        // 0x80–0x9F that it defines become its characters, while 0x81 and 0x8D, which it leaves
        // undefined, keep their own code points.
        QTest::newRow("undeclared code page 1252")
            << QByteArray("caf\xe9 \x80 \x93 \x9f") << QByteArray()
            << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x9c \xc5\xb8");
        QTest::newRow("bytes 1252 leaves undefined")
            << QByteArray("\x81\x8d") << QByteArray() << QString(QChar(0x81)) + QChar(0x8d);
        // When UTF-8 is declared, an invalid byte becomes the replacement character rather than
        // falling back to 1252.
        QTest::newRow("declared UTF-8, broken bytes")
            << QByteArray("caf\xe9") << QByteArray("text/plain; charset=utf-8")
            << QString::fromUtf8("caf\xef\xbf\xbd");
        QTest::newRow("byte-order mark dropped")
            << QByteArray("\xef\xbb\xbfhi") << QByteArray() << QString("hi");
        QTest::newRow("empty") << QByteArray() << QByteArray("text/html") << QString();
    }
    void bodiesAreDecodedByCharsetOrContent() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QTEST(DecodeReplyBody(body, contentType), "text");
    }
};

FERROVANE_TEST(ReplyTextTest)
#include "ReplyTextTest.moc"
