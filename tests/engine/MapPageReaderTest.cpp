/*
 * Tests MapPageReader, which downloads a map place page, reads the business details from known
 * class and itemprop markers into a MapPlaceDetails, and may pass the page's website to the
 * EmailHarvester. All downloads go through ScriptedDownloader: a URL gets its page only if the
 * test put one in pages, and host names resolve only through hostTable. Each read increments the
 * pagesRead counter shared with the fixture.
 */
#include "engine/MapPageReader.h"

#include "ScriptedDownloader.h"
#include "common/RunState.h"
#include "common/Settings.h"
#include "engine/EmailHarvester.h"
#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

const QString PageUrl = "https://maps.test/place/1";

// A place page as the map service marks it up.
QString placePage(const QString& phones, const QString& website) {
    return "<html><h1 class=\"Xia fn\">Caf&amp;eacute; Roma</h1>"
           "<span class=\"d-s YKa\"><b>Via Roma 1, 00184 Roma RM, Italy</b></span>"
           "<meta itemprop=\"streetAddress\"> Via Roma 1 </meta>"
           "<meta itemprop=\"addressCountry\">IT</meta>"
           "<meta itemprop=\"addressRegion\">Lazio</meta>"
           "<meta itemprop=\"addressLocality\">Roma</meta>"
           "<meta itemprop=\"postalCode\">00184</meta>" +
           phones + website +
           "<div class=\"zYa\"><div class=\"d-s Gl\"><img src=\"//maps.test/static?c=1\">"
           "</div></div></html>";
}

QString phone(const QString& number) {
    return "<span class=\"Ny nkb\">" + number + "</span>";
}

// Members are built in declaration order: the harvester and reader need the downloader and
// settings built before them, and the reader increments pagesRead.
struct Reader {
    Settings settings;
    RunState state;
    ScriptedDownloader downloader;
    EmailHarvester harvester{downloader, settings, state, HarvestConfig{}};
    int pagesRead = 0;
    MapPageReader reader{downloader, settings, harvester, pagesRead, "maps.test"};

    Reader() {
        downloader.state = &state;
        downloader.hostTable = {{"maps.test", {"203.0.113.50"}},
                                {"intranet-box.corp-example.com", {"127.0.0.1"}}};
    }
};

} // namespace

class MapPageReaderTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Phone spans are joined with ", " and the leading blank of the second phone is dropped. The
    // image src "//maps.test/..." gets "http:", and fields with no marker (verified, latitude,
    // longitude) stay empty.
    void aPlacePageGivesItsDetails() {
        Reader r;
        r.downloader.pages[PageUrl] =
            placePage(phone("+39 06 1234") + phone(" +39 06 5678") + phone("+39 333 1"),
                      "<div class=\"Ny qkb\"><a class=\"d-s x\">caferoma.example</a></div>"
                      "<div class=\"Ny\">Coffee shop</div>");
        MapPlaceDetails d;
        QVERIFY(r.reader.readDetails(PageUrl, d));
        QCOMPARE(r.pagesRead, 1);
        // "&amp;" is decoded once, so the "&eacute;" under it is left as written.
        QCOMPARE(d.businessName, QString("Caf&eacute; Roma"));
        QCOMPARE(d.fullAddress, QString("<b>Via Roma 1, 00184 Roma RM, Italy</b>"));
        QCOMPARE(d.address, QString("Via Roma 1"));
        QCOMPARE(d.country, QString("IT"));
        QCOMPARE(d.state, QString("Lazio"));
        QCOMPARE(d.city, QString("Roma"));
        QCOMPARE(d.zip, QString("00184"));
        QCOMPARE(d.phone, QString("+39 06 1234, +39 06 5678, +39 333 1"));
        QCOMPARE(d.website, QString("http://www.caferoma.example"));
        QCOMPARE(d.realCategory, QString("Coffee shop"));
        QCOMPARE(d.mapLink, QString("http://maps.test/static?c=1"));
        QVERIFY(d.verified.isEmpty() && d.latitude.isEmpty() && d.longitude.isEmpty());
    }

    void aWebsiteGetsItsSchemeByItsDots_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("website");
        QTest::newRow("one dot") << "shop.example"
                                 << "http://www.shop.example";
        QTest::newRow("two dots") << "www.shop.example"
                                  << "http://www.shop.example";
        QTest::newRow("a sub-domain") << "order.shop.example"
                                      << "http://order.shop.example";
        // An empty website text still overwrites the caller's value with an empty string.
        QTest::newRow("empty") << ""
                               << "";
    }
    void aWebsiteGetsItsSchemeByItsDots() {
        QFETCH(QString, text);
        QFETCH(QString, website);
        Reader r;
        r.downloader.pages[PageUrl] =
            "<div class=\"Ny qkb\"><a class=\"d-s\">" + text + "</a></div>";
        MapPlaceDetails d;
        d.website = "caller's";
        QVERIFY(r.reader.readDetails(PageUrl, d));
        QCOMPARE(d.website, website);
    }

    // Fields with no marker keep what the caller set. realCategory is cleared, and the map link
    // falls back to a path built from the host given to the reader.
    void aPageWithoutMarkersWritesOnlyCategoryAndMapLink() {
        Reader r;
        r.downloader.pages[PageUrl] = "<html><body>nothing here</body></html>";
        MapPlaceDetails d;
        d.businessName = d.address = d.phone = d.website = d.realCategory = "caller's";
        QVERIFY(r.reader.readDetails(PageUrl, d));
        QCOMPARE(d.businessName, QString("caller's"));
        QCOMPARE(d.address, QString("caller's"));
        QCOMPARE(d.phone, QString("caller's"));
        QCOMPARE(d.website, QString("caller's"));
        QCOMPARE(d.realCategory, QString());
        QCOMPARE(d.mapLink, QString("http://maps.test/maps/vt/data="));
    }

    // The host in the background URL is upper case in the page but comes out lower case in the
    // link.
    void theMapTileGivesTheLinkWithoutTheStaticImage() {
        Reader r;
        r.downloader.pages[PageUrl] =
            "<div style=\"background:url(//MAPS.test/maps/vt/data=abc,12)\"></div>";
        MapPlaceDetails d;
        QVERIFY(r.reader.readDetails(PageUrl, d));
        QCOMPARE(d.mapLink, QString("http://maps.test/maps/vt/data=abc,12"));
    }

    // No page is scripted for the URL, so the read fails, the counter stays at 0 and the details
    // are not touched.
    void aPageThatCannotBeDownloadedWritesNothing() {
        Reader r;
        MapPlaceDetails d;
        d.realCategory = "caller's";
        QVERIFY(!r.reader.readDetails(PageUrl, d));
        QCOMPARE(r.pagesRead, 0);
        QCOMPARE(d.realCategory, QString("caller's"));
        QVERIFY(d.mapLink.isEmpty());
    }

    // With country IT and no street, city or zip markers, the full address is split at its commas.
    // The zip is taken from the start of the last part, and the rest, with its leading blank,
    // becomes the state.
    void anItalianAddressIsSplitWhenItsPartsAreMissing() {
        Reader r;
        r.downloader.pages[PageUrl] = "<span class=\"d-s YKa\">Via Po 3, Torino, 10121 TO</span>"
                                      "<meta itemprop=\"addressCountry\">IT</meta>";
        MapPlaceDetails d;
        QVERIFY(r.reader.readDetails(PageUrl, d));
        QCOMPARE(d.address, QString("Via Po 3"));
        QCOMPARE(d.city, QString("Torino"));
        QCOMPARE(d.zip, QString("10121"));
        QCOMPARE(d.state, QString(" TO"));
    }

    void theWebsiteIsHarvestedOnlyWithoutAnEmail_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("harvesting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no e-mail, harvesting on") << "" << true << "info@shop.example";
        QTest::newRow("an e-mail already") << "own@shop.example" << true << "own@shop.example";
        QTest::newRow("harvesting off") << "" << false << "";
    }
    // fillKeywords is called after the setting is changed so that the harvester uses the current
    // value.
    void theWebsiteIsHarvestedOnlyWithoutAnEmail() {
        QFETCH(QString, email);
        QFETCH(bool, harvesting);
        QFETCH(QString, expected);
        Reader r;
        r.settings.ExtractEmailsEnabled = harvesting;
        r.harvester.fillKeywords();
        r.downloader.pages[PageUrl] = "<div class=\"Ny qkb\"><a class=\"d-s\">shop.example</a>";
        r.downloader.pages["http://www.shop.example"] = "Write to info@shop.example";
        MapPlaceDetails d;
        d.email = email;
        QVERIFY(r.reader.readDetails(PageUrl, d));
        QCOMPARE(d.email, expected);
    }

    // The website a page names follows the link rule of the page: a public page never sends
    // the harvester into the user's own network, by address or by a name that resolves there.
    void aWebsiteInTheLocalNetworkIsVisitedOnlyFromThere_data() {
        // The written text has no scheme; website is the value expected after the reader adds one
        // and the URL the harvester would fetch.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("written"); // the website as the page writes it
        QTest::addColumn<QString>("website");
        QTest::addColumn<bool>("visited");
        const QString loopbackPage = "http://127.0.0.1:9000/place/1";
        QTest::newRow("loopback website of a public page")
            << PageUrl << "127.0.0.1:18080/site/"
            << "http://127.0.0.1:18080/site/" << false;
        QTest::newRow("name resolving to loopback, of a public page")
            << PageUrl << "intranet-box.corp-example.com"
            << "http://intranet-box.corp-example.com" << false;
        QTest::newRow("private website of a public page") << PageUrl << "192.168.1.1"
                                                          << "http://192.168.1.1" << false;
        QTest::newRow("public website of a public page") << PageUrl << "shop.example"
                                                         << "http://www.shop.example" << true;
        QTest::newRow("loopback website of a loopback page")
            << loopbackPage << "127.0.0.1:18080/site/"
            << "http://127.0.0.1:18080/site/" << true;
    }
    // count tells how many times the downloader was asked for the website, so a page the harvester
    // was not allowed to visit shows 0 even though a page was scripted for it.
    void aWebsiteInTheLocalNetworkIsVisitedOnlyFromThere() {
        QFETCH(QString, page);
        QFETCH(QString, written);
        QFETCH(QString, website);
        QFETCH(bool, visited);
        Reader r;
        r.settings.ExtractEmailsEnabled = true;
        r.harvester.fillKeywords();
        r.downloader.pages[page] = "<h1 class=\"Xia fn\">Shop</h1><div class=\"Ny qkb\">"
                                   "<a class=\"d-s\">" +
                                   written + "</a>";
        r.downloader.pages[website] = "Write to info@shop.example";
        MapPlaceDetails d;
        QVERIFY(r.reader.readDetails(page, d));
        QCOMPARE(d.businessName, QString("Shop"));
        QCOMPARE(d.website, website);
        QCOMPARE(d.email, visited ? QString("info@shop.example") : QString());
        QCOMPARE(r.downloader.count(website), visited ? 1 : 0);
    }
};

FERROVANE_TEST(MapPageReaderTest)
#include "MapPageReaderTest.moc"
