#include "platform/HostLookup.h"
#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;

// No test asks a real resolver: address literals answer without one.
class HostLookupTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anAddressAnswersAsItself() {
        const HostLookupResult result = LookUpHost("127.0.0.1", {}, 0);
        QCOMPARE(result.end, HostLookupResult::End::Answered);
        QCOMPARE(result.addresses, QList<QHostAddress>{QHostAddress("127.0.0.1")});
    }

    // A stop already asked sends no lookup and gives no addresses.
    void aStopEndsTheLookup() {
        const HostLookupResult before = LookUpHost(
            "127.0.0.1", [] { return true; }, 0);
        QCOMPARE(before.end, HostLookupResult::End::Interrupted);
        QVERIFY(before.addresses.isEmpty());
    }
};

FERROVANE_TEST(HostLookupTest)
#include "HostLookupTest.moc"
