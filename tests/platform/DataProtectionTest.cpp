/*
 * Tests DataProtection, which turns a string into a single line of protected text using a key file
 * and a machine string, and reads it back. The tests cover round trips of awkward strings, the key
 * file's size and permissions, refusal for another key, another machine string, a missing key or
 * an altered value, and the error report for a key path that cannot be written. Each test names
 * its own user folder inside one shared QTemporaryDir, so the key files never collide between
 * tests.
 */
#include "platform/DataProtection.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace ferrovane;

class DataProtectionTest final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // One key file per user name. Two DataProtection objects built with the same name share a key.
    QString keyFile(const QString& user) const {
        return m_dir.filePath(user + "/config/Halvane Software/Ferrovane/protection.key");
    }

private Q_SLOTS:
    // The rows cover empty and long strings, a leading U+FEFF that a reader might take for a
    // byte-order mark, a valid surrogate pair, and text with line breaks and tag-like characters.
    // The stored form must not carry the line breaks or the tags.
    void roundTripsAsOneMarkedLine_data() {
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("readBack");
        const QString feff(QChar(0xFEFF));
        const QString fffd(QChar(0xFFFD));
        QTest::newRow("plain") << "S3cret!"
                               << "S3cret!";
        QTest::newRow("empty") << ""
                               << "";
        const QString tags = QString::fromUtf8("pässwörd <%%x%%> \r\n end");
        QTest::newRow("non-ASCII and tags") << tags << tags;
        QTest::newRow("long") << QString(500, 'x') << QString(500, 'x');
        QTest::newRow("U+FEFF first") << feff + "pw" << feff + "pw";
        QTest::newRow("only U+FEFF") << feff << feff;
        QTest::newRow("a pair stays")
            << QString::fromUtf8("p\xF0\x9F\x98\x80") << QString::fromUtf8("p\xF0\x9F\x98\x80");
        // No UTF encodes a lone surrogate: it reads back as U+FFFD, as from every other writer.
        QTest::newRow("lone high surrogate") << "a" + QString(QChar(0xD83D)) + "b"
                                             << "a" + fffd + "b";
        QTest::newRow("lone low surrogate last") << "a" + QString(QChar(0xDE00)) << "a" + fffd;
    }
    // Each run builds a new protection on alice's key file, so after the first row it reuses that
    // key.
    void roundTripsAsOneMarkedLine() {
        QFETCH(QString, clear);
        QFETCH(QString, readBack);
        DataProtection protection(keyFile("alice"), "machine-1");
        const std::optional<QString> stored = protection.protect(clear);
        QVERIFY2(stored, qPrintable(protection.errorText()));
        QVERIFY(DataProtection::isProtected(*stored));
        QVERIFY(!stored->contains("<%%"));
        QVERIFY(!stored->contains('\r') && !stored->contains('\n'));
        // Any string contains the empty string, so the empty row skips this check.
        if (!clear.isEmpty())
            QVERIFY(!stored->contains(clear));
        QCOMPARE(protection.unprotect(*stored), std::optional<QString>(readBack));
        // A fresh nonce each time: the same password never gives the same text twice.
        QVERIFY(protection.protect(clear) != stored);
    }

    // The key file must hold 32 bytes and be readable and writable by its owner only, and its
    // folder must be closed to group and others. The 0x7077 mask keeps Qt's owner, group and other
    // bits and drops the separate current-user bits.
    void theKeyFileIsPrivate() {
        DataProtection protection(keyFile("bob"), "machine-1");
        QVERIFY(protection.protect("x"));
        const QFileInfo info(keyFile("bob"));
        QCOMPARE(info.size(), 32);
        QCOMPARE(info.permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(QFileInfo(info.absolutePath()).permissions() & 0x7077,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The other user protects something first, so its key file exists and the refusal comes from a
    // different key rather than a missing one.
    void onlyTheSameUserOnTheSameMachineReadsItBack() {
        DataProtection alice(keyFile("carol"), "machine-1");
        const QString stored = *alice.protect("proxy-pass");

        DataProtection otherUser(keyFile("dave"), "machine-1");
        QVERIFY(otherUser.protect("own"));
        QCOMPARE(otherUser.unprotect(stored), std::nullopt);

        DataProtection sameKeyOtherMachine(keyFile("carol"), "machine-2");
        QCOMPARE(sameKeyOtherMachine.unprotect(stored), std::nullopt);

        // A user with no key file cannot read the value, and the attempt must leave no key behind.
        DataProtection noKeyYet(keyFile("erin"), "machine-1");
        QCOMPARE(noKeyYet.unprotect(stored), std::nullopt);
        QVERIFY2(!QFile::exists(keyFile("erin")), "reading must not create a key");
    }

    // The row names tie each offset to a part of the stored text. A negative offset counts back
    // from the end, so -3 means size - 3.
    void anAlteredValueIsRefused_data() {
        QTest::addColumn<int>("position");
        QTest::newRow("nonce") << 6;
        QTest::newRow("ciphertext") << 24;
        QTest::newRow("tag") << -3;
    }
    void anAlteredValueIsRefused() {
        QFETCH(int, position);
        DataProtection protection(keyFile("frank"), "machine-1");
        QString stored = *protection.protect("a longer password here");
        const qsizetype at = position < 0 ? stored.size() + position : position;
        // Swapping between 'A' and 'B' always changes the character, whatever it was.
        stored[at] = stored[at] == 'A' ? 'B' : 'A';
        QCOMPARE(protection.unprotect(stored), std::nullopt);
        // Malformed inputs give nullopt too: the marker with bad or no payload, and unmarked text.
        QCOMPARE(protection.unprotect("enc1:not base64!"), std::nullopt);
        QCOMPARE(protection.unprotect("enc1:"), std::nullopt);
        QCOMPARE(protection.unprotect("clear text"), std::nullopt);
    }

    // A plain file named "blocked" stands where a folder must be created, so writing the key
    // fails. The error text must name the key file.
    void aKeyFileThatCannotBeWrittenIsReported() {
        QFile blocker(m_dir.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A file where the key's folder should be.
        DataProtection protection(m_dir.filePath("blocked/sub/protection.key"), "m");
        QCOMPARE(protection.protect("x"), std::nullopt);
        QVERIFY(protection.errorText().contains("protection.key"));
    }

    // The default key file must lie under the test home and end in the product's config path.
    void theCurrentUsersKeyLivesInTheConfigFolder() {
        QVERIFY(DataProtection::defaultKeyFile().startsWith(ferrovane::test::testHome()));
        QVERIFY(DataProtection::defaultKeyFile().endsWith(
            "/Halvane Software/Ferrovane/protection.key"));
    }
};

FERROVANE_TEST(DataProtectionTest)
#include "DataProtectionTest.moc"
