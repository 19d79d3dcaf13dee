/*
 * Exercises EmailHarvester against two kinds of downloader. The Harvest fixture wires it to a
 * ScriptedDownloader whose pages, final addresses and host table are set per test, and which
 * records its requests and lookups. The budget, wait and name-lookup tests instead use a real
 * Downloader against a FakeHttpServer or a NameTable. Each test fills a home page, calls
 * harvestWebsite, then checks the returned semicolon-joined addresses, the contact pages found,
 * and what was requested or looked up. Every setup calls fillKeywords and switches
 * ExtractEmailsEnabled on before harvesting.
 */
#include "engine/EmailHarvester.h"

#include "ScriptedDownloader.h"
#include "common/BusinessRecord.h"
#include "common/Config.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/Settings.h"
#include "engine/Downloader.h"
#include "fakes/FakeHttpServer.h"
#include "support/NameTable.h"
#include "support/TestMain.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::fakes;
using namespace ferrovane::test;

namespace {

// Home address with no trailing slash, so relative links on it resolve from the root:
// "/contact.html" and "contact.html" both give Site + "/contact.html".
const QString Site = "http://www.shop.example";

// Bundles everything one scripted harvest needs. Members are built in declaration order, so
// settings, state and downloader exist before harvester is given references to them; moving
// harvester above them would hand it unconstructed objects. The config's first string is a
// comma-separated skip list and the second an address never reported, as the skip and collection
// tests show.
struct Harvest {
    Settings settings;
    RunState state;
    ScriptedDownloader downloader;
    EmailHarvester harvester{
        downloader, settings, state,
        HarvestConfig{"http://www.halvane.example/,http://www.ferrovane.example/",
                      "yourname@example.com"}};

    Harvest() {
        // Shares the fixture's RunState with the scripted downloader as well as with the
        // harvester.
        downloader.state = &state;
        // Names the scripted lookups answer: one resolving only to loopback, one with a public
        // address beside an IPv6 unique-local one, one resolving to both loopback forms, and one
        // public name. Tests that need other names add them, as the link-lookup test does.
        downloader.hostTable = {{"intranet-box.corp-example.com", {"127.0.0.1"}},
                                {"mixed.corp-example.com", {"203.0.113.20", "fd00::7"}},
                                {"stand-in.corp-example.com", {"127.0.0.1", "::1"}},
                                {"other.example", {"203.0.113.40"}}};
        // Switched on before any harvest; the switched-off test shows that a harvest scans nothing
        // once it is false.
        settings.ExtractEmailsEnabled = true;
        // Fills the anchor and address keyword lists that the keyword test compares; contact links
        // are chosen by these keywords.
        harvester.fillKeywords();
    }
};

// Builds a double-quoted link with href and text inserted unescaped, so a test can put raw markup
// or odd schemes straight into the page.
QString anchor(const QString& href, const QString& text) {
    return "<a href=\"" + href + "\">" + text + "</a>";
}

} // namespace

// QTest runs each private slot as one test; a slot ending in _data supplies rows, and its partner
// reads them with QFETCH by column name and type.
class EmailHarvesterTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One page once gave a million addresses: a 20.9 MB e-mail cell, import post and results
    // file. A website gives at most 100, and no more than fit one stored value.
    void aWebsiteGivesABoundedNumberOfAddresses_data() {
        // Each address is exactly this many characters: four digits, x padding, then the
        // 13-character "@shop.example".
        QTest::addColumn<int>("length"); // of each address
        QTest::addColumn<int>("returned");
        QTest::newRow("short addresses: the first 100") << 20 << 100;
        // For 60-character addresses, 67 joined by ';' take 67 x 60 + 66 = 4086 characters, while
        // 68 would take 4147, over 4096. For 20-character ones, 100 take 2099, so the count cap
        // decides first.
        QTest::newRow("long addresses: as many as fit 4096 characters") << 60 << 67;
    }
    void aWebsiteGivesABoundedNumberOfAddresses() {
        QFETCH(int, length);
        QFETCH(int, returned);
        Harvest h;
        QStringList addresses;
        // 1000 distinct addresses, far beyond the cap, numbered so that order and truncation are
        // easy to check.
        for (int i = 0; i < 1000; ++i) {
            const QString local = QString::number(i).rightJustified(4, '0');
            const QString domain = "@shop.example";
            addresses << local + QString(length - local.size() - domain.size(), 'x') + domain;
        }
        // All addresses sit on the home page after a contact link, so the list is full before any
        // contact page could be fetched.
        h.downloader.pages[Site] = anchor("/contact.html", "Contact") + addresses.join(' ');
        h.downloader.pages[Site + "/contact.html"] = "late@shop.example";
        const QString result = h.harvester.harvestWebsite(Site);
        // The stored list keeps the first MaxEmailAddresses in page order, even when the returned
        // string is cut shorter by length.
        QCOMPARE(h.harvester.emails(), addresses.mid(0, EmailHarvester::MaxEmailAddresses));
        // The returned string holds only whole addresses, joined by ';', never a partial one at
        // the length limit.
        QCOMPARE(result, addresses.mid(0, returned).join(';'));
        QVERIFY(result.size() <= BusinessRecord::MaxValueLength);
        QCOMPARE(h.downloader.count(Site + "/contact.html"), 0); // full: no more pages
    }

    // One website once took 20 contact pages x 2 attempts x the 300 s request deadline. Its
    // pages now share one time budget: a contact page that never answers is cut when the
    // budget has passed, no page is asked for after it, and what was found stays.
    void aWebsiteHasATimeBudgetForAllItsPages() {
        // A real HTTP server, so the real Downloader's deadline is what cuts the silent page.
        FakeHttpServer site;
        FakeResponse silent = FakeResponse::ok("never@shop.example");
        // 600 s, far beyond the 500 ms budget below, so only the budget can end this request.
        silent.delayMs = 600000;
        site.route("/", FakeResponse::ok((anchor("/contact.html", "Contact") +
                                          anchor("/support.html", "Support") + " home@shop.example")
                                             .toUtf8()));
        site.route("/contact.html", silent);
        site.route("/support.html", FakeResponse::ok("support@shop.example"));
        QVERIFY(site.start());
        Settings settings;
        settings.ExtractEmailsEnabled = true;
        settings.RandomDelay = ""; // no random wait
        RunState state;
        RunView view;
        Downloader downloader(settings, state, view);
        // 500 ms for all pages of this website together.
        EmailHarvester harvester(downloader, settings, state,
                                 HarvestConfig{"http://www.skip.example/", "x@example.com", 500});
        harvester.fillKeywords();
        // Only the home page's address comes back: the contact page is cut, and support.html,
        // queued after it, is never requested.
        QCOMPARE(harvester.harvestWebsite(site.url("/")), QString("home@shop.example"));
        QCOMPARE(site.countFor("/contact.html"), 1);
        QCOMPARE(site.countFor("/support.html"), 0);
        QCOMPARE(site.refusedConnections(), 0); // no second attempt over https either

        // The budget belongs to that website: the next one and the places search have theirs.
        QString page;
        QVERIFY(downloader.download(site.url("/support.html"), page, false));
    }

    // The budget counts the requests, not the user's random wait before each page: a wait
    // longer than the whole budget once left the home page unfetched, and shorter ones lost
    // the last contact pages, without a word. The waits here are real.
    void theRandomWaitIsNotSpentFromTheBudget() {
        FakeHttpServer site;
        site.route("/", FakeResponse::ok((anchor("/contact.html", "Contact") +
                                          anchor("/support.html", "Support") + " home@shop.example")
                                             .toUtf8()));
        site.route("/contact.html", FakeResponse::ok("contact@shop.example"));
        site.route("/support.html", FakeResponse::ok("support@shop.example"));
        QVERIFY(site.start());
        Settings settings;
        settings.ExtractEmailsEnabled = true;
        settings.RandomDelay = "2"; // a wait of 0 or 1 s before each page; the draw says 1 s
        RunState state;
        RunView view;
        DownloadTiming timing;
        // Always returns the highest value below the bound, so each wait is its longest, 1 s, and
        // the test is deterministic.
        timing.randomBelow = [](quint32 bound) { return bound - 1; };
        Downloader downloader(settings, state, view, timing);
        EmailHarvester harvester(downloader, settings, state,
                                 HarvestConfig{"http://www.skip.example/", "x@example.com", 1000});
        harvester.fillKeywords();
        QCOMPARE(harvester.harvestWebsite(site.url("/")),
                 QString("home@shop.example;contact@shop.example;support@shop.example"));
        // Exactly one request per page: no page was retried or fetched twice.
        QCOMPARE(site.exchanges().size(), 3);
    }

    // Every contact link's host was looked up before the cap applied, outside the website's
    // budget: a page of thousands of links to silent names held its task for hours. Repeats
    // and the cheap refusals go first; then links are checked only while one could still be
    // taken, and a refused one takes no place among the pages.
    void linksAreLookedUpOnlyWhileOneCouldStillBeTaken() {
        Harvest h;
        QString home;
        QSet<QString> looked;
        // Five names resolving to a private 10.x address: each is looked up, refused from this
        // public site, and takes no slot among the contact pages.
        for (int i = 0; i < 5; ++i) {
            const QString name = QString("lan%1.links.test").arg(i);
            h.downloader.hostTable[name] = {"10.0.0.9"};
            home += anchor("http://" + name + "/contact", "Contact");
            looked << name;
        }
        QStringList expected;
        // Forty names, each linked three ways: plain http, the same page with a #form fragment,
        // and ftp. The fragment copy is a repeat and the ftp link a refusal, so both are dropped
        // without a lookup.
        for (int i = 0; i < 40; ++i) {
            const QString name = QString("n%1.links.test").arg(i);
            const QString page = "http://" + name + "/contact";
            home += anchor(page, "Contact") + anchor(page + "#form", "Contact") +
                    anchor("ftp://" + name + "/contact", "Contact");
            // Only the first MaxContactPages plain pages are expected, and only their names should
            // be looked up; later names are never asked, because the list is already full.
            if (expected.size() < EmailHarvester::MaxContactPages) {
                expected << page;
                looked << name;
            }
        }
        h.downloader.pages[Site] = home;
        h.harvester.harvestWebsite(Site);
        QCOMPARE(h.harvester.contactPages(), expected);
        QSet<QString> asked;
        // Only the test's .links.test names are compared, so any other lookup the downloader made
        // does not matter here.
        for (const QString& name : std::as_const(h.downloader.lookedUp)) {
            if (name.endsWith(".links.test"))
                asked << name;
        }
        // Equal sets: every private name and each taken name was asked, and no name beyond the
        // cap.
        QCOMPARE(asked, looked);
    }

    // Each name of a website is looked up once, however many links, checks and attempts use
    // it; a name without an address gets no request. The next website asks again.
    void aWebsiteLooksEachNameUpOnce() {
        FakeHttpServer site;
        // a.links.test appears in two links and b.links.test in one; all three links are kept as
        // contact pages.
        site.route("/", FakeResponse::ok((anchor("http://a.links.test/contact", "Contact") +
                                          anchor("http://a.links.test/help", "Help") +
                                          anchor("http://b.links.test/contact", "Contact") +
                                          " home@shop.example")
                                             .toUtf8()));
        QVERIFY(site.start());
        Settings settings;
        settings.ExtractEmailsEnabled = true;
        settings.RandomDelay = "";
        RunState state;
        RunView view;
        DownloadTiming timing;
        // Replaces the downloader's delay with a no-op, so the loop runs without real pauses.
        timing.delay = [](qint32) {};
        Downloader downloader(settings, state, view, timing);
        NameTable names; // neither name has an address
        downloader.setHostLookup(names.lookUpWithin());
        EmailHarvester harvester(downloader, settings, state,
                                 HarvestConfig{"http://www.skip.example/", "x@example.com", 5000});
        harvester.fillKeywords();
        for (int website = 1; website <= 2; ++website) {
            QCOMPARE(harvester.harvestWebsite(site.url("/")), QString("home@shop.example"));
            // The three links stay listed as contact pages even though no request is ever sent to
            // them.
            QCOMPARE(harvester.contactPages().size(), 3);
            // One lookup of each name per website: after the second website the count is 2, not 4
            // or more.
            QCOMPARE(names.count("a.links.test"), website);
            QCOMPARE(names.count("b.links.test"), website);
        }
        // Only the two home-page fetches reached the server; the unresolvable names got no
        // request.
        QCOMPARE(site.exchanges().size(), 2);
    }

    // A website's name on a silent name server cost 15 s for the check of its address and 15 s
    // more for each attempt, outside its budget: about 30 s a website, however small the
    // budget. Now it costs the budget at most.
    void aSilentWebsiteNameCostsNoMoreThanItsBudget() {
        Settings settings;
        settings.ExtractEmailsEnabled = true;
        settings.RandomDelay = "";
        RunState state;
        RunView view;
        Downloader downloader(settings, state, view);
        NameTable names;
        names.addresses = {{"places.public.test", {"203.0.113.10"}}};
        // Only the website's own name stays silent; places.public.test answers at once.
        names.silent = [](const QString& name) { return name == "silent-home.test"; };
        downloader.setHostLookup(names.lookUpWithin());
        EmailHarvester harvester(downloader, settings, state,
                                 HarvestConfig{"http://www.skip.example/", "x@example.com", 1500});
        harvester.fillKeywords();
        // Nothing can be fetched from a silent name, so the result is empty.
        QCOMPARE(harvester.harvestWebsite("http://silent-home.test/",
                                          QUrl("https://places.public.test/")),
                 QString());
        // Looked up once, not once for the address check and again for each attempt.
        QCOMPARE(names.count("silent-home.test"), 1);
        // The time spent waiting on the silent name stays within the 1500 ms budget.
        QVERIFY(names.silentTime() <= 1500);
        QVERIFY(!downloader.timeBudgetSpent()); // the budget ends with the website
    }

    void theHarvestConfigurationComesFromTheEnvironment() {
        // Seven seconds in the environment become 7000 ms.
        qputenv(config::envName(config::Setting::HarvestBudgetSeconds), "7");
        QCOMPARE(HarvestConfig::fromConfig().budgetMilliseconds, 7000);
        // A value that is not a number falls back to 120000 ms, the two-minute default.
        qputenv(config::envName(config::Setting::HarvestBudgetSeconds), "none");
        QCOMPARE(HarvestConfig::fromConfig().budgetMilliseconds, 120000);
        // Unset afterwards so that later tests read no leftover value.
        qunsetenv(config::envName(config::Setting::HarvestBudgetSeconds));
        QCOMPARE(QByteArray(config::envName(config::Setting::HarvestBudgetSeconds)),
                 QByteArray("FERROVANE_HARVEST_BUDGET_SECONDS"));
    }

    // Both of the fixture's lists are compared in full and in order; "support" and "help" each
    // appear twice, giving fifteen entries.
    void keywordListsHoldTheFifteenKeywordsTwice() {
        Harvest h;
        const QStringList expected = {"contact",
                                      "contatti",
                                      "support",
                                      "call",
                                      "email",
                                      "directions",
                                      "customer service",
                                      "help",
                                      "client services",
                                      "support",
                                      "help",
                                      "affiliates",
                                      "resellers",
                                      "survey",
                                      "about"};
        QCOMPARE(h.harvester.anchorKeywords(), expected);
        QCOMPARE(h.harvester.addressKeywords(), expected);
    }

    // Each row gives a website address, its home page and the contact pages expected in order; the
    // test also requires these to be exactly the downloads after the home page.
    void contactLinksAreFoundAndMadeAbsolute_data() {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QStringList>("pages");

        // Both spellings resolve to one absolute page, and the repeat is dropped before any
        // download.
        QTest::newRow("leading slash and file name alone give the same page, fetched once")
            << Site << anchor("/contact.html", "Write to us") + anchor("contact.html", "Contact")
            << QStringList{Site + "/contact.html"};
        QTest::newRow("site address ending in a slash: resolved as a browser does")
            << Site + "/" << anchor("/contact.html", "x") << QStringList{Site + "/contact.html"};
        QTest::newRow("absolute links stay, in any case (the scheme in lower case)")
            << Site
            << anchor("HTTP://other.example/Contact", "x") +
                   anchor("https://shop.example/help", "x")
            << QStringList{"http://other.example/Contact", "https://shop.example/help"};
        // Duplicates are found case-insensitively, and the first spelling met is the one kept.
        QTest::newRow("links differing in case are stored once")
            << Site << anchor("/Contact.html", "x") + anchor("/contact.HTML", "x")
            << QStringList{Site + "/Contact.html"};
        QTest::newRow("text and target both match: stored once")
            << Site << anchor("/contact", "Contact") << QStringList{Site + "/contact"};
        // Anchor text matches a keyword in any case and inside a word: "ABOUT US" holds "about",
        // and "Callback form" holds "call".
        QTest::newRow("keyword by text only, any case, inside a word")
            << Site << anchor("/p?id=7", "ABOUT US") + anchor("/q", "Callback form")
            << QStringList{Site + "/p?id=7", Site + "/q"};
        QTest::newRow("single quotes")
            << Site << "<a href='/support.html'>x</a>" << QStringList{Site + "/support.html"};
        // Quote styles are mixed, and pages come out in page order, not grouped by quote kind.
        QTest::newRow("the marker that comes first is read first")
            << Site
            << "<a href='/call.html'>x</a><a href=\"/email.html\">x</a><a href='/help.html'>x</a>"
            << QStringList{Site + "/call.html", Site + "/email.html", Site + "/help.html"};
        // Unquoted targets and spaces around '=' are not recognised, so nothing is taken even with
        // Contact as the text.
        QTest::newRow("no quotes, or blanks around = are not links")
            << Site << "<a href=/contact.html>Contact</a><a href = \"/help.html\">Help</a>"
            << QStringList{};
        // When a tag starts the link text, the image's contact.png does not count. /x.html has no
        // keyword and is dropped; /about.html matches by its target.
        QTest::newRow("a tag right after the link: only the target counts")
            << Site
            << "<a href=\"/x.html\"><img src=\"contact.png\"></a>"
               "<a href=\"/about.html\"><span>y</span></a>"
            << QStringList{Site + "/about.html"};
        // A mail link is read without a download, and a bare fragment points back at the home
        // page, so neither is fetched.
        QTest::newRow("a mail link and a fragment of the home page are not fetched")
            << Site << anchor("mailto:info@shop.example", "Email us") + anchor("#directions", "Map")
            << QStringList{};
        // Only http and https are fetched; the javascript, tel, file and ftp links are dropped
        // despite their keyword text or targets.
        QTest::newRow("other schemes are not fetched")
            << Site
            << anchor("javascript:help()", "Help") + anchor("tel:+15087520101", "Call us") +
                   anchor("file:///etc/passwd", "Contact") + anchor("ftp://shop.example/help", "x")
            << QStringList{};
        // The fragment is cut, leaving /about.html.
        QTest::newRow("a fragment of another page is that page")
            << Site << anchor("/about.html#team", "x") << QStringList{Site + "/about.html"};
        QTest::newRow("empty link") << Site << anchor("", "Contact") << QStringList{};
        QTest::newRow("no keyword anywhere")
            << Site << anchor("/menu.html", "Our menu") << QStringList{};
    }
    void contactLinksAreFoundAndMadeAbsolute() {
        QFETCH(QString, website);
        QFETCH(QString, home);
        QFETCH(QStringList, pages);
        Harvest h;
        h.downloader.pages[website] = home;
        h.harvester.harvestWebsite(website);
        // The harvester keeps the address it was given unchanged, including a trailing slash.
        QCOMPARE(h.harvester.websiteUrl(), website);
        QCOMPARE(h.harvester.contactPages(), pages);
        // The home page first, then each contact page once, in the order found.
        QCOMPARE(h.downloader.requested, QStringList{website} + pages);
    }

    void addressesAreCollectedInOrderOfDiscovery() {
        Harvest h;
        // The home page carries a mixed-case address, the never-reported address, three contact
        // links, and an image name that the expression also matches.
        h.downloader.pages[Site] = "Write to Info@Shop.example or yourname@example.com. " +
                                   anchor("/contact.html", "Contact") +
                                   anchor("/about.html", "About") + anchor("/help.html", "Help") +
                                   "<img src=\"logo@2x.png\">";
        // info@ repeats Info@ in another case and is dropped; YourName@ differs in case from the
        // excluded address and is kept.
        h.downloader.pages[Site + "/contact.html"] =
            "info@shop.example, sales@shop.example; YourName@example.com";
        // the help page fails: passed over
        h.downloader.pages[Site + "/about.html"] = "owner.name-1@mail.shop.example";
        QCOMPARE(h.harvester.harvestWebsite(Site),
                 QString("Info@Shop.example;logo@2x.png;sales@shop.example;YourName@example.com;"
                         "owner.name-1@mail.shop.example"));
        // The home page plus three contact pages, the failed one included.
        QCOMPARE(h.downloader.requested.size(), 4);
    }

    void theEmailExpressionFindsWhatItShould_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Letters, digits, dots, hyphens and underscores make up both sides.
        QTest::newRow("plain") << "mail a.b-c_d@x-y.example.com now"
                               << QStringList{"a.b-c_d@x-y.example.com"};
        // A domain needs at least one dot after the @.
        QTest::newRow("no dot after the at sign") << "user@localhost" << QStringList{};
        QTest::newRow("greedy, then resumes after the match")
            << "a@b.c.d@e.f" << QStringList{"a@b.c.d"};
        // é and the Arabic-Indic digit directly precede the @, and only ASCII characters count, so
        // neither text yields an address.
        QTest::newRow("non-ASCII digits and letters are not part of it")
            << QString::fromUtf8("jos\u00e9@caf\u00e9.example x\u0663@y.example") << QStringList{};
    }
    void theEmailExpressionFindsWhatItShould() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Harvest h;
        // Calls the scan directly, without any download.
        h.harvester.extractEmailsFromPage(text);
        QCOMPARE(h.harvester.emails(), found);
    }

    // Links resolve relative to the page they stand on, after its redirects.
    void linksResolveRelativeToThePageTheyStandOn() {
        Harvest h;
        // With no trailing slash, worcester is a file name, so relative links resolve in the root
        // directory.
        const QString site = "https://shop.example/worcester";
        // Expected results: help/faq.html gives /help/faq.html; ../about gives /about, since there
        // is no parent above the root; ?page=support keeps the path /worcester; and
        // //other.example takes https from the page.
        h.downloader.pages[site] = anchor("/contact", "x") + anchor("help/faq.html", "x") +
                                   anchor("../about", "x") + anchor("?page=support", "x") +
                                   anchor("//other.example/email", "x");
        h.harvester.harvestWebsite(site);
        QCOMPARE(h.harvester.contactPages(),
                 (QStringList{"https://shop.example/contact", "https://shop.example/help/faq.html",
                              "https://shop.example/about",
                              "https://shop.example/worcester?page=support",
                              "https://other.example/email"}));

        Harvest folder;
        // With a trailing slash, worcester is a directory, so "contact" lands inside it, while
        // "/help" still goes to the root.
        folder.downloader.pages[site + "/"] = anchor("contact", "x") + anchor("/help", "x");
        folder.harvester.harvestWebsite(site + "/");
        QCOMPARE(folder.harvester.contactPages(),
                 (QStringList{site + "/contact", "https://shop.example/help"}));
    }

    void linksResolveAgainstTheAddressAfterRedirects() {
        Harvest h;
        h.downloader.pages[Site] = anchor("contact.html", "x") + anchor("/help", "x");
        // After redirects the home page ends at https /en/index.html, and links resolve against
        // that address, not against Site.
        h.downloader.finalAddresses[Site] = "https://www.shop.example/en/index.html";
        h.harvester.harvestWebsite(Site);
        QCOMPARE(h.harvester.contactPages(),
                 (QStringList{"https://www.shop.example/en/contact.html",
                              "https://www.shop.example/help"}));
    }

    // A mail link's address is taken directly, under the usual rules.
    void mailLinksGiveTheirAddressWithoutADownload() {
        Harvest h;
        h.downloader.pages[Site] =
            "Write to sales@shop.example. " +
            anchor("mailto:Info@Shop.example?subject=Hi", "Email us") +
            anchor("MAILTO:sales@shop.example", "Email") +
            anchor("mailto:yourname@example.com", "Contact") +
            anchor("mailto:%6Fffice@shop.example,jobs@shop.example", "Contact") +
            anchor("mailto:", "Contact") + anchor("/contact.html", "Contact");
        h.downloader.pages[Site + "/contact.html"] = "info@shop.example, desk@shop.example";
        // Traced: the home text scan finds sales@, Info@ (query cut), 6Fffice@ (% is not part of
        // an address) and jobs@, while yourname@ is excluded. The decoded mail link then adds
        // office@, and contact.html repeats info@ and adds desk@. The empty mailto: gives nothing.
        QCOMPARE(h.harvester.harvestWebsite(Site),
                 QString("sales@shop.example;Info@Shop.example;6Fffice@shop.example;"
                         "jobs@shop.example;office@shop.example;desk@shop.example"));
        // Mail links cause no download; only the home page and contact.html are requested.
        QCOMPARE(h.downloader.requested, (QStringList{Site, Site + "/contact.html"}));
    }

    // One website cannot queue any number of downloads.
    void contactPagesFromOneWebsiteAreCapped() {
        Harvest h;
        QString home;
        // 500 keyword links, far beyond the cap.
        for (int i = 0; i < 500; ++i)
            home += anchor(QString("/contact-%1.html").arg(i), "Contact");
        h.downloader.pages[Site] = home;
        h.harvester.harvestWebsite(Site);
        QCOMPARE(h.harvester.contactPages().size(), EmailHarvester::MaxContactPages);
        // The cap keeps the first links, so the last one kept is number MaxContactPages - 1,
        // counting from 0.
        QCOMPARE(h.harvester.contactPages().constLast(),
                 Site + QString("/contact-%1.html").arg(EmailHarvester::MaxContactPages - 1));
        // The home page plus one request per kept page.
        QCOMPARE(h.downloader.requested.size(), EmailHarvester::MaxContactPages + 1);
    }

    // A public website never sends the harvester into the user's own network.
    void linksIntoLocalNetworksAreFollowedOnlyFromThere_data() {
        // Each row gives the website's address, one Contact link on its home page, and whether
        // that link becomes a contact page and is fetched.
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("followed");
        // From a public site every non-public target is refused however it is written: hex, short
        // dotted forms, IPv4-mapped IPv6, localhost names, single-label and .local names, or names
        // with any non-public address.
        const QString pub = "http://www.shop.example";
        QTest::newRow("public to public") << pub << "https://other.example/contact" << true;
        QTest::newRow("public to loopback") << pub << "http://127.0.0.1:8080/contact" << false;
        QTest::newRow("public to loopback, other form")
            << pub << "http://0x7f000001/contact" << false;
        // 127.1 expands to 127.0.0.1.
        QTest::newRow("public to loopback, short form") << pub << "http://127.1/contact" << false;
        QTest::newRow("public to 0.0.0.0") << pub << "http://0.0.0.0/contact" << false;
        QTest::newRow("public to localhost") << pub << "http://LocalHost./contact" << false;
        QTest::newRow("public to a name under localhost")
            << pub << "http://a.localhost/contact" << false;
        QTest::newRow("public to IPv6 loopback") << pub << "http://[::1]/contact" << false;
        QTest::newRow("public to IPv4-mapped loopback")
            << pub << "http://[::ffff:127.0.0.1]/contact" << false;
        QTest::newRow("public to 10/8") << pub << "http://10.1.2.3/contact" << false;
        QTest::newRow("public to 172.16/12") << pub << "http://172.31.0.9/contact" << false;
        QTest::newRow("public to 172.32 (public)") << pub << "http://172.32.0.9/contact" << true;
        QTest::newRow("public to 192.168/16") << pub << "http://192.168.1.1/contact" << false;
        QTest::newRow("public to link-local") << pub << "http://169.254.169.254/contact" << false;
        QTest::newRow("public to IPv6 link-local") << pub << "http://[fe80::1]/contact" << false;
        QTest::newRow("public to IPv6 unique local") << pub << "http://[fd00::5]/contact" << false;
        QTest::newRow("public to a single-label name") << pub << "http://router/contact" << false;
        QTest::newRow("public to .local") << pub << "http://nas.local/contact" << false;
        QTest::newRow("public to a relative link") << pub << "/contact" << true;
        QTest::newRow("public to a name resolving to loopback")
            << pub << "http://intranet-box.corp-example.com/contact" << false;
        // One unique-local IPv6 address among public ones is enough to refuse the name.
        QTest::newRow("public to a name with one private address among public ones")
            << pub << "http://mixed.corp-example.com/contact" << false;
        // A loopback site may reach loopback and public targets, by address or by name, but not
        // private ranges.
        const QString loop = "http://127.0.0.1:8080/shop/";
        QTest::newRow("loopback to loopback") << loop << "http://127.0.0.1:9090/contact" << true;
        QTest::newRow("loopback to localhost") << loop << "http://localhost:9090/contact" << true;
        QTest::newRow("loopback to relative") << loop << "contact" << true;
        QTest::newRow("loopback to public") << loop << "http://www.shop.example/contact" << true;
        QTest::newRow("loopback to private") << loop << "http://192.168.1.1/contact" << false;
        QTest::newRow("loopback to a name resolving to loopback")
            << loop << "http://intranet-box.corp-example.com/contact" << true;
        QTest::newRow("loopback to a name with a private address")
            << loop << "http://mixed.corp-example.com/contact" << false;
        // A site counts as loopback by what its name resolves to, not only by a literal address.
        QTest::newRow("a site whose name resolves to loopback, to loopback")
            << "http://stand-in.corp-example.com/"
            << "http://127.0.0.1:9090/contact" << true;
        // A private site may follow links within private ranges but not into loopback.
        QTest::newRow("private to private") << "http://192.168.1.20/"
                                            << "http://192.168.1.1/contact" << true;
        QTest::newRow("private to loopback") << "http://192.168.1.20/"
                                             << "http://127.0.0.1/contact" << false;
    }
    void linksIntoLocalNetworksAreFollowedOnlyFromThere() {
        QFETCH(QString, website);
        QFETCH(QString, link);
        QFETCH(bool, followed);
        Harvest h;
        h.downloader.pages[website] = anchor(link, "Contact");
        h.harvester.harvestWebsite(website);
        QCOMPARE(h.harvester.contactPages().size(), followed ? 1 : 0);
        // A followed link adds one download after the home page; a refused one adds none.
        QCOMPARE(h.downloader.requested.size(), followed ? 2 : 1);
    }

    // A public site's contact link that redirects into the user's network is not followed
    // there; the check ends with the harvest.
    void redirectsIntoLocalNetworksAreRefusedFromAPublicSite() {
        Harvest h;
        h.downloader.pages[Site] = anchor("/contact.html", "Contact");
        h.downloader.pages[Site + "/contact.html"] = "secret@intranet.example";
        // The contact link itself is public, but its download ends at a private address, so
        // nothing from that page is reported.
        h.downloader.finalAddresses[Site + "/contact.html"] = "http://192.168.1.1/admin";
        QCOMPARE(h.harvester.harvestWebsite(Site), QString());
        QCOMPARE(h.downloader.requested, (QStringList{Site, Site + "/contact.html"}));
        QVERIFY(!h.downloader.redirectCheck);

        Harvest named; // a name is checked by its addresses
        named.downloader.pages[Site] = anchor("/contact.html", "Contact");
        named.downloader.pages[Site + "/contact.html"] = "secret@intranet.example";
        // The redirect target is a name whose loopback address makes it refused from a public
        // site.
        named.downloader.finalAddresses[Site + "/contact.html"] =
            "http://intranet-box.corp-example.com/admin";
        QCOMPARE(named.harvester.harvestWebsite(Site), QString());

        Harvest local; // a loopback site may still lead to loopback
        const QString loop = "http://127.0.0.1:8080";
        local.downloader.pages[loop] = anchor("/contact.html", "Contact");
        local.downloader.pages[loop + "/contact.html"] = "desk@shop.example";
        // Loopback to loopback on another port is allowed, so desk@ is kept.
        local.downloader.finalAddresses[loop + "/contact.html"] = "http://127.0.0.1:9090/c";
        QCOMPARE(local.harvester.harvestWebsite(loop), QString("desk@shop.example"));
    }

    // A public site redirecting into a local network does not make its links local.
    void aRedirectIntoLoopbackDoesNotOpenLoopbackLinks() {
        Harvest h;
        h.downloader.pages[Site] = anchor("http://127.0.0.1/contact", "Contact");
        // The home page itself redirects to loopback, yet the site stays public by its given
        // address, so the loopback link is still refused.
        h.downloader.finalAddresses[Site] = "http://127.0.0.1/";
        h.harvester.harvestWebsite(Site);
        QCOMPARE(h.harvester.contactPages(), QStringList{});
    }

    // The expression's engine gave up on a long dotted run after "@" and lost every
    // address after it.
    void aLongDottedRunLosesNoAddressAfterIt() {
        Harvest h;
        QString run = "a@b";
        // 200000 repetitions of ".c" make a run of 3 + 400000 = 400003 characters, which the scan
        // must take as one address.
        for (int i = 0; i < 200000; ++i)
            run += ".c";
        const QString page = "first@shop.example " + run + " after@shop.example, last@shop.example";
        h.harvester.extractEmailsFromPage(page);
        // Four addresses: the long run is kept whole, and the two after it are not lost.
        QCOMPARE(h.harvester.emails().size(), 4);
        QCOMPARE(h.harvester.emails().at(0), QString("first@shop.example"));
        QCOMPARE(h.harvester.emails().at(1), run);
        QCOMPARE(h.harvester.emails().at(2), QString("after@shop.example"));
        QCOMPARE(h.harvester.emails().at(3), QString("last@shop.example"));
    }

    // On ordinary text the scan finds exactly what the expression finds.
    void theScanFindsWhatTheExpressionFinds() {
        // A small alphabet dense in @, dots, separators and two non-ASCII characters, so random
        // strings often form, break and overlap addresses.
        const QString alphabet = QString::fromUtf8("ab1Z_-.@@ ,:\u00e9\u0661.");
        // A fixed seed makes every run check the same 20000 strings, and a failure prints its text
        // so it can be reproduced.
        QRandomGenerator random(10);
        for (int round = 0; round < 20000; ++round) {
            QString text;
            // Lengths from 0 to 23, empty text included.
            const int length = int(random.bounded(24));
            for (int i = 0; i < length; ++i)
                text += alphabet.at(int(random.bounded(quint32(alphabet.size()))));
            QStringList expected;
            // The expression is the reference; its global matches give the expected addresses in
            // order.
            QRegularExpressionMatchIterator it =
                EmailHarvester::emailExpression().globalMatch(text);
            while (it.hasNext())
                expected << it.next().captured(0);
            Harvest h;
            h.harvester.extractEmailsFromPage(text);
            QStringList found = h.harvester.emails();
            // The list drops repeats (in any case); compare with the expression's likewise.
            QStringList unique;
            for (const QString& e : expected) {
                bool seen = false;
                for (const QString& u : unique)
                    seen = seen || u.compare(e, Qt::CaseInsensitive) == 0;
                // The excluded address is compared exactly here, in line with the case-sensitive
                // exclusion shown in the collection test.
                if (!seen && e != "yourname@example.com")
                    unique << e;
            }
            QVERIFY2(found == unique, qPrintable(text));
        }
    }

    void skippedWebsitesAreNeverVisited_data() {
        QTest::addColumn<QString>("website");
        QTest::addColumn<bool>("visited");
        // The skip list is the fixture's comma-separated text, and each row shows what counts as a
        // match.
        QTest::newRow("first skip address") << "http://www.halvane.example/" << false;
        QTest::newRow("second skip address") << "http://www.ferrovane.example/" << false;
        // A website that is only a piece of the skip text is still skipped.
        QTest::newRow("a piece of the skip text") << "http://www.hal" << false;
        // Matching is on the literal text: https, or a changed letter case, is not in the list, so
        // the site is visited.
        QTest::newRow("the same with https") << "https://www.halvane.example/" << true;
        QTest::newRow("other case") << "http://www.Halvane.example/" << true;
    }
    void skippedWebsitesAreNeverVisited() {
        QFETCH(QString, website);
        QFETCH(bool, visited);
        Harvest h;
        // A first harvest sets the remembered fields to Site, so the test can see that a skipped
        // second call leaves them.
        h.harvester.harvestWebsite(Site);
        h.downloader.pages[website] = "info@halvane.example";
        const QString result = h.harvester.harvestWebsite(website);
        QCOMPARE(h.downloader.requested.contains(website), visited);
        // A visited site returns the page's address; a skipped one returns an empty string.
        QCOMPARE(result.isEmpty(), !visited);
        // A skipped website leaves the last harvest's fields as they were.
        QCOMPARE(h.harvester.websiteUrl(), visited ? website : Site);
    }

    void aStopOrAFailedHomePageGivesNothing_data() {
        QTest::addColumn<QString>("stopAt"); // the address whose download sets the stop
        QTest::addColumn<bool>("homeFails");
        QTest::addColumn<int>("requests");
        // An empty stopAt matches no request; with no home page scripted, the home download fails
        // on its own.
        QTest::newRow("home page fails") << "" << true << 1;
        QTest::newRow("stop during the home page") << Site << false << 1;
        // A stop during contact.html gives two requests. /help is never asked, and the home
        // address found earlier is not returned either.
        QTest::newRow("stop during a contact page") << Site + "/contact.html" << false << 2;
    }
    void aStopOrAFailedHomePageGivesNothing() {
        QFETCH(QString, stopAt);
        QFETCH(bool, homeFails);
        QFETCH(int, requests);
        Harvest h;
        if (!homeFails)
            h.downloader.pages[Site] =
                "home@shop.example" + anchor("/contact.html", "Contact") + anchor("/help", "Help");
        h.downloader.pages[Site + "/contact.html"] = "contact@shop.example";
        h.downloader.pages[Site + "/help"] = "help@shop.example";
        // Sets the stop flag as the chosen address is requested.
        h.downloader.onRequest = [&](const QString& url) -> std::optional<std::optional<QString>> {
            if (url == stopAt)
                h.state.stopRequested = true;
            return std::nullopt;
        };
        // Any stop, or a failed home page, gives an empty result.
        QCOMPARE(h.harvester.harvestWebsite(Site), QString());
        QCOMPARE(h.downloader.requested.size(), requests);
    }

    void switchedOffDuringTheHomePageNothingIsScanned() {
        Harvest h;
        h.downloader.pages[Site] = "home@shop.example" + anchor("/contact.html", "Contact");
        h.downloader.onRequest = [&](const QString&) -> std::optional<std::optional<QString>> {
            // The setting goes off while the home page downloads.
            h.settings.ExtractEmailsEnabled = false;
            return std::nullopt;
        };
        QCOMPARE(h.harvester.harvestWebsite(Site), QString());
        // Links are still gathered from the home page, but no address is scanned and no contact
        // page is fetched.
        QCOMPARE(h.harvester.contactPages(), QStringList{Site + "/contact.html"});
        QCOMPARE(h.downloader.requested.size(), 1);
    }
};

FERROVANE_TEST(EmailHarvesterTest)
#include "EmailHarvesterTest.moc"
