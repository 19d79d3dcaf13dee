/*
 * Checks that the fake geocoder, browse and details replies have the shape the place search reads.
 * The parse helper strips an optional JSONP callback wrapper and returns the body as a QJsonValue
 * so that lookups can chain. The chicago helper builds the one location that the geocoder and
 * browse tests share. The browse test pages through 45 places by following each reply's next link
 * and decoding the offset it carries. The details test checks the name, address text and contact
 * blocks.
 */
#include "engine/PlacesSearch.h"
#include "fakes/PlacesReplies.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace ferrovane;
using namespace ferrovane::fakes;

namespace {

// A value, so lookups chain: parse(reply)["results"]["items"][0].
const QJsonValue parse(QByteArray reply, const QByteArray& callback = "xyz") {
    // The wrapper is removed only when both ends match, so "xyz({...})" becomes "{...}" and an
    // unwrapped reply passes through unchanged.
    if (reply.startsWith(callback + "(") && reply.endsWith(")"))
        reply = reply.mid(callback.size() + 1).chopped(1);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    // A bad parse only warns: document.object() is then empty, so every later lookup is undefined
    // and the comparisons fail instead of crashing.
    if (error.error != QJsonParseError::NoError)
        qWarning("%s at %d", qPrintable(error.errorString()), error.offset);
    return QJsonValue(document.object());
}

// Coordinates are kept as strings so that tests can compare them with the text that
// extractPositions returns.
FakeLocation chicago() {
    FakeLocation location;
    location.searchText = "Chicago, IL";
    location.latitude = "41.88425";
    location.longitude = "-87.63245";
    location.topLatitude = "42.02304";
    location.leftLongitude = "-87.94011";
    location.bottomLatitude = "41.64454";
    location.rightLongitude = "-87.52414";
    location.address.city = "Chicago";
    location.address.stateCode = "IL";
    location.address.postalCode = "60602";
    return location;
}

} // namespace

// The stand-ins must answer like the real services, or the tests that use them prove little.
class PlacesStandInsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theGeocoderAnswersPrettyPrintedJsonWithTheCornersInOrder() {
        const QByteArray reply = GeocoderReply(chicago());
        const QJsonObject location =
            parse(reply)["Response"]["View"][0]["Result"][0]["Location"].toObject();
        QCOMPARE(location["DisplayPosition"]["Latitude"].toDouble(), 41.88425);
        QCOMPARE(location["MapView"]["BottomRight"]["Longitude"].toDouble(), -87.52414);
        // The raw text is checked here because a parsed QJsonObject sorts its keys and keeps
        // neither layout nor key order.
        QVERIFY(reply.contains("\n"));
        QVERIFY(reply.indexOf("\"TopLeft\"") < reply.indexOf("\"BottomRight\""));
        GeocodePositions p;
        // extractPositions reads the reply as text and must agree with the JSON parse: the display
        // position and the bottom-right corner, exactly as chicago gave them.
        PlacesSearch::extractPositions(QString::fromUtf8(reply), p);
        QCOMPARE((QStringList{p.displayLatitude, p.displayLongitude, p.bottomRightLatitude, p.bottomRightLongitude}),
                 (QStringList{"41.88425", "-87.63245", "41.64454", "-87.52414"}));
        // A geocoder reply with no match still has a View array, only an empty one.
        QVERIFY(parse(GeocoderNoMatchReply())["Response"]["View"].toArray().isEmpty());
    }

    void resultPagesChainEveryPlaceOnceWithTheNextLinkBeforeTheItems() {
        PlacesWorld world;
        world.addLocation(chicago());
        QStringList ids;
        // With 45 places the browse must take exactly three pages.
        for (int i = 0; i < 45; ++i) {
            FakePlace place;
            // The index is zero-padded to four digits (7 gives "0007"), so every id is distinct
            // and ids keeps the order of insertion.
            place.id = QString("840dp3wh-%1").arg(i, 4, 10, QChar('0'));
            place.name = QString("Shop %1").arg(i);
            place.latitude = "41.8";
            place.longitude = "-87.6";
            place.categories = {{"shop", "Shop"}};
            world.addPlace("Chicago, IL", "Shop", place);
            ids << place.id;
        }
        const FakeLocation centre = chicago();
        BrowsePage page{"places.test", "A", "B", "Shop", "41.88425,-87.63245;r=1000", "f1"};
        QStringList seen;
        // Each pass renders the page at the current offset, collects its items and moves to the
        // offset that its next link carries.
        for (int pages = 1;; ++pages) {
            const QByteArray reply = WithCallback(
                BrowseReply(page, world, world.placesFor("Chicago, IL", "Shop"), &centre), "xyz");
            const QJsonValue json = parse(reply);
            for (const QJsonValue item : json["results"]["items"].toArray()) {
                QCOMPARE(item["type"].toString(), QString("urn:nlp-types:place"));
                QCOMPARE(item["category"]["type"].toString(), QString("urn:nlp-types:category"));
                QVERIFY(item["href"].toString().startsWith("https://places.test/places/v1/places/" +
                                                           item["id"].toString() + ";context="));
                seen << item["id"].toString();
            }
            QCOMPARE(json["search"]["context"]["type"].toString(), QString("urn:nlp-types:place"));
            const QString next = json["results"]["next"].toString();
            if (next.isEmpty()) {
                QCOMPARE(pages, 3);
                break;
            }
            // The raw reply must put the next link before the first place item, an order the
            // parsed object cannot show.
            QVERIFY(reply.indexOf("\"next\":\"") < reply.indexOf("urn:nlp-types:place"));
            const QString path = QUrl(next).path();
            // The context follows ";context=" (9 characters) in the path; decoded, it is a query
            // string whose offset drives the next page.
            const QUrlQuery state(DecodeContext(path.mid(path.indexOf(";context=") + 9)));
            page.offset = state.queryItemValue("offset").toInt();
        }
        // Equality with ids proves that every place appears exactly once, in insertion order,
        // across all pages.
        QCOMPARE(seen, ids);
    }

    void detailsCarryTheBlocksTheSearchReads() {
        FakePlace place;
        place.id = "840dp3wh-0001";
        // A non-ASCII letter and embedded quotes check that the reply escapes and encodes the name
        // correctly.
        place.name = QString::fromUtf8("Caf\u00e9 \"Z\"");
        place.latitude = "41.8";
        place.longitude = "-87.6";
        place.categories = {{"coffee-tea", "Coffee/Tea"}};
        place.address =
            FakeAddress{"7", "W Example St", "60602", "Loop", "Chicago", "Cook", "IL", "Illinois"};
        place.phones = {"+1 312-555-0100"};
        place.websites = {"http://cafe.example"};
        const QJsonValue json = parse(DetailsReply(place, "places.test", "A", "B"), "");
        QCOMPARE(json["name"].toString(), place.name);
        // The address text joins street, city line and country with <br/> tags.
        QCOMPARE(json["location"]["address"]["text"].toString(),
                 QString("7 W Example St<br/>Chicago, IL 60602<br/>USA"));
        QCOMPARE(json["contacts"]["phone"][0]["value"].toString(), QString("+1 312-555-0100"));
        // The place has no email, so the contacts block must leave that key out rather than hold
        // it empty.
        QVERIFY(!json["contacts"].toObject().contains(QString("email")));
        QCOMPARE(json["categories"][0]["title"].toString(), QString("Coffee/Tea"));
    }
};

FERROVANE_TEST(PlacesStandInsTest)
#include "PlacesStandInsTest.moc"
