#include "data/TextSink.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QTest>

using namespace ferrovane;

class TextSinkTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pieces that cross the buffer's end, and pieces larger than the buffer, come out whole
    // and in order.
    void writesEveryPieceInOrderAcrossBufferEnds() {
        const QStringList pieces = {
            QString(700000, QChar(0x00FC)), // two bytes each
            "^",
            QString(400000, QChar(0x20AC)), // three bytes each, larger than the buffer
            QString(5, 'a'),
            QString(1 << 20, 'b'),
            "\r\n",
        };
        QBuffer device;
        device.open(QIODevice::WriteOnly);
        TextSink sink(device);
        QByteArray expected;
        for (const QString& piece : pieces) {
            sink.append(piece);
            expected += piece.toUtf8();
        }
        sink.appendBytes(QByteArray(3 << 20, 'c'));
        expected += QByteArray(3 << 20, 'c');
        QVERIFY(sink.flush());
        QCOMPARE(device.data().size(), expected.size());
        QVERIFY(device.data() == expected);
        QCOMPARE(sink.expectedTotal(), expected.size());
    }

    void aFailedWriteDropsTheRest() {
        QBuffer device;
        device.open(QIODevice::ReadOnly); // refuses every write
        TextSink sink(device);
        sink.append(QString(1 << 20, 'x'));
        QVERIFY(!sink.flush());
        QVERIFY(sink.failed());
        sink.append(QStringLiteral("more"));
        QVERIFY(!sink.flush());
    }
};

FERROVANE_TEST(TextSinkTest)
#include "TextSinkTest.moc"
