/*
 * Drives PlacesSearch through whole search tasks against a scripted download routine and checks
 * the requests it makes, the records it lists and posts, the places it marks met and the failure
 * it reports. The Search fixture builds the settings, run state, session lists, view, e-mail
 * harvester and import poster around one ScriptedDownloader. Tests fill its pages map with replies
 * built by the places page helpers, steer single requests through its onRequest hook, and then
 * read its requested log. A task asks the key service first, then the geocoder, then the result
 * pages, and for each place its details page. Many tests call run twice on one fixture, because
 * the met set and the listed results carry over from one task to the next.
 */
#include "engine/PlacesSearch.h"

#include "PlacesPages.h"
#include "ScriptedDownloader.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/SessionLists.h"
#include "common/Settings.h"
#include "engine/Downloader.h"
#include "engine/EmailHarvester.h"
#include "engine/ImportScriptPoster.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/FakePlacesServices.h"
#include "fakes/FakeProxy.h"
#include "fakes/PlacesReplies.h"
#include "platform/HttpClient.h"
#include "support/NameTable.h"
#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;
using namespace ferrovane::fakes;
using namespace ferrovane::test;
using namespace ferrovane::test::places;

namespace {

// The window's parts that a search works with, around a scripted download routine.
struct Search {
    // Declared before search on purpose: members are built in declaration order, so the
    // constructor's placesHost is already set when search's PlacesEndpoints reads it.
    QString placesHost;
    Settings settings;
    RunState state;
    SessionLists lists;
    RunView view;
    // The one routine that every part below downloads through, so harvesting and search requests
    // land in the same requested log, in the order they were made.
    ScriptedDownloader downloader;
    // Shares the downloader, settings and state with the search, so a Stop set in a request hook
    // also reaches the harvesting of a website.
    EmailHarvester harvester{downloader, settings, state,
                             HarvestConfig{"http://www.skip.example/", "yourname@example.com"}};
    ImportScriptPoster poster{settings, 0};
    // Listing goes into lists.results, which names() and the met checks read back; the key
    // service, the geocoder host and the places host come from the fixture's values.
    PlacesSearch search{
        downloader, settings,  state,  lists.results,
        view,       harvester, poster, PlacesEndpoints{KeyUrl, "geo.test", placesHost}};
    // Category and location match the scripted addresses in their encoded forms: "Pet Shop"
    // becomes browseUrl("Pet%20Shop") and "Chicago, IL" becomes geocodeUrl("Chicago%2C%20IL"); an
    // unscripted address fails its request.
    SearchTask task{"Pet Shop", "Chicago, IL", "", "", ""};

    // Tests of the local-network rule pass a loopback or private-address host here; every other
    // test uses the public places host.
    explicit Search(const QString& host = Host)
        : placesHost(host) {
        // Shares the fixture's RunState with the scripted routine, the same state the search and
        // the harvester were given.
        downloader.state = &state;
        harvester.fillKeywords();
        // What the names of these tests resolve to; the services stay where the table says.
        downloader.hostTable = {{Host, {"203.0.113.10"}},
                                {"www.shop.test", {"203.0.113.30"}},
                                {"intranet-box.corp-example.com", {"127.0.0.1"}},
                                {"mixed.corp-example.com", {"203.0.113.20", "10.0.0.8"}},
                                {"mirror.corp-example.com", {"10.0.0.5"}}};
        // Id and code separated by a comma, with a line end that must be trimmed; the requests
        // expected later carry app_id=AID&app_code=ACODE.
        downloader.pages[KeyUrl] = "AID,ACODE\r\n";
        // Its display position 41.88425,-87.63245 is the "in=" of browseUrl, so the first result
        // page is only found when the position was read from this reply.
        downloader.pages[geocodeUrl("Chicago%2C%20IL")] = Geocoded;
    }

    // One result page for the task, the details of every place on it.
    void onePage(const QList<FakePlace>& places) {
        // Builds one result page with no next link, so the walk ends after this page.
        QStringList items;
        for (const FakePlace& place : places) {
            items << item(place.id);
            // Each details reply is stored under the href plus "&callback=xyz", the address the
            // expected request lists show being asked.
            downloader.pages[detailsHref(place.id) + "&callback=xyz"] = details(place);
        }
        downloader.pages[browseUrl("Pet%20Shop")] = page(items);
    }

    // May be called again on the same fixture; results, met places and settings stay as the
    // previous task left them.
    void run() { search.runTask(task); }

    // The same link on a host that is not the places service's.
    static QString elsewhere(QString link) {
        // Only the scheme and host prefix is swapped, so the path and query with id, app_id and
        // app_code stay the same.
        return link.replace("https://" + Host + "/", "https://details.elsewhere.test/");
    }

    // The first result page of the task on this search's places host.
    QString firstPage() const {
        return QString(browseUrl("Pet%20Shop")).replace("https://" + Host, "https://" + placesHost);
    }

    // Business names of the listed records in listing order, which is the order the tests compare
    // against.
    QStringList names() const {
        QStringList list;
        for (int r = 0; r < lists.results.count(); ++r)
            list << lists.results.record(r)[BusinessRecord::BusinessName];
        return list;
    }
};

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data adds rows that QFETCH reads in
// the slot of the same name, one run per row.
class PlacesSearchTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // extractPositions searches each block only after the ones before it: TopLeft after
    // DisplayPosition, BottomRight after TopLeft. A block out of that order is not found, and its
    // fields keep what they held.
    void extractLatLongReadsEachBlockAfterTheOnesBefore_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("expected"); // the six values; "old" = not written

        // The six values come out in the order DisplayPosition, TopLeft, BottomRight, latitude
        // before longitude.
        QTest::newRow("pretty, in order")
            << Geocoded << QStringList{"41.88425",  "-87.63245", "42.02304",
                                       "-87.94011", "41.64454",  "-87.52414"};
        // Spaces, CR and LF around a number are trimmed, so "\r\n 1.5 " is read as "1.5".
        QTest::newRow("compact, CR LF and blanks")
            << "{\"DisplayPosition\":{\"Latitude\":\r\n 1.5 ,\"Longitude\":-2.5\r\n},"
               "\"TopLeft\":{\"Latitude\":3,\"Longitude\":4},"
               "\"BottomRight\":{\"Latitude\":5,\"Longitude\":6}}"
            << QStringList{"1.5", "-2.5", "3", "4", "5", "6"};
        // The BottomRight search starts after TopLeft's block, which here is the last one, so only
        // the last two fields stay "old".
        QTest::newRow("bottom-right before top-left")
            << "{\"DisplayPosition\":{\"Latitude\":1,\"Longitude\":2},"
               "\"BottomRight\":{\"Latitude\":5,\"Longitude\":6},"
               "\"TopLeft\":{\"Latitude\":3,\"Longitude\":4}}"
            << QStringList{"1", "2", "3", "4", "old", "old"};
        // TopLeft and BottomRight are searched for after DisplayPosition, which stands last here,
        // so neither is found.
        QTest::newRow("display position last")
            << "{\"TopLeft\":{\"Latitude\":3,\"Longitude\":4},"
               "\"BottomRight\":{\"Latitude\":5,\"Longitude\":6},"
               "\"DisplayPosition\":{\"Latitude\":1,\"Longitude\":2}}"
            << QStringList{"1", "2", "old", "old", "old", "old"};
        QTest::newRow("no match") << QString(GeocoderNoMatchReply())
                                  << QStringList{"old", "old", "old", "old", "old", "old"};
        // Block names are matched with case, so "displayposition" is not found and nothing is
        // written.
        QTest::newRow("key in other case is not a block")
            << "{\"displayposition\":{\"Latitude\":1,\"Longitude\":2}}"
            << QStringList{"old", "old", "old", "old", "old", "old"};
    }
    void extractLatLongReadsEachBlockAfterTheOnesBefore() {
        QFETCH(QString, reply);
        QFETCH(QStringList, expected);
        // Presetting all six to "old" shows which fields extractPositions actually wrote.
        GeocodePositions p{"old", "old", "old", "old", "old", "old"};
        PlacesSearch::extractPositions(reply, p);
        QCOMPARE((QStringList{p.displayLatitude, p.displayLongitude, p.topLeftLatitude,
                              p.topLeftLongitude, p.bottomRightLatitude, p.bottomRightLongitude}),
                 expected);
    }

    // Rows give the key service's reply and the geocoder address that has to follow it, which
    // shows the id and code that were read.
    void theKeyServiceGivesTheCredentials_data() {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("geocode");

        QTest::newRow("id and code") << true << "AID,ACODE" << geocodeUrl("Chicago%2C%20IL");
        // Spaces, quotes and the line end are removed from each piece, and everything from the
        // second comma on is ignored.
        QTest::newRow("cleaned, more pieces ignored")
            << true << " AID ,\"ACODE\"\r\n,rest" << geocodeUrl("Chicago%2C%20IL");
        // Without a comma the whole reply is the id and the code is empty, giving
        // "app_code=&searchtext=".
        QTest::newRow("no comma: no code")
            << true << "AID" << geocodeUrl("Chicago%2C%20IL", "AID", "");
        // A failed key request is not the end: the geocoder is still asked, with an empty app_id
        // and app_code.
        QTest::newRow("key service down: the task goes on")
            << false << "" << geocodeUrl("Chicago%2C%20IL", "", "");
    }
    void theKeyServiceGivesTheCredentials() {
        QFETCH(bool, answers);
        QFETCH(QString, reply);
        QFETCH(QString, geocode);
        Search s;
        if (answers)
            s.downloader.pages[KeyUrl] = reply;
        else
            s.downloader.pages.remove(KeyUrl);
        s.run();
        // Only the first two requests are compared, because the later ones do not depend on the
        // credentials.
        QCOMPARE(s.downloader.requested.mid(0, 2), (QStringList{KeyUrl, geocode}));
    }

    void aTaskEndsAtTheGeocoderWhenTheLocationIsNotFound_data() {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("reply");
        QTest::newRow("request fails") << false << "";
        QTest::newRow("no match") << true << QString(GeocoderNoMatchReply());
        // The reply breaks off after BottomRight's latitude; one missing value is enough to end
        // the task.
        QTest::newRow("bottom-right without longitude")
            << true
            << "{\"DisplayPosition\":{\"Latitude\":1,\"Longitude\":2},"
               "\"TopLeft\":{\"Latitude\":3,\"Longitude\":4},"
               "\"BottomRight\":{\"Latitude\":5}";
    }
    void aTaskEndsAtTheGeocoderWhenTheLocationIsNotFound() {
        QFETCH(bool, answers);
        QFETCH(QString, reply);
        Search s;
        const QString geocode = geocodeUrl("Chicago%2C%20IL");
        if (answers)
            s.downloader.pages[geocode] = reply;
        else
            s.downloader.pages.remove(geocode);
        s.run();
        // Exactly two requests: no result page is asked for once the location is unknown.
        QCOMPARE(s.downloader.requested, (QStringList{KeyUrl, geocode}));
    }

    void pagesAreReadFromTheNextLinkOn() {
        Search s;
        // The radius is sent as written: the trailing space is encoded as %20, giving r=2500%20 in
        // first.
        s.settings.SearchRadius = "2500 ";
        const QString first = "https://places.test/places/v1/browse?app_id=AID&app_code=ACODE&"
                              "in=41.88425,-87.63245;r=2500%20&q=Pet%20Shop&callback=xyz";
        const QString next = "https://places.test/places/v1/browse;context=b2Zmc2V0PTI?app_id=AID";
        // A place before the link is passed over; the ones after it are read.
        s.downloader.pages[first] = "xyz({\"results\":{\"items\":[" + item("before") +
                                    "],\"next\":\"" + next + "\"},\"more\":[" + item("after") +
                                    "]})";
        s.downloader.pages[next + "&callback=xyz"] = page({item("last")});
        for (const QString id : {"before", "after", "last"}) {
            FakePlace place = sample(id);
            place.name = id;
            s.downloader.pages[detailsHref(id) + "&callback=xyz"] = details(place);
        }
        s.run();
        // After's details are fetched before the next page, so a page's places are handled before
        // its link is followed.
        QCOMPARE(s.downloader.requested,
                 (QStringList{KeyUrl, geocodeUrl("Chicago%2C%20IL"), first,
                              detailsHref("after") + "&callback=xyz", next + "&callback=xyz",
                              detailsHref("last") + "&callback=xyz"}));
        QCOMPARE(s.names(), (QStringList{"after", "last"}));
    }

    // A page that writes its links with "\/" (as JSON writers may) was followed as written,
    // backslashes and all. The next link, the details links and the ids are decoded.
    void escapedLinksAreFollowedAsDecoded() {
        Search s;
        const QString next = "https://places.test/places/v1/browse;context=cDI?app_id=AID";
        // Escapes every slash, including those in the links and in "<br/>".
        const auto escaped = [](QString json) { return json.replace("/", "\\/"); };
        s.downloader.pages[browseUrl("Pet%20Shop")] = escaped(page({item("p1")}, next));
        s.downloader.pages[next + "&callback=xyz"] =
            escaped(page({item("p2").replace("\"id\":\"p2\"", "\"id\":\"p\\u0032\"")}));
        for (const QString id : {"p1", "p2"}) {
            FakePlace place = sample(id);
            place.name = id;
            s.downloader.pages[detailsHref(id) + "&callback=xyz"] = escaped(details(place));
        }
        s.run();
        // The requested addresses have no backslashes, so the next link and both details links
        // were decoded before they were requested.
        QCOMPARE(s.downloader.requested,
                 (QStringList{KeyUrl, geocodeUrl("Chicago%2C%20IL"), browseUrl("Pet%20Shop"),
                              detailsHref("p1") + "&callback=xyz", next + "&callback=xyz",
                              detailsHref("p2") + "&callback=xyz"}));
        QCOMPARE(s.names(), (QStringList{"p1", "p2"}));
        QCOMPARE(s.lists.results.record(0)[BusinessRecord::Website],
                 QString("http://www.northside.example"));
        // The stored details link is the decoded href, with plain slashes.
        QCOMPARE(s.lists.results.record(1)[BusinessRecord::DetailsLink], detailsHref("p2"));
        QCOMPARE(s.lists.results.record(1).placeId, QString("p2"));
    }

    // A "next" link back to a page already fetched ends the task instead of paging forever.
    void aNextLinkBackToAFetchedPageEndsTheTask() {
        Search s;
        const QString second = "https://places.test/places/v1/browse;context=cDI?app_id=AID";
        // The first page's address without its "&callback=xyz", the form in which next links are
        // written; after the callback is added it equals a page already fetched.
        const QString firstAgain = browseUrl("Pet%20Shop").chopped(QString("&callback=xyz").size());
        // Used only for p1's details reply: the page it scripts is replaced on the next line by
        // one with a next link.
        s.onePage({sample("p1")});
        s.downloader.pages[browseUrl("Pet%20Shop")] = page({item("p1")}, second);
        s.downloader.pages[second + "&callback=xyz"] = page({item("p2")}, firstAgain);
        FakePlace p2 = sample("p2");
        p2.name = "Second";
        s.downloader.pages[detailsHref("p2") + "&callback=xyz"] = details(p2);
        // A guard against the endless walk only: the search must end by itself.
        int pages = 0;
        // Counts result-page requests; std::nullopt leaves the request to the scripted pages.
        s.downloader.onRequest = [&](const QString& url) -> std::optional<std::optional<QString>> {
            if (url.contains("/browse") && ++pages > 10)
                s.state.stopRequested = true;
            return std::nullopt;
        };
        s.run();
        // Two result pages: the link back to the first is not requested.
        QCOMPARE(pages, 2);
        QCOMPARE(s.downloader.count(browseUrl("Pet%20Shop")), 1);
        QCOMPARE(s.downloader.count(second + "&callback=xyz"), 1);
        QCOMPARE(s.names(), (QStringList{"Northside Pet Supply", "Second"}));
    }

    // Items without "href" or "id" are walked over like any other; the walk stays linear
    // (bench_PageScans measures it) and reads what follows them.
    void itemsWithoutLinkOrIdAreWalkedOver() {
        Search s;
        s.onePage({sample("p1")});
        QStringList items;
        // Fifty items with neither href nor id follow p1 on the same page.
        for (int i = 0; i < 50; ++i)
            items << "{\"type\":\"urn:nlp-types:place\",\"title\":\"bare\"}";
        s.downloader.pages[browseUrl("Pet%20Shop")] = page(QStringList{item("p1")} + items);
        s.run();
        QCOMPARE(s.names(), QStringList{"Northside Pet Supply"});
        // The bare items all have the empty id: one details request for them, then met.
        QCOMPARE(s.downloader.count("&callback=xyz"), 1);
    }

    // The next page is not scripted, so its request fails after p1 has been listed from the first
    // page.
    void aFailedPageEndsTheTaskAndKeepsWhatWasListed() {
        Search s;
        const QString next = "https://places.test/places/v1/browse;context=cDI?app_id=AID";
        s.onePage({sample("p1")});
        s.downloader.pages[browseUrl("Pet%20Shop")] = page({item("p1")}, next);
        s.run();
        // The failed next page is the last request, so nothing is asked for after it.
        QCOMPARE(s.downloader.requested.last(), next + "&callback=xyz");
        // The record listed before the failure stays in the results.
        QCOMPARE(s.names(), QStringList{"Northside Pet Supply"});
    }

    void aPlaceWithContactsBecomesARecord() {
        Search s;
        s.onePage({sample("840dp3wh-a1")});
        // Set beforehand so the check below shows the count panel was rewritten by the task.
        s.view.setStatusText(RunView::CountPanel, "0 items listed");
        s.run();
        QCOMPARE(s.lists.results.count(), 1);
        const BusinessRecord& r = s.lists.results.record(0);
        // Seventeen values in column order: the task's category, the place's first category title,
        // the task's location, name, full address, house and street, city, state, postal code,
        // country, first phone, e-mail, website, latitude, longitude, map link and details link.
        // The second phone and the fax are not listed.
        QCOMPARE(QStringList(r.values.begin(), r.values.end()),
                 (QStringList{"Pet Shop", "Pet Shop", "Chicago, IL", "Northside Pet Supply",
                              "120 N Example Ave, Chicago, IL 60602, USA", "120 N Example Ave",
                              "Chicago", "Illinois", "60602", "United States", "+1 312-555-0142",
                              "hello@northside.example", "http://www.northside.example", "41.88521",
                              "-87.62881",
                              "https://share.places.example/p/s-Yz1wbGFjZXM7aWQ9ODQwZHAzd2gtYTE",
                              detailsHref("840dp3wh-a1")}));
        QVERIFY(r.hasPlaceId);
        QCOMPARE(r.placeId, QString("840dp3wh-a1"));
        QCOMPARE(s.view.statusText(RunView::CountPanel), QString("1 items listed"));
        // Met is checked without case: the id in capitals is found, and the capitalised "P1" in a
        // later test is matched the same way.
        QVERIFY(s.lists.results.isMet("840DP3WH-A1"));
    }

    void detailsAreReadBlockByBlock_data() {
        QTest::addColumn<QString>("reply");
        // Each check names a column by its caption, for example "Phone=555-0101".
        QTest::addColumn<QStringList>("expected"); // Field=value checks on the listed record

        const QString contacts =
            "\"contacts\":{\"phone\":[{\"label\":\"Phone\",\"value\":\"+1 "
            "555-0101\"}],\"fax\":[{\"label\":\"Fax\",\"value\":\"555-0102\"}],"
            "\"email\":[{\"label\":\"Email\",\"value\":\"a@shop.example\"}],\"website\":[{"
            "\"label\":\"Website\",\"value\":\"http://shop.example\"}]},";
        // Fax has no column; the e-mail and website that follow it are still read.
        QTest::newRow("contacts in order")
            << detailsWith("Shop", contacts)
            << QStringList{"Phone=+1 555-0101", "Email=a@shop.example",
                           "Website=http://shop.example", "RealCategory=Shop"};
        // The e-mail key stands before the fax: its cut finds nothing and its value cut takes
        // the next value, the website's; the website block then finds no value left.
        QTest::newRow("email before fax")
            << detailsWith("Shop", "\"contacts\":{\"phone\":[{\"value\":\"+1 "
                                   "555-0101\"}],\"email\":[{\"value\":\"a@shop.example\"}],"
                                   "\"fax\":[{\"value\":\"555-0102\"}],\"website\":[{\"value\":"
                                   "\"http://shop.example\"}]},")
            << QStringList{"Phone=+1 555-0101", "Email=http://shop.example",
                           "Website=", "RealCategory=Shop"};
        // Blocks that are missing leave their columns empty.
        QTest::newRow("only a phone")
            << detailsWith("Shop", "\"contacts\":{\"phone\":[{\"value\":\"555-0101\"}]},")
            << QStringList{"Phone=555-0101", "Email=", "Website="};
        QTest::newRow("empty contact block")
            << detailsWith("Shop", "\"contacts\":{},") << QStringList{"Phone=", "Email="};
        // Address is the house and the street joined by a space, so an empty house leaves a
        // leading space: " Main St".
        QTest::newRow("street without house number")
            << "xyz({\"name\":\"Shop\",\"location\":{\"position\":[1,2],\"address\":{\"text\":"
               "\"Main St\",\"street\":\"Main St\",\"city\":\"X\"}},\"contacts\":{}})"
            << QStringList{"Address= Main St", "City=X", "FullAddress=Main St"};
        // With neither house nor street, the join leaves a single space, while the full address
        // comes from the text.
        QTest::newRow("address without house and street")
            << "xyz({\"name\":\"Shop\",\"location\":{\"position\":[1,2],\"address\":{\"text\":"
               "\"X\",\"city\":\"X\"}},\"contacts\":{}})"
            << QStringList{"Address= ", "FullAddress=X"};
        // Without an address block the Address column is empty and has no space; the coordinates
        // still come from position.
        QTest::newRow("no address block")
            << "xyz({\"name\":\"Shop\",\"location\":{\"position\":[1,2]},\"contacts\":{}})"
            << QStringList{"Address=", "City=", "Latitude=1", "Longitude=2"};
        // Line ends and spaces around each coordinate are removed.
        QTest::newRow("coordinates cleaned")
            << "xyz({\"name\":\"Shop\",\"location\":{\"position\":[\r\n 41.5\r\n,\n-87.5 ]},"
               "\"contacts\":{}})"
            << QStringList{"Latitude=41.5", "Longitude=-87.5"};
        // Name and category keep "&amp;" and brackets as written. The full address turns "&amp;"
        // into "&" and "<br/>" into ", ", the city decodes "&#39;", and the phone loses its
        // brackets and spaces: " [555] " becomes "555".
        QTest::newRow("name and category as written, others cleaned")
            << "xyz({\"name\":\"Caf&amp;e "
               "[1]\",\"location\":{\"position\":[1,2],\"address\":{\"text\":\"&amp; "
               "Co<br/>X\",\"city\":\"&#39;X&#39;\"}},"
               "\"contacts\":{\"phone\":[{\"value\":\" [555] "
               "\"}]},\"categories\":[{\"title\":\"Caf&amp;e\"}]})"
            << QStringList{"BusinessName=Caf&amp;e [1]", "FullAddress=& Co, X", "City='X'",
                           "Phone=555", "RealCategory=Caf&amp;e"};
        // A quote escaped in a value ended it there ("A+B \"), and no escape was decoded.
        // Values are decoded before they are cleaned. (Written with ' for ".)
        QTest::newRow("escapes decoded, then cleaned")
            << QString("xyz({'name':'A+B \\'Quote\\' Caf\\u00e9','view':'https:\\/\\/share.test"
                       "\\/p1','location':{'position':[1,2],'address':{'text':'1 \\'Main\\' "
                       "St\\u003cbr\\/\\u003eZ\\u00fcrich','house':'1','street':'Main\\tSt',"
                       "'city':'Z\\u00FCrich','country':'\\ud83c\\udde8\\ud83c\\udded'}},"
                       "'contacts':{'website':[{'value':'http:\\/\\/shop.example\\/a\\\\b'}]},"
                       "'categories':[{'title':'Caf\\u00e9 \\/ Bar'}]})")
                   .replace('\'', '"')
            << QStringList{u"BusinessName=A+B \"Quote\" Café"_qs,
                           "MapLink=https://share.test/p1",
                           u"FullAddress=1 Main St, Zürich"_qs,
                           "Address=1 Main\tSt",
                           u"City=Zürich"_qs,
                           u"Country=\U0001F1E8\U0001F1ED"_qs,
                           "Website=http://shop.example/a\\b",
                           u"RealCategory=Café / Bar"_qs};
    }
    void detailsAreReadBlockByBlock() {
        QFETCH(QString, reply);
        QFETCH(QStringList, expected);
        Search s;
        s.onePage({sample("p1")});
        s.downloader.pages[detailsHref("p1") + "&callback=xyz"] = reply;
        s.run();
        QCOMPARE(s.lists.results.count(), 1);
        const BusinessRecord& r = s.lists.results.record(0);
        // Captions in the order of the record's values, matching the seventeen values checked in
        // aPlaceWithContactsBecomesARecord.
        const QStringList captions = {
            "Category", "RealCategory", "Location",  "BusinessName", "FullAddress", "Address",
            "City",     "State",        "ZipCode",   "Country",      "Phone",       "Email",
            "Website",  "Latitude",     "Longitude", "MapLink",      "DetailsLink"};
        for (const QString& check : expected) {
            const QString field = check.section('=', 0, 0);
            // The field name comes from the text before the first '='; rebuilding "field=value"
            // makes a mismatch show which column differs.
            QCOMPARE(field + "=" + r.values[size_t(captions.indexOf(field))], check);
        }
    }

    // A place with an empty name is posted but not listed; a place without contacts is neither
    // listed nor posted.
    void aNamelessPlaceIsPostedAndOneWithoutContactsIsNot() {
        // A local HTTP server plays the import script and records every request it is sent.
        FakeHttpServer script;
        script.route("/import.php", FakeResponse::ok("ok"));
        QVERIFY(script.start());
        Search s;
        s.settings.SubmitResultsEnabled = true;
        s.settings.ImportScriptURL = script.url("/import.php");
        FakePlace nameless = sample("nameless");
        nameless.name.clear();
        FakePlace silent = sample("silent");
        silent.hasContacts = false;
        s.onePage({nameless, silent});
        s.view.setStatusText(RunView::CountPanel, "before");
        s.run();
        QCOMPARE(s.lists.results.count(), 0);
        // The panel reads "0 items listed" although nothing was listed, so the count is written
        // even when it stays at zero.
        QCOMPARE(s.view.statusText(RunView::CountPanel), QString("0 items listed"));
        QCOMPARE(script.exchanges().size(), 1);
        const FakeForm form = DecodeForm(script.exchanges().first().request.body);
        // The posted form follows the column order: index 3 is BusinessName, sent empty, and index
        // 16 is DetailsLink.
        QCOMPARE(form.at(3), (std::pair<QString, QString>("BusinessName", "")));
        QCOMPARE(form.at(16).second, detailsHref("nameless"));
    }

    void aPlaceIsMetOnceAlsoWhenItsDetailsFailed() {
        Search s;
        s.onePage({sample("p1"), sample("p2")});
        // p2's details request fails, so only p1 is listed, yet p2 is still marked met.
        s.downloader.pages.remove(detailsHref("p2") + "&callback=xyz");
        s.run();
        QCOMPARE(s.lists.results.count(), 1);

        // The next task meets both again, and one new place.
        s.task.category = "Pet Food";
        FakePlace p3 = sample("p3");
        p3.name = "Third";
        s.downloader.pages[detailsHref("p3") + "&callback=xyz"] = details(p3);
        // "P1" in capitals matches met p1, and p2 is met from the failed attempt, so of the three
        // only p3's details are new.
        s.downloader.pages[browseUrl("Pet%20Food")] = page({item("P1"), item("p2"), item("p3")});
        s.run();
        // Each details address was asked for once over both tasks.
        for (const QString id : {"p1", "p2", "p3"})
            QCOMPARE(s.downloader.count(detailsHref(id) + "&callback=xyz"), 1);
        QCOMPARE(s.names(), (QStringList{"Northside Pet Supply", "Third"}));
        // The new record carries the category of the task that found it.
        QCOMPARE(s.lists.results.record(1)[BusinessRecord::Category], QString("Pet Food"));
    }

    void placesAStopKeptFromTheirDetailsAreNotMet() {
        Search s;
        s.onePage({sample("p1"), sample("p2"), sample("p3")});
        // Stop is set while p2's details load, and that download fails; p3 is then never reached.
        s.downloader.onRequest = [&](const QString& url) -> std::optional<std::optional<QString>> {
            if (url.startsWith(detailsHref("p2"))) {
                s.state.stopRequested = true; // Stop pressed while these details load
                return std::optional<QString>();
            }
            return std::nullopt;
        };
        s.run();
        QCOMPARE(s.lists.results.count(), 1);
        // Places a Stop kept from their details stay unmet, so the continued task asks for them
        // again.
        QVERIFY(!s.lists.results.isMet("p2"));
        QVERIFY(!s.lists.results.isMet("p3"));

        // The task continued: the places not fetched are listed, the first is not asked again.
        s.downloader.onRequest = nullptr;
        s.state.stopRequested = false;
        s.run();
        // The rerun adds p2 and p3 to p1, three records in all, without asking for p1's details
        // again.
        QCOMPARE(s.lists.results.count(), 3);
        QCOMPARE(s.downloader.count(detailsHref("p1") + "&callback=xyz"), 1);
    }

    // A Stop while a place's details load (a second attempt still brings them) or while its
    // website is harvested listed and posted the record without its e-mail and marked the
    // place met, so the continued task skipped it for good.
    void aStopNeverListsAPlaceHalfFinished_data() {
        // The address during whose download Stop is pressed; the page for it is still delivered.
        QTest::addColumn<QString>("stopAt"); // the address whose download the stop comes in
        QTest::newRow("the details still arrive") << detailsHref("p2") + "&callback=xyz";
        QTest::newRow("the home page is harvested") << "http://site.example";
        QTest::newRow("a contact page is harvested") << "http://site.example/contact.html";
    }
    void aStopNeverListsAPlaceHalfFinished() {
        QFETCH(QString, stopAt);
        FakeHttpServer script;
        script.route("/import.php", FakeResponse::ok("ok"));
        QVERIFY(script.start());
        Search s;
        s.settings.ExtractEmailsEnabled = true;
        s.settings.SubmitResultsEnabled = true;
        s.settings.ImportScriptURL = script.url("/import.php");
        FakePlace second = sample("p2");
        second.name = "Second";
        second.emails.clear();
        second.websites = {"http://site.example"};
        FakePlace third = sample("p3");
        third.name = "Third";
        s.onePage({sample("p1"), second, third});
        // The home page links to a contact page that holds the only e-mail for Second.
        s.downloader.pages["http://site.example"] = "<a href=\"/contact.html\">Contact</a>";
        s.downloader.pages["http://site.example/contact.html"] = "owner@site.example";
        bool stopped = false;
        // Fires once, at stopAt: it sets Stop but returns the scripted page, so the download
        // itself succeeds.
        s.downloader.onRequest = [&](const QString& url) -> std::optional<std::optional<QString>> {
            if (url != stopAt || stopped)
                return std::nullopt;
            stopped = true;
            s.state.stopRequested = true; // Stop pressed; the page still comes
            return std::optional<QString>(s.downloader.pages.value(url));
        };
        s.run();
        QVERIFY(stopped);
        // Only p1 was finished before the Stop, and it is the only listed and the only posted
        // place.
        QCOMPARE(s.names(), QStringList{"Northside Pet Supply"});
        QCOMPARE(script.exchanges().size(), 1);
        QVERIFY(!s.lists.results.isMet("p2"));
        QVERIFY(!s.lists.results.isMet("p3"));
        // A stop is not a failure, so no failure text is set.
        QCOMPARE(s.search.lastTaskFailure(), QString());

        // The continued task lists it whole.
        s.state.stopRequested = false;
        s.run();
        QCOMPARE(s.names(), (QStringList{"Northside Pet Supply", "Second", "Third"}));
        // The continued task harvested the contact page, so Second is listed with the e-mail it
        // found there.
        QCOMPARE(s.lists.results.record(1)[BusinessRecord::Email], QString("owner@site.example"));
        // Three posts in all: p1 in the first run, Second and Third in the second, none twice.
        QCOMPARE(script.exchanges().size(), 3);
    }

    // A Stop in the message processing that follows a listed record left the row listed and
    // the place met, with its post never sent: the continued task skipped the place, and the
    // import script never had it. A record is now posted before it is listed; a Stop during
    // the post leaves the place unlisted and not met, so it is posted again (twice, never lost).
    void everyListedRecordIsPosted_data() {
        // True stops when the server receives the second post; false stops when the view shows "2
        // items listed".
        QTest::addColumn<bool>("duringThePost"); // else while the count is shown
        QTest::newRow("Stop while the second count is shown") << false;
        QTest::newRow("Stop during the second post") << true;
    }
    void everyListedRecordIsPosted() {
        QFETCH(bool, duringThePost);
        FakeHttpServer script;
        script.route("/import.php", FakeResponse::ok("ok"));
        QVERIFY(script.start());
        Search s;
        s.settings.SubmitResultsEnabled = true;
        s.settings.ImportScriptURL = script.url("/import.php");
        FakePlace second = sample("p2");
        second.name = "Second";
        FakePlace third = sample("p3");
        third.name = "Third";
        s.onePage({sample("p1"), second, third});
        // Sets Stop and cuts the poster's request in flight, as a Stop during a run would.
        const auto stop = [&s] {
            s.state.stopRequested = true;
            s.poster.abort(); // as Stop cuts the requests in flight
        };
        // Receiver for both queued connections, so that disconnect can remove them by context
        // before the rerun.
        QObject context;
        if (duringThePost) {
            // Queued, so the slot runs from the event loop while the poster waits for the reply;
            // index 1 is the second request the server received.
            connect(
                &script, &FakeHttpServer::requestReceived, &context,
                [&](int index) {
                    if (index == 1)
                        stop();
                },
                Qt::QueuedConnection);
        } else {
            connect(
                &s.view, &RunView::statusTextChanged, &context,
                [&](int panel, const QString& text) {
                    if (panel == RunView::CountPanel && text == "2 items listed")
                        stop();
                },
                Qt::QueuedConnection);
        }
        // Names from field 3, BusinessName, of every request the script received, in the order
        // they arrived.
        const auto posted = [&script] {
            QStringList names;
            for (const FakeExchange& exchange : script.exchanges())
                names << DecodeForm(exchange.request.body).at(3).second;
            return names;
        };
        s.run();
        QVERIFY(s.state.stopRequested);
        const QStringList listed = duringThePost ? QStringList{"Northside Pet Supply"}
                                                 : QStringList{"Northside Pet Supply", "Second"};
        QCOMPARE(s.names(), listed);
        // Second reached the server in both cases, even when its post was cut off.
        QCOMPARE(posted(), (QStringList{"Northside Pet Supply", "Second"}));
        // Met follows listing: Second is met only when it was listed.
        QCOMPARE(s.lists.results.isMet("p2"), !duringThePost);
        QVERIFY(!s.lists.results.isMet("p3"));

        // Removes the stop hooks so the rerun runs to the end.
        disconnect(&script, nullptr, &context, nullptr);
        disconnect(&s.view, nullptr, &context, nullptr);
        s.state.stopRequested = false;
        s.run();
        QCOMPARE(s.names(), (QStringList{"Northside Pet Supply", "Second", "Third"}));
        QStringList once = posted();
        once.removeDuplicates();
        // With duplicates removed, the posted names equal the listed names in the same order.
        QCOMPARE(once, s.names());
        // The post cut by Stop is sent again in the rerun, making four; otherwise three.
        QCOMPARE(posted().size(), duringThePost ? 4 : 3);
    }

    // A run in which every request failed ended "sucessfully" with nothing said: a task tells
    // the service and the reason of its first failed download. A location the geocoder does
    // not know, a page without results and a stop are no failures.
    void aTaskTellsWhyItFailed_data() {
        QTest::addColumn<QString>("address");
        // Only the row's address gets this reply; the other addresses keep the scripted pages.
        QTest::addColumn<QString>("reply");  // null: the download fails
        QTest::addColumn<bool>("stop");      // the failure comes from a stop
        // Reason text set on the downloader for failed requests; in the failure it follows the
        // service's name, with "Connection refused" appearing as "connection refused".
        QTest::addColumn<QString>("reason"); // what the download routine tells
        QTest::addColumn<QString>("failure");
        const QString details = detailsHref("p1") + "&callback=xyz";
        const QString geocode = geocodeUrl("Chicago%2C%20IL");
        const QString refused = "Connection refused";
        // The key service is answered as usual, so every download succeeds and no failure is told.
        QTest::newRow("nothing failed") << KeyUrl << "AID,ACODE" << false << refused << "";
        QTest::newRow("key service down")
            << KeyUrl << QString() << false << refused << "key service: connection refused";
        QTest::newRow("geocoder down")
            << geocode << QString() << false << refused << "geocoder: connection refused";
        // The reason is used as the downloader gives it: "geocoder: " plus "server replied:
        // Forbidden".
        QTest::newRow("key refused: what the server replied")
            << geocode << QString() << false << "server replied: Forbidden"
            << "geocoder: server replied: Forbidden";
        // An unknown location ends the task with no failure text.
        QTest::newRow("location not found")
            << geocode << QString(GeocoderNoMatchReply()) << false << refused << "";
        QTest::newRow("result page failed") << browseUrl("Pet%20Shop") << QString() << false
                                            << refused << "places: connection refused";
        // An empty first page lists nothing and is not a failure.
        QTest::newRow("a page without results")
            << browseUrl("Pet%20Shop") << page({}) << false << refused << "";
        QTest::newRow("details failed")
            << details << QString() << false << refused << "places: connection refused";
        // The same failed details download counts as no failure when Stop was set during it.
        QTest::newRow("details cut by a stop") << details << QString() << true << refused << "";
    }
    void aTaskTellsWhyItFailed() {
        QFETCH(QString, address);
        QFETCH(QString, reply);
        QFETCH(bool, stop);
        QFETCH(QString, reason);
        QFETCH(QString, failure);
        Search s;
        s.downloader.failureText = reason;
        s.onePage({sample("p1")});
        s.downloader.onRequest = [&](const QString& url) -> std::optional<std::optional<QString>> {
            if (url != address)
                return std::nullopt;
            // Stop is set only for the row's address and only when the stop flag asks for it.
            s.state.stopRequested = stop;
            // A null reply makes the download fail; any other reply, including an empty page, is
            // delivered.
            return reply.isNull() ? std::optional<QString>() : std::optional<QString>(reply);
        };
        s.run();
        QCOMPARE(s.search.lastTaskFailure(), failure);
        // The next task starts with a clean slate.
        s.downloader.onRequest = nullptr;
        s.state.stopRequested = false;
        // A fresh category, so the second task reads its own, empty, result page.
        s.task.category = "Pet Food";
        s.downloader.pages[browseUrl("Pet%20Food")] = page({});
        s.run();
        // The failure text from the first task does not carry over into the second.
        QCOMPARE(s.search.lastTaskFailure(), QString());
    }

    // A task whose services gave no answer at all is kept by the run for a later try; one
    // that was answered with a failure is not. A failure without an answer is the one told,
    // also after an answered one.
    // Only the services as configured decide that the connection is lost: a link the places
    // service hands over to another host that gets no answer is that place's failure.
    void aTaskTellsWhetherItsServicesAnswered_data() {
        // Addresses whose scripted page is removed, so they fail after an answer.
        QTest::addColumn<QStringList>("failing");     // addresses that fail on an answer
        QTest::addColumn<QStringList>("unreachable"); // addresses that get no answer
        QTest::addColumn<bool>("elsewhere");          // p1's details link is on another host
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("noConnection");
        QTest::addColumn<QStringList>("met");
        // Number of listed records after a rerun in which every service answers.
        QTest::addColumn<int>("listedAfter"); // once the services answer again
        const QString geocode = geocodeUrl("Chicago%2C%20IL");
        const QString page = browseUrl("Pet%20Shop");
        const QString p1 = detailsHref("p1") + "&callback=xyz";
        const QString p2 = detailsHref("p2") + "&callback=xyz";
        const QString p1Elsewhere = Search::elsewhere(p1);
        const QString refused = "places: connection refused";
        QTest::newRow("key service unreachable")
            << QStringList{} << QStringList{KeyUrl} << false << "key service: connection refused"
            << true << QStringList{} << 2;
        // The geocoder address with empty credentials, as it is asked after a failed key request;
        // the unanswered geocoder is the failure told.
        QTest::newRow("key service answered a failure, geocoder unreachable")
            << QStringList{KeyUrl} << QStringList{geocodeUrl("Chicago%2C%20IL", "", "")} << false
            << "geocoder: connection refused" << true << QStringList{} << 2;
        // An answered failure sets the failure text but not the NoConnection kind.
        QTest::newRow("geocoder answered a failure")
            << QStringList{geocode} << QStringList{} << false << "geocoder: connection refused"
            << false << QStringList{} << 2;
        QTest::newRow("result page unreachable")
            << QStringList{} << QStringList{page} << false << refused << true << QStringList{} << 2;
        // The walk ends there: the places left would meet the same dead service.
        QTest::newRow("details unreachable: the place is asked again later")
            << QStringList{} << QStringList{p1} << false << refused << true << QStringList{} << 2;
        // p1 failed with an answer and is met; p2 got no answer and is not, so the rerun adds only
        // p2.
        QTest::newRow("details answered a failure, then details unreachable")
            << QStringList{p1} << QStringList{p2} << false << refused << true << QStringList{"p1"}
            << 1;
        // p1 gets no answer and the walk ends before p2 is asked, so neither is met and the rerun
        // lists both.
        QTest::newRow("details unreachable, then details answered a failure")
            << QStringList{p2} << QStringList{p1} << false << refused << true << QStringList{} << 2;
        // p1's details are moved to another host that gets no answer: that counts as p1's failure,
        // not as a lost connection. Both places end up met, so the rerun adds nothing to p2's
        // record.
        QTest::newRow("details on another host unreachable: that place fails, the task goes on")
            << QStringList{} << QStringList{p1Elsewhere} << true << refused << false
            << QStringList{"p1", "p2"} << 1;
    }
    void aTaskTellsWhetherItsServicesAnswered() {
        QFETCH(QStringList, failing);
        QFETCH(QStringList, unreachable);
        QFETCH(bool, elsewhere);
        QFETCH(QString, failure);
        QFETCH(bool, noConnection);
        QFETCH(QStringList, met);
        QFETCH(int, listedAfter);
        Search s;
        // Rewrites p1's link on the result page to the other host and moves its scripted details
        // reply under the new address with take.
        const auto onePage = [&] {
            s.onePage({sample("p1"), sample("p2")});
            if (!elsewhere)
                return;
            const QString p1 = detailsHref("p1");
            s.downloader.pages[browseUrl("Pet%20Shop")].replace(p1, Search::elsewhere(p1));
            s.downloader.pages[Search::elsewhere(p1) + "&callback=xyz"] =
                s.downloader.pages.take(p1 + "&callback=xyz");
        };
        onePage();
        // Both kinds lose their scripted replies; the unreachable ones are also listed as getting
        // no answer.
        for (const QString& address : failing + unreachable)
            s.downloader.pages.remove(address);
        s.downloader.unreachable = unreachable;
        s.run();
        QCOMPARE(s.search.lastTaskFailure(), failure);
        // Only a task whose services gave no answer reports the NoConnection kind.
        QCOMPARE(s.search.lastTaskFailureKind() == TaskFailureKind::NoConnection, noConnection);
        for (const QString id : {"p1", "p2"})
            QCOMPARE(s.lists.results.isMet(id), met.contains(id));

        // Run again once the services answer: what got no answer is asked for and listed.
        s.downloader.pages[KeyUrl] = "AID,ACODE\r\n";
        s.downloader.pages[geocodeUrl("Chicago%2C%20IL")] = Geocoded;
        // Rebuilds the page and the details replies removed above, so every place can be fetched
        // in the rerun.
        onePage();
        s.downloader.unreachable.clear();
        s.run();
        QCOMPARE(s.search.lastTaskFailure(), QString());
        QCOMPARE(s.lists.results.count(), listedAfter);
    }

    // A "next" link to 10.1.2.3 was requested: links the places service hands over follow the
    // harvester's rule, so a public service never leads a task into the user's own network.
    void linksOfThePlacesServiceStayOutOfTheLocalNetwork_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("followed");
        // A link to a private or loopback address from a public service is refused, and the task
        // fails with the local-network reason.
        QTest::newRow("private link from a public service")
            << Host << "https://10.1.2.3/places/v1/browse;context=Mg?app_id=AID" << false;
        QTest::newRow("loopback link from a public service")
            << Host << "http://127.0.0.1:8080/places/v1/browse;context=Mg?app_id=AID" << false;
        QTest::newRow("public link")
            << Host << "https://places.test/places/v1/browse;context=Mg?app_id=AID" << true;
        // A service that is itself on loopback may hand over loopback links.
        QTest::newRow("loopback link from a loopback service")
            << "127.0.0.1:8443"
            << "https://127.0.0.1:8443/places/v1/browse;context=Mg?app_id=AID" << true;
        // A dotted name is looked up: it counts by every address it has.
        const QString intranet =
            "https://intranet-box.corp-example.com/places/v1/browse;context=Mg?app_id=AID";
        // Intranet resolves to loopback in the fixture's table, so it counts as a loopback link.
        QTest::newRow("name resolving to loopback from a public service")
            << Host << intranet << false;
        QTest::newRow("name with a private address among public ones")
            << Host << "https://mixed.corp-example.com/places/v1/browse;context=Mg?app_id=AID"
            << false;
        // A name absent from the table resolves to no address, so the rule does not refuse it.
        QTest::newRow("name nobody knows") // the request itself then fails, or goes out
            << Host << "https://unknown.test/places/v1/browse;context=Mg?app_id=AID" << true;
        QTest::newRow("name resolving to loopback from a loopback service")
            << "127.0.0.1:8443" << intranet << true;
        // The service's name resolves to a private address, so private links from it are followed.
        QTest::newRow("private link from a service the user put on a private address")
            << "mirror.corp-example.com"
            << "https://10.0.0.5/places/v1/browse;context=Mg?app_id=AID" << true;
        // A private-address service still may not lead into loopback.
        QTest::newRow("loopback name from a service on a private address")
            << "mirror.corp-example.com" << intranet << false;
    }
    void linksOfThePlacesServiceStayOutOfTheLocalNetwork() {
        QFETCH(QString, service);
        QFETCH(QString, next);
        QFETCH(bool, followed);
        Search s(service);
        // The first page has no items, only the next link under test.
        s.downloader.pages[s.firstPage()] = page({}, next);
        s.downloader.pages[next + "&callback=xyz"] = page({});
        s.run();
        QCOMPARE(s.downloader.count(s.firstPage()), 1);
        QCOMPARE(s.downloader.count(next + "&callback=xyz"), followed ? 1 : 0);
        // A refused link is told as a places failure.
        QCOMPARE(s.search.lastTaskFailure(),
                 followed ? QString() : QString("places: link into the local network refused"));
    }

    void aDetailsLinkOrRedirectIntoTheLocalNetworkIsNotFollowed() {
        Search s;
        // p1's href is replaced by a link to a private address; p2 keeps its public href but is
        // redirected to a private address.
        const QString inside = "https://192.168.1.5/places/v1/places/p1?app_id=AID";
        s.onePage({sample("p1"), sample("p2")});
        s.downloader.pages[browseUrl("Pet%20Shop")] =
            page({item("p1").replace(detailsHref("p1"), inside), item("p2")});
        s.downloader.pages[inside + "&callback=xyz"] = details(sample("p1"));
        // finalAddresses gives the address a request ends at after its redirects.
        s.downloader.finalAddresses[detailsHref("p2") + "&callback=xyz"] = "https://10.0.0.7/p2";
        s.run();
        QCOMPARE(s.downloader.count(inside + "&callback=xyz"), 0);
        QCOMPARE(s.lists.results.count(), 0); // the redirect to 10.0.0.7 was refused too
        QCOMPARE(s.search.lastTaskFailure(),
                 QString("places: link into the local network refused"));
        // The redirect check is set only while a request runs and is cleared again afterwards.
        QVERIFY(!s.downloader.redirectCheck); // lifted after each request
    }

    // A public key service answering 302 into the user's network had the internal page taken
    // as the application id and sent on to the geocoder. Its redirects obey the link rule
    // now: the task goes on without credentials, as after a failed key request. The key
    // service carries a public name, which the proxy delivers to a stand-in on loopback.
    void aPublicKeyServiceCannotHandOverAnInternalPage_data() {
        QTest::addColumn<QString>("to"); // {inside}: the port of the internal stand-in
        QTest::addColumn<QString>("appId");
        QTest::newRow("into loopback") << "http://127.0.0.1:{inside}/latest/meta-data/"
                                       << "";
        QTest::newRow("to a name resolving to loopback")
            << "http://metadata.corp.test:{inside}/latest/meta-data/"
            << "";
        QTest::newRow("to another public name")
            << "http://cdn.public.test:{inside}/latest/meta-data/"
            << "SECRET";
    }
    void aPublicKeyServiceCannotHandOverAnInternalPage() {
        QFETCH(QString, to);
        QFETCH(QString, appId);
        // Real local servers play the geocoder and the places service, so this test uses the real
        // Downloader and not the scripted one.
        PlacesWorld world;
        FakePlacesServices services(world);
        QVERIFY(services.start());
        services.applyEnvironment();
        FakeHttpServer inside;
        inside.routePrefix("/latest/",
                           [](const FakeRequest&) { return FakeResponse::ok("SECRET,CODE"); });
        FakeHttpServer keys;
        QVERIFY(inside.start());
        QVERIFY(keys.start());
        to.replace("{inside}", QString::number(inside.port()));
        // The key service answers with a redirect to the row's target.
        keys.route("/keys", FakeResponse::redirect(to.toUtf8()));
        FakeProxy proxy;
        // The proxy connects requests for these names to the local servers, whatever addresses the
        // table gives them.
        for (const char* name : {"keys.public.test", "cdn.public.test", "metadata.corp.test"})
            proxy.deliverName(name);
        QVERIFY(proxy.start());
        NameTable names;
        // Addresses the link rule sees for each name; only the metadata name counts as loopback.
        names.addresses = {{"keys.public.test", {"203.0.113.7"}},
                           {"cdn.public.test", {"203.0.113.9"}},
                           {"metadata.corp.test", {"127.0.0.1"}}};

        Settings settings;
        // No random wait between requests; together with the no-op delay the test runs without
        // pauses.
        settings.RandomDelay = "";
        settings.NoProxy = false;
        settings.UseProxy = true;
        settings.ProxyHost = "127.0.0.1";
        settings.ProxyPort = QString::number(proxy.port());
        RunState state;
        SessionLists lists;
        RunView view;
        DownloadTiming timing;
        timing.delay = [](qint32) {};
        Downloader downloader(settings, state, view, timing);
        // The downloader resolves names through the table above.
        downloader.setHostLookup(names.lookUpWithin());
        EmailHarvester harvester(downloader, settings, state);
        ImportScriptPoster poster(settings, 0);
        PlacesSearch search(
            downloader, settings, state, lists.results, view, harvester, poster,
            PlacesEndpoints{QString("http://keys.public.test:%1/keys").arg(keys.port()),
                            services.geocoderHost(), services.placesHost()});
        search.runTask(SearchTask{"Pet Shop", "Chicago, IL", "", "", ""});
        QCOMPARE(inside.exchanges().size(), appId.isEmpty() ? 0 : 1);
        QVERIFY(!services.geocoder().exchanges().isEmpty());
        // The geocoder's app_id shows what was taken as the id: empty after a refused redirect,
        // "SECRET" after a followed one.
        QCOMPARE(services.geocoder().exchanges().first().request.query().queryItemValue("app_id"),
                 appId);
    }

    // A redirect is checked by the addresses of its host, like a link.
    void aRedirectToANameResolvingIntoTheLocalNetworkIsRefused() {
        Search s;
        s.onePage({sample("p1"), sample("p2")});
        // p1's details end at a name the table resolves to loopback, p2's at a public name.
        s.downloader.finalAddresses[detailsHref("p1") + "&callback=xyz"] =
            "https://intranet-box.corp-example.com/p1";
        s.downloader.finalAddresses[detailsHref("p2") + "&callback=xyz"] =
            "https://www.shop.test/p2";
        s.run();
        QCOMPARE(s.lists.results.count(), 1);
        // Only p2 is listed; p1's redirect was refused.
        QCOMPARE(s.lists.results.record(0).placeId, QString("p2"));
        QCOMPARE(s.search.lastTaskFailure(),
                 QString("places: link into the local network refused"));
        // The name was resolved to decide on the redirect.
        QVERIFY(s.downloader.lookedUp.contains("intranet-box.corp-example.com"));
    }

    // A public service's details naming http://127.0.0.1:18080/site/ had the harvester fetch
    // that site and its contact pages and list the addresses found there. The website is a
    // link of the service like any other: checked by its addresses, redirects too. The site
    // here is a real stand-in on 127.0.0.1; a name the table calls public is connected to it.
    void aWebsiteInTheLocalNetworkIsHarvestedOnlyFromThere_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("website"); // "{web}" stands for the stand-in's host:port
        QTest::addColumn<QStringList>("served");
        QTest::addColumn<QString>("email");
        const QStringList none;
        const QStringList site{"/site/", "/site/contact.html"};
        const QString found = "home@site.example;owner@site.example";
        QTest::newRow("loopback website of a public service")
            << Host << "http://{web}/site/" << none << "";
        // The name resolves to loopback in the table, so the website is refused before any
        // request.
        QTest::newRow("name resolving to loopback, of a public service")
            << Host << "http://intranet-box.corp-example.com:{port}/site/" << none << "";
        QTest::newRow("private website of a public service")
            << Host << "http://192.168.1.1/" << none << "";
        QTest::newRow("link-local website of a public service")
            << Host << "http://169.254.169.254/latest/meta-data/" << none << "";
        QTest::newRow("public website redirecting into loopback")
            << Host << "http://www.shop.test:{port}/moved" << QStringList{"/moved"} << "";
        QTest::newRow("public website of a public service")
            << Host << "http://www.shop.test:{port}/site/" << site << found;
        QTest::newRow("loopback website of a loopback service")
            << "127.0.0.1:8443"
            << "http://{web}/site/" << site << found;
        // From a loopback service the redirect is followed, and the home and contact pages are
        // harvested.
        QTest::newRow("loopback redirect of a loopback service's website")
            << "127.0.0.1:8443"
            << "http://{web}/moved" << QStringList{"/moved"} + site << found;
    }
    void aWebsiteInTheLocalNetworkIsHarvestedOnlyFromThere() {
        QFETCH(QString, service);
        QFETCH(QString, website);
        QFETCH(QStringList, served);
        QFETCH(QString, email);
        FakeHttpServer web;
        web.route("/site/", FakeResponse::ok("<a href=\"contact.html\">Contact</a> "
                                             "home@site.example"));
        web.route("/site/contact.html", FakeResponse::ok("owner@site.example"));
        QVERIFY(web.start());
        // Added after start because the redirect target needs the server's port.
        web.route("/moved", FakeResponse::redirect(web.url("/site/").toUtf8()));
        website.replace("{web}", "127.0.0.1:" + QString::number(web.port()))
            .replace("{port}", QString::number(web.port()));

        Search s(service);
        s.settings.ExtractEmailsEnabled = true;
        FakePlace place = sample("p1");
        place.emails.clear();
        place.websites = {website};
        // The details come from the service's own host, as the services write their links.
        const QString detailsLink =
            QString(detailsHref("p1")).replace("https://" + Host, "https://" + service);
        s.downloader.pages[s.firstPage()] =
            page({item("p1").replace(detailsHref("p1"), detailsLink)});
        s.downloader.pages[detailsLink + "&callback=xyz"] = details(place);
        // Requests for the website reach the stand-in; a name connects to 127.0.0.1.
        QStringList namesFollowed;
        s.downloader.onRequest = [&](const QString& url) -> std::optional<std::optional<QString>> {
            QUrl address(url);
            if (address.port() != web.port())
                return std::nullopt;
            address.setHost("127.0.0.1");
            HttpClient client(QSslConfiguration::defaultConfiguration());
            client.setRedirectMaximum(15);
            // A redirect must pass the downloader's own check first; a name is recorded and
            // refused, since no resolver is used here.
            client.setRedirectCheck([&](const QUrl& target) {
                if (!s.downloader.redirectCheck(target))
                    return false;
                if (target.host() != "127.0.0.1") // would need a resolver: never asked
                    namesFollowed << target.host();
                return target.host() == "127.0.0.1";
            });
            const HttpResult answer = client.get(address.toString());
            // Records where redirects ended so that a relative link such as contact.html resolves
            // against the page it was found on.
            if (answer.finalUrl != address) // where relative links then resolve
                s.downloader.finalAddresses[url] = answer.finalUrl.toString();
            return answer.ok() ? std::optional<QString>(answer.text) : std::optional<QString>();
        };
        s.run();

        QStringList paths;
        for (const FakeExchange& exchange : web.exchanges())
            paths << exchange.request.path();
        QCOMPARE(paths, served);
        // The website is requested once unless it was refused before any request.
        QCOMPARE(s.downloader.count(website), served.isEmpty() ? 0 : 1);
        QCOMPARE(namesFollowed, QStringList{});
        QCOMPARE(s.names(), QStringList{place.name}); // listed, with or without e-mail
        // Found addresses are joined by ";" in the order they were found, the home page first.
        QCOMPARE(s.lists.results.record(0)[BusinessRecord::Email], email);
        QCOMPARE(s.lists.results.record(0)[BusinessRecord::Website], website);
    }

    // A "next" link that changed every time was followed 5,063 times in 24 s.
    void aTaskReadsAtMostMaxResultPages() {
        Search s;
        int pages = 0;
        // Each result page links to a new context number, so no link repeats and only the page
        // limit can end the walk.
        s.downloader.onRequest = [&](const QString& url) -> std::optional<std::optional<QString>> {
            if (!url.contains("/browse"))
                return std::nullopt;
            // Stops at twice the limit, so a task that ignores the limit still ends and the checks
            // below fail.
            if (++pages > 2 * PlacesSearch::MaxResultPages)
                s.state.stopRequested = true; // a guard only: the task must end by itself
            return std::optional<QString>(
                page({}, "https://places.test/places/v1/browse;context=" + QString::number(pages)));
        };
        s.run();
        // Exactly MaxResultPages pages are read, and the limit is reached without a Stop and
        // without a failure.
        QCOMPARE(pages, PlacesSearch::MaxResultPages);
        QVERIFY(!s.state.stopRequested);
        QCOMPARE(s.search.lastTaskFailure(), QString()); // a finished task
    }

    // A 5 MB business name froze the window for seconds; every listed value is cut to 4,096
    // characters, never inside a character.
    void listedValuesAreCutToTheLongestStoredValue() {
        Search s;
        s.onePage({sample("p1")});
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        // Smile follows 4,095 digits, so a cut at 4,096 characters would fall within or right
        // after it.
        const QString phone = QString(4095, '5') + smile + "5";
        // A name of 5,000,000 characters and the phone above in an otherwise usual details reply.
        s.downloader.pages[detailsHref("p1") + "&callback=xyz"] = detailsWith(
            QString(5000000, 'n'), R"("contacts":{"phone":[{"value":")" + phone + R"("}]},)");
        s.run();
        QCOMPARE(s.lists.results.count(), 1);
        const BusinessRecord& r = s.lists.results.record(0);
        // The name is cut to 4,096 characters.
        QCOMPARE(r[BusinessRecord::BusinessName], QString(4096, 'n'));
        // The phone keeps only the 4,095 digits: smile is dropped whole rather than in part.
        QCOMPARE(r[BusinessRecord::Phone], QString(4095, '5'));
    }

    void theWebsiteIsHarvestedOnlyWithoutAnEmail_data() {
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("visited");
        // With harvesting on, the home page gives a@ and the contact page B@ and b@; b@ differs
        // from B@ only in case and is not added.
        QTest::newRow("no e-mail, on")
            << QStringList{} << true << "a@site.example;B@site.example" << true;
        // With harvesting off the website is never requested.
        QTest::newRow("no e-mail, off") << QStringList{} << false << "" << false;
        // A given e-mail is listed as it is, and the website is not visited.
        QTest::newRow("e-mail given, on")
            << QStringList{"given@shop.example"} << true << "given@shop.example" << false;
    }
    void theWebsiteIsHarvestedOnlyWithoutAnEmail() {
        QFETCH(QStringList, emails);
        QFETCH(bool, enabled);
        QFETCH(QString, expected);
        QFETCH(bool, visited);
        Search s;
        s.settings.ExtractEmailsEnabled = enabled;
        FakePlace place = sample("p1");
        place.emails = emails;
        place.websites = {"http://site.example"};
        s.onePage({place});
        s.downloader.pages["http://site.example"] =
            "<p>a@site.example</p><a href=\"/contact.html\">Contact</a>";
        s.downloader.pages["http://site.example/contact.html"] = "B@site.example, b@site.example";
        s.run();
        QCOMPARE(s.lists.results.record(0)[BusinessRecord::Email], expected);
        // Shows whether the website itself was requested at all.
        QCOMPARE(s.downloader.requested.contains("http://site.example"), visited);
    }
};

FERROVANE_TEST(PlacesSearchTest)
#include "PlacesSearchTest.moc"
