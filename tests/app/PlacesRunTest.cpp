/*
 * Runs complete searches from the window against fake Places services (geocoder, key service,
 * places, websites and an import script) and checks the listed records, how often each service was
 * asked, and the forms posted to the script. Town builds a small world of two locations and two
 * categories, with a place found under two categories, a nameless place, a place without contacts
 * and websites to harvest; prepare() and configure() put the matching lists and settings into a
 * session. After clicking Start the tests assert at once, so the run ends before mouseClick
 * returns. Some cases stop or close during a run through queued connections on request or status
 * signals, then resume in a second fixture started with "c".
 */
#include "WindowFixture.h"
#include "common/Config.h"
#include "data/DataFolder.h"
#include "fakes/FakePlacesServices.h"
#include "fakes/PlacesReplies.h"
#include "fakes/SampleWorlds.h"
#include "platform/OsVersion.h"
#include "support/NameTable.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>

using namespace ferrovane;
using namespace ferrovane::fakes;
using namespace ferrovane::test;

namespace {

// Builds a location with a 0.2-degree box around its centre, each edge written with five decimals;
// for latitude "41.88425" the top is "41.98425" and the bottom "41.78425". County and state are
// always Sangamon, Illinois.
FakeLocation location(const QString& text, const QString& lat, const QString& lng,
                      const QString& city, const QString& zip) {
    FakeLocation l;
    l.searchText = text;
    l.latitude = lat;
    l.longitude = lng;
    l.topLatitude = QString::number(lat.toDouble() + 0.1, 'f', 5);
    l.leftLongitude = QString::number(lng.toDouble() - 0.1, 'f', 5);
    l.bottomLatitude = QString::number(lat.toDouble() - 0.1, 'f', 5);
    l.rightLongitude = QString::number(lng.toDouble() + 0.1, 'f', 5);
    l.address.city = city;
    l.address.county = "Sangamon";
    l.address.stateCode = "IL";
    l.address.state = "Illinois";
    l.address.postalCode = zip;
    return l;
}

// Coordinates and phone are built from the last three characters of the id, so "840dp3wh-102"
// gives latitude "41.88102", longitude "-87.63102" and phone "+1 312-555-0102", the values
// expected in the record checks. Every place gets the same two categories unless the caller
// replaces them.
FakePlace business(const QString& id, const QString& name, const QString& house,
                   const QString& street, const QString& city, const QString& zip) {
    FakePlace p;
    p.id = id;
    p.name = name;
    p.latitude = "41.88" + id.right(3);
    p.longitude = "-87.63" + id.right(3);
    p.distance = 150;
    p.categories = {{"bakery-store", "Bakery"}, {"shop", "Shop"}};
    FakeAddress a;
    a.house = house;
    a.street = street;
    a.postalCode = zip;
    a.district = "Loop";
    a.city = city;
    a.county = "Cook";
    a.stateCode = "IL";
    a.state = "Illinois";
    p.address = a;
    p.phones = {"+1 312-555-0" + id.right(3)};
    return p;
}

QStringList values(const BusinessRecord& record) {
    // The record's values in column order, so they can be compared with a form's values.
    return QStringList(record.values.begin(), record.values.end());
}

QStringList formValues(const FakeForm& form) {
    // Keeps only the second element of each pair, the posted value, in posting order.
    QStringList list;
    for (const auto& pair : form)
        list << pair.second;
    return list;
}

// Two categories and two places to look in, with businesses that show what a run must do.
struct Town {
    // Declared before services, so the world is constructed before the services that are given a
    // reference to it.
    PlacesWorld world;
    FakePlacesServices services{world};
    // URL returned for the umlaut website, kept to build the expected record.
    QString umlautSite;

    bool start() {
        // Returns false when the fake services cannot start, which fails the calling test through
        // QVERIFY.
        if (!services.start())
            return false;
        services.applyEnvironment();
        // Two places per result page make the three Chicago bakeries span two pages, which the
        // Stop test depends on.
        world.pageSize = 2;
        world.addLocation(location("Chicago, IL", "41.88425", "-87.63245", "Chicago", "60602"));
        world.addLocation(
            location("Springfield, IL", "39.80172", "-89.64371", "Springfield", "62701"));

        // Lakeside already has an e-mail of its own, so its website is never fetched.
        services.addWebsite("lakeside", {{"", "<p>lakeside@bakery.example</p>"}});
        umlautSite = services.addWebsite(
            "umlaut",
            {{"", "<html><body><p>Write to info@umlaut.example</p>"
                  "<a href=\"contact.html\">Kontakt / Contact</a>"
                  "<a href='{site}about-us.html'>Who we are</a>"
                  "<a href=\"menu.html\">Menu</a></body></html>"},
             {"about-us.html", "<p>Owners: INFO@umlaut.example</p>"},
             {"contact.html", "<p>Orders: orders@umlaut.example, INFO@umlaut.example</p>"}});

        FakePlace lakeside =
            business("840dp3wh-101", "Lakeside Bakery", "120", "N Example Ave", "Chicago", "60602");
        lakeside.emails = {"hello@lakeside.example"};
        lakeside.websites = {services.websiteUrl("lakeside")};
        // The name holds accented letters and &, %, = and +, to check that it survives listing and
        // posting unchanged.
        FakePlace umlaut = business("840dp3wh-102",
                                    QString::fromUtf8("Caf\u00e9 \u00dcmlaut & Sons 100% = +fresh"),
                                    "12", "Lake & Main St", "Chicago", "60601");
        umlaut.websites = {umlautSite};
        umlaut.faxes = {"+1 312-555-0999"};
        // An empty house number leaves a leading space in the listed address, " W Madison St".
        FakePlace corner = business("840dp3wh-103", "Corner Cake & Flower Shop", "", "W Madison St",
                                    "Chicago", "60606");
        world.addPlace("Chicago, IL", "Bakery", lakeside);
        world.addPlace("Chicago, IL", "Bakery", umlaut);
        world.addPlace("Chicago, IL", "Bakery", corner);

        FakePlace prairie =
            business("840dp3wh-201", "Prairie Bread Co.", "5", "S 6th St", "Springfield", "62701");
        world.addPlace("Springfield, IL", "Bakery", prairie);

        FakePlace petal =
            business("840dp3wh-104", "Petal and Stem", "300", "S Example Dr", "Chicago", "60604");
        petal.categories = {{"florist", "Florist"}};
        petal.emails = {"shop@petal.example"};
        // A place without a name is not listed but is still posted to the import script.
        FakePlace nameless = business("840dp3wh-105", "", "1", "Nowhere St", "Chicago", "60604");
        world.addPlace("Chicago, IL", "Florist", corner); // met already under Bakery
        world.addPlace("Chicago, IL", "Florist", petal);
        world.addPlace("Chicago, IL", "Florist", nameless);

        FakePlace silent =
            business("840dp3wh-202", "Quiet Blooms", "9", "E Example Ave", "Springfield", "62701");
        // A place without contacts is asked for its details once and never listed.
        silent.hasContacts = false;
        world.addPlace("Springfield, IL", "Florist", silent);
        return true;
    }

    void prepare(AppSession& w) {
        // Only checked entries become tasks: Hardware is left out, so two categories times two
        // locations give four tasks, Bakery in Chicago first.
        configure(w.settings());
        w.lists().categories.append("Bakery", true);
        w.lists().categories.append("Hardware", false);
        w.lists().categories.append("Florist", true);
        w.lists().locations.append("Chicago, IL", true);
        w.lists().locations.append("Springfield, IL", true);
    }

    // Kept apart from prepare() so that the resumed session can take the settings while its lists
    // come from the saved state.
    void configure(Settings& s) const {
        s.RandomDelay = "0";
        s.ExtractEmailsEnabled = true;
        s.SubmitResultsEnabled = true;
        s.ImportScriptURL = services.importScriptUrl();
    }

    QString details(const QString& id) const {
        // The details link expected in column 16 for a given place id.
        return DetailsHref(services.placesHost(), id, world.appId, world.appCode);
    }
};

// Listing order: the Chicago bakeries, the Springfield bakery, then the Chicago florist. The
// corner shop appears only once, and the nameless and contactless places are absent.
const QStringList ListedNames = {
    "Lakeside Bakery", QString::fromUtf8("Caf\u00e9 \u00dcmlaut & Sons 100% = +fresh"),
    "Corner Cake & Flower Shop", "Prairie Bread Co.", "Petal and Stem"};

QStringList names(AppSession& w) {
    QStringList list;
    for (int r = 0; r < w.lists().results.count(); ++r)
        list << w.lists().results.record(r)[BusinessRecord::BusinessName];
    return list;
}

} // namespace

class PlacesRunTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aRunListsEveryNewPlaceWithContactsAndPostsIt() {
        Town town;
        QVERIFY(town.start());
        WindowFixture fx;
        AppSession& w = fx.session;
        town.prepare(w);
        fx.window.show();
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);

        // Every task is used up by a run that completes.
        QCOMPARE(w.lists().tasks.count(), 0);
        QCOMPARE(names(w), ListedNames);
        // Read from the view: the start-up step's update check may empty panel 0 soon after.
        QCOMPARE(w.view().statusText(RunView::CountPanel), QString("5 items listed"));
        QCOMPARE(w.view().statusText(RunView::ActivityPanel),
                 QString("Process completed sucessfully!"));

        // Record 1 holds, in order: the category twice, the location, name, full address, street
        // line, city, state, zip, country, phone, e-mails, website, coordinates, share link and
        // details link.
        const BusinessRecord& umlaut = w.lists().results.record(1);
        QCOMPARE(
            values(umlaut),
            (QStringList{"Bakery", "Bakery", "Chicago, IL",
                         QString::fromUtf8("Caf\u00e9 \u00dcmlaut & Sons 100% = +fresh"),
                         "12 Lake & Main St, Chicago, IL 60601, USA", "12 Lake & Main St",
                         "Chicago", "Illinois", "60601", "United States", "+1 312-555-0102",
                         "info@umlaut.example;orders@umlaut.example", town.umlautSite, "41.88102",
                         "-87.63102", ShareLink("840dp3wh-102"), town.details("840dp3wh-102")}));
        QCOMPARE(umlaut.placeId, QString("840dp3wh-102"));
        QCOMPARE(w.lists().results.record(2)[BusinessRecord::Address], QString(" W Madison St"));
        // The corner shop keeps the category under which it was met first.
        QCOMPARE(w.lists().results.record(2)[BusinessRecord::Category], QString("Bakery"));
        QCOMPARE(w.lists().results.record(4)[BusinessRecord::Category], QString("Florist"));

        // Met places are not asked again; a place with an e-mail is not harvested.
        for (const QString id : {"840dp3wh-101", "840dp3wh-102", "840dp3wh-103", "840dp3wh-104",
                                 "840dp3wh-105", "840dp3wh-201", "840dp3wh-202"})
            QCOMPARE(town.services.detailsRequests(id), 1);
        // Only the umlaut site is fetched: the home page, then the contact and about pages, in
        // that order.
        QCOMPARE(town.services.websiteRequests(),
                 (QStringList{"/umlaut/", "/umlaut/contact.html", "/umlaut/about-us.html"}));
        QCOMPARE(w.lists().results.record(0)[BusinessRecord::Email],
                 QString("hello@lakeside.example"));
        // The result page names the search centre as a place: met once, yields nothing.
        QCOMPARE(town.services.locationDetailsRequests(), 1);

        // Every listed record reaches the script as its exact text; so does the nameless one.
        const QList<FakeForm> forms = town.services.importedForms();
        // Six forms: the five listed records in listing order, then the nameless record last.
        QCOMPARE(forms.size(), 6);
        for (int r = 0; r < w.lists().results.count(); ++r)
            QCOMPARE(formValues(forms.at(r)), values(w.lists().results.record(r)));
        // Field 3 is the business name, empty for the nameless place, and field 16 is its details
        // link.
        QCOMPARE(forms.at(5).at(3).second, QString());
        QCOMPARE(forms.at(5).at(16).second, town.details("840dp3wh-105"));
    }

    void stopKeepsTheTaskFirstAndContinuingListsTheRest() {
        Town town;
        QVERIFY(town.start());
        WindowFixture fx;
        ScriptedMessageBoxes& boxes = fx.boxes;
        AppSession& w = fx.session;
        town.prepare(w);
        fx.window.show();
        // Stop while the second result page of the first task loads.
        bool stopped = false;
        // The connection is queued, so the Stop click happens from the event loop after the
        // request has been received rather than inside the fake server's signal.
        connect(
            &town.services.places(), &FakeHttpServer::requestReceived, this,
            [&](int index) {
                const FakeRequest& request = town.services.places().exchanges().at(index).request;
                if (!stopped && request.path().startsWith("/places/v1/browse;context=")) {
                    stopped = true;
                    fx.stopButton()->click();
                }
            },
            Qt::QueuedConnection);
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);
        QVERIFY(stopped);
        // All four tasks remain: the stopped Bakery/Chicago task is kept first, followed by the
        // three that had not started.
        QCOMPARE(w.lists().tasks.count(), 4);
        QCOMPARE(w.lists().tasks.task(0).category, QString("Bakery"));
        QCOMPARE(w.lists().tasks.task(0).location, QString("Chicago, IL"));
        // Only the first page of the first task, two places, was listed before the Stop.
        QCOMPARE(names(w), ListedNames.mid(0, 2));
        QCOMPARE(w.view().statusText(RunView::ActivityPanel), QString("Proccess stopped."));

        boxes.answer({true}); // continue the pending tasks
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);
        QCOMPARE(w.lists().tasks.count(), 0);
        QCOMPARE(names(w), ListedNames);
        // After continuing, the places of the first task are still asked for their details only
        // once.
        for (const QString id : {"840dp3wh-101", "840dp3wh-102", "840dp3wh-103"})
            QCOMPARE(town.services.detailsRequests(id), 1);
    }

    // A Stop or close in the message processing after a record was listed saved the row, and
    // its place as met, with the post never sent: the resumed run skipped the place and the
    // import script never had it. Now every listed row has had its post; a post that the Stop
    // or close cut comes again with the resumed run (twice, never lost).
    void everyListedRowReachesTheScriptAcrossAResume_data() {
        QTest::addColumn<bool>("duringThePost"); // else just after the second row was listed
        QTest::addColumn<bool>("close");
        QTest::newRow("Stop after a row was listed") << false << false;
        QTest::newRow("close after a row was listed") << false << true;
        QTest::newRow("Stop during a post") << true << false;
        QTest::newRow("close during a post") << true << true;
    }
    void everyListedRowReachesTheScriptAcrossAResume() {
        QFETCH(bool, duringThePost);
        QFETCH(bool, close);
        // The data folder is emptied so that the resumed run starts only from what this run saves.
        QDir(DataFolderPath(appDataLocation())).removeRecursively();
        Town town;
        QVERIFY(town.start());
        {
            WindowFixture fx;
            AppSession& w = fx.session;
            town.prepare(w);
            fx.window.show();
            bool acted = false;
            // Acts only once, by closing the window or clicking Stop according to the row.
            const auto act = [&] {
                if (acted)
                    return;
                acted = true;
                close ? (void)fx.window.close() : fx.stopButton()->click();
            };
            // Connections use this object as their context, so they are disconnected when the
            // block ends and cannot fire during the resumed run.
            QObject context;
            if (duringThePost) {
                connect(
                    &town.services.importScript(), &FakeHttpServer::requestReceived, &context,
                    [&](int index) {
                        // Index 1 is the second request received by the import script.
                        if (index == 1)
                            act();
                    },
                    Qt::QueuedConnection);
            } else {
                connect(
                    &w.view(), &RunView::statusTextChanged, &context,
                    [&](int panel, const QString& text) {
                        // Fires once the count panel reports that the second row has been listed.
                        if (panel == RunView::CountPanel && text == "2 items listed")
                            act();
                    },
                    Qt::QueuedConnection);
            }
            QTest::mouseClick(fx.startButton(), Qt::LeftButton);
            QVERIFY(acted);
            QVERIFY(w.lists().tasks.count() > 0);
            // A cut made during the second post leaves only the first row listed; a cut after the
            // second row leaves two.
            QCOMPARE(names(w), ListedNames.mid(0, duringThePost ? 1 : 2));
        }

        // The first fixture has been destroyed at the end of the block; this one resumes from its
        // saved state because of "c".
        WindowFixture resumed({"c"});
        AppSession& w = resumed.session;
        // Only settings are given, because the categories, locations and tasks must come from the
        // resume.
        town.configure(w.settings());
        bool completed = false;
        connect(&w.view(), &RunView::statusTextChanged, &resumed.window,
                [&](int panel, const QString& text) {
                    if (panel == RunView::ActivityPanel && text.startsWith("Process completed"))
                        completed = true;
                });
        resumed.window.show();
        // The resumed run starts without a click, so the test waits up to 30 s for its completion
        // text.
        QTRY_VERIFY_WITH_TIMEOUT(completed, 30000);
        QCOMPARE(w.lists().tasks.count(), 0);
        QCOMPARE(names(w), ListedNames);

        // Every listed row was posted, and so was the nameless record; nothing else.
        QSet<QString> listed = {town.details("840dp3wh-105")};
        for (int r = 0; r < w.lists().results.count(); ++r)
            listed.insert(w.lists().results.record(r)[BusinessRecord::DetailsLink]);
        QSet<QString> posted;
        const QList<FakeForm> forms = town.services.importedForms();
        for (const FakeForm& form : forms)
            posted.insert(form.at(16).second);
        QCOMPARE(posted, listed);
        // When the cut came during a post, that post is sent again on resume, so there is one form
        // more than distinct links.
        QCOMPARE(forms.size(), posted.size() + (duringThePost ? 1 : 0));
    }

    // The demo's world (scripts/demo) runs through as its description says.
    // What the user typed reaches the services as its exact text: "&" neither ends the value
    // nor adds a parameter, and accents and other letters go as UTF-8.
    void typedTextReachesTheServicesAsUtf8() {
        PlacesWorld world;
        FakePlacesServices services(world);
        QVERIFY(services.start());
        services.applyEnvironment();
        // The place holds à, Å and €, which must reach the geocoder as UTF-8 and decode back to
        // the same text.
        const QString place = QString::fromUtf8("Citt\u00e0 di Castello, \u00c5land 5\u20ac");
        // The category holds &, +, /, = and %, each of which could break a query string if sent
        // unencoded.
        const QString category = QString::fromUtf8("Bed & Breakfast +/= 100%");
        world.addLocation(location(place, "43.45710", "12.23770", "Citta di Castello", "06012"));
        world.addPlace(place, category,
                       business("840dp3wh-301", "Casa Rosa", "1", "Via Roma", "Citta", "06012"));
        WindowFixture fx;
        AppSession& w = fx.session;
        w.settings().RandomDelay = "0";
        w.lists().categories.append(category, true);
        w.lists().locations.append(place, true);
        fx.window.show();
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);

        QVERIFY(names(w).contains("Casa Rosa"));
        QStringList searched;
        for (const FakeExchange& exchange : services.geocoder().exchanges())
            searched << exchange.request.query().queryItemValue("searchtext", QUrl::FullyDecoded);
        QVERIFY(searched.contains(place));
        QStringList queries;
        for (const FakeExchange& exchange : services.places().exchanges()) {
            const QUrlQuery query = exchange.request.query();
            if (query.hasQueryItem("q"))
                queries << query.queryItemValue("q", QUrl::FullyDecoded);
            // Had "&" ended the value, "q=Bed & Breakfast +/= 100%" would have split into q="Bed "
            // and a key " Breakfast +/" with value " 100%".
            QVERIFY(!query.hasQueryItem(" Breakfast +/"));
        }
        QVERIFY(queries.contains(category));
    }

    // Random-proxy mode with no line that reads as host:port ends the run with an error box
    // instead of trying again and again, and nothing is sent.
    void aRandomListWithoutUsableProxyEndsTheRunWithAnError() {
        Town town;
        QVERIFY(town.start());
        WindowFixture fx;
        AppSession& w = fx.session;
        town.prepare(w);
        w.settings().NoProxy = false;
        w.settings().UseRandomProxy = true;
        // None of the three lines has both a host and a port: one is empty, one has no port and
        // one has no host.
        w.settings().RandomProxyList = {"", "junk", ":8080"};
        fx.window.show();
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);

        QCOMPARE(fx.boxes.shown().size(), 1);
        QCOMPARE(fx.boxes.shown().first().kind, MessageBoxes::Kind::Error);
        QVERIFY(fx.boxes.shown().first().text.startsWith(
            "The random proxy list holds no usable proxy."));
        QVERIFY(!w.state().runInProgress);
        // Neither the session state nor the run still count as active, so Start is accepted again.
        QVERIFY(!w.run().runActive());
        QVERIFY(w.lists().tasks.count() > 0); // the failing task stays
        // The error comes before any request, so neither the key service nor the geocoder was
        // contacted.
        QVERIFY(town.services.keys().exchanges().isEmpty());
        QVERIFY(town.services.geocoder().exchanges().isEmpty());
        // Start works again at once.
        w.settings().UseRandomProxy = false;
        w.settings().NoProxy = true;
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);
        QCOMPARE(w.lists().tasks.count(), 0);
    }

    // A home page with 2,000 contact links to names whose name server never answers held its
    // task for hours: every link was looked up, twice, for up to 15 s, outside the website's
    // budget. The lookups are part of the budget now: the website ends when it is spent, and
    // the place is listed with what the home page gave.
    void aWebsiteOfThousandsOfSilentNamesEndsWithinItsBudget() {
        // The harvest budget is set to 2 seconds through its environment variable, and the guard
        // unsets it when the test ends, including when it fails.
        const char* budget = config::envName(config::Setting::HarvestBudgetSeconds);
        qputenv(budget, "2");
        const auto restore = qScopeGuard([budget] { qunsetenv(budget); });
        PlacesWorld world;
        FakePlacesServices services(world);
        QVERIFY(services.start());
        services.applyEnvironment();
        world.addLocation(location("Chicago, IL", "41.88425", "-87.63245", "Chicago", "60602"));
        QByteArray home = "<p>Write to desk@many-links.example</p>";
        // Each of the 2000 links names its own host under .silent.test, so every lookup is new.
        for (int i = 0; i < 2000; ++i)
            home +=
                QString("<a href=\"http://c%1.silent.test/contact\">Contact</a>").arg(i).toUtf8();
        FakePlace place =
            business("840dp3wh-401", "Many Links Ltd", "4", "N Example Ave", "Chicago", "60602");
        place.websites = {services.addWebsite("many", {{"", home}})};
        world.addPlace("Chicago, IL", "Bakery", place);

        WindowFixture fx;
        AppSession& w = fx.session;
        NameTable nameServer;
        // Names ending in .silent.test never get an answer; the downloader resolves host names
        // only through this table.
        nameServer.silent = [](const QString& name) { return name.endsWith(".silent.test"); };
        w.downloader().setHostLookup(nameServer.lookUpWithin());
        w.settings().RandomDelay = "";
        w.settings().ExtractEmailsEnabled = true;
        w.lists().categories.append("Bakery", true);
        w.lists().locations.append("Chicago, IL", true);
        fx.window.show();
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);

        QCOMPARE(w.lists().tasks.count(), 0);
        QCOMPARE(names(w), QStringList{"Many Links Ltd"});
        QCOMPARE(w.lists().results.record(0)[BusinessRecord::Email],
                 QString("desk@many-links.example"));
        QVERIFY(!nameServer.silentWaits.isEmpty());
        // The time spent waiting on silent names must not exceed the 2000 ms budget, and some
        // waits must have happened at all.
        QVERIFY2(nameServer.silentTime() <= 2000,
                 qPrintable(QString::number(nameServer.silentTime())));
        // Only the home page is fetched; none of the contact links got through.
        QCOMPARE(services.websiteRequests(), QStringList{"/many/"});
    }

    void theDemoWorldRunsThrough() {
        PlacesWorld world;
        FakePlacesServices services(world);
        QVERIFY(services.start());
        services.applyEnvironment();
        // FillDemoWorld fills the world and returns the categories and locations to search for.
        const SampleSearch search = FillDemoWorld(world, services);
        WindowFixture fx;
        AppSession& w = fx.session;
        w.settings().RandomDelay = "";
        w.settings().ExtractEmailsEnabled = true;
        w.settings().SubmitResultsEnabled = true;
        w.settings().ImportScriptURL = services.importScriptUrl();
        for (const QString& category : search.categories)
            w.lists().categories.append(category, true);
        for (const QString& location : search.locations)
            w.lists().locations.append(location, true);
        fx.window.show();
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);
        QCOMPARE(names(w),
                 (QStringList{"Lakeside Bakery", QString::fromUtf8("Caf\u00e9 \u00dcmlaut & Sons"),
                              "Corner Cake & Flower Shop", "100% Rye = Good Bread",
                              "Prairie Bread Co.", "Capitol Kolache Kitchen", "Petal and Stem"}));
        QCOMPARE(w.lists().results.record(0)[BusinessRecord::Email],
                 QString("orders@lakeside-bakery.example;hello@lakeside-bakery.example;"
                         "jobs@lakeside-bakery.example"));
        QCOMPARE(w.lists().results.record(1)[BusinessRecord::Email],
                 QString("info@cafe-umlaut.example"));
        // Record 4 has no e-mail, and none is harvested for it.
        QCOMPARE(w.lists().results.record(4)[BusinessRecord::Email], QString());
        QCOMPARE(w.lists().results.record(6)[BusinessRecord::Email],
                 QString("care@petal-and-stem.example;weddings@petal-and-stem.example"));
        // Eight forms reach the import script for the seven listed names.
        QCOMPARE(services.importedForms().size(), 8);
    }
};

FERROVANE_TEST(PlacesRunTest)
#include "PlacesRunTest.moc"
