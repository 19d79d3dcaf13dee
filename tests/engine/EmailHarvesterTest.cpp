#include "engine/EmailHarvester.h"

#include "ScriptedDownloader.h"
#include "common/RunState.h"
#include "common/Settings.h"
#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

const QString Site = "http://www.shop.example";

struct Harvest {
    Settings settings;
    RunState state;
    ScriptedDownloader downloader;
    EmailHarvester harvester{
        downloader, settings, state,
        HarvestConfig{"http://www.halvane.example/,http://www.ferrovane.example/",
                      "yourname@example.com"}};

    Harvest() {
        downloader.state = &state;
        settings.ExtractEmailsEnabled = true;
        harvester.fillKeywords();
    }
};

QString anchor(const QString& href, const QString& text) {
    return "<a href=\"" + href + "\">" + text + "</a>";
}

} // namespace

class EmailHarvesterTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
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

    void contactLinksAreFoundAndMadeAbsolute_data() {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QStringList>("pages");

        QTest::newRow("leading slash and file name alone give the same address")
            << Site << anchor("/contact.html", "Write to us") + anchor("contact.html", "Contact")
            << QStringList{Site + "/contact.html", Site + "/contact.html"};
        QTest::newRow("site address ending in a slash")
            << Site + "/" << anchor("/contact.html", "x") << QStringList{Site + "//contact.html"};
        QTest::newRow("absolute links stay, in any case")
            << Site
            << anchor("HTTP://other.example/Contact", "x") +
                   anchor("https://shop.example/help", "x")
            << QStringList{"HTTP://other.example/Contact", "https://shop.example/help"};
        QTest::newRow("links differing in case are stored once")
            << Site << anchor("/Contact.html", "x") + anchor("/contact.HTML", "x")
            << QStringList{Site + "/Contact.html"};
        QTest::newRow("text and target both match: stored once")
            << Site << anchor("/contact", "Contact") << QStringList{Site + "/contact"};
        QTest::newRow("keyword by text only, any case, inside a word")
            << Site << anchor("/p?id=7", "ABOUT US") + anchor("/q", "Callback form")
            << QStringList{Site + "/p?id=7", Site + "/q"};
        QTest::newRow("single quotes")
            << Site << "<a href='/support.html'>x</a>" << QStringList{Site + "/support.html"};
        QTest::newRow("the marker that comes first is read first")
            << Site
            << "<a href='/call.html'>x</a><a href=\"/email.html\">x</a><a href='/help.html'>x</a>"
            << QStringList{Site + "/call.html", Site + "/email.html", Site + "/help.html"};
        QTest::newRow("no quotes, or blanks around = are not links")
            << Site << "<a href=/contact.html>Contact</a><a href = \"/help.html\">Help</a>"
            << QStringList{};
        QTest::newRow("a tag right after the link: only the target counts")
            << Site
            << "<a href=\"/x.html\"><img src=\"contact.png\"></a>"
               "<a href=\"/about.html\"><span>y</span></a>"
            << QStringList{Site + "/about.html"};
        QTest::newRow("mail scheme and fragment get the site in front")
            << Site << anchor("mailto:info@shop.example", "Email us") + anchor("#directions", "Map")
            << QStringList{Site + "/mailto:info@shop.example", Site + "/#directions"};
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
        QCOMPARE(h.harvester.websiteUrl(), website);
        QCOMPARE(h.harvester.contactPages(), pages);
        QCOMPARE(h.downloader.requested, QStringList{website} + pages);
    }

    void addressesAreCollectedInOrderOfDiscovery() {
        Harvest h;
        h.downloader.pages[Site] = "Write to Info@Shop.example or yourname@example.com. " +
                                   anchor("/contact.html", "Contact") +
                                   anchor("/about.html", "About") + anchor("/help.html", "Help") +
                                   "<img src=\"logo@2x.png\">";
        h.downloader.pages[Site + "/contact.html"] =
            "info@shop.example, sales@shop.example; YourName@example.com";
        // the help page fails: passed over
        h.downloader.pages[Site + "/about.html"] = "owner.name-1@mail.shop.example";
        QCOMPARE(h.harvester.harvestWebsite(Site),
                 QString("Info@Shop.example;logo@2x.png;sales@shop.example;YourName@example.com;"
                         "owner.name-1@mail.shop.example"));
        QCOMPARE(h.downloader.requested.size(), 4);
    }

    void theEmailExpressionFindsWhatItShould_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("plain") << "mail a.b-c_d@x-y.example.com now"
                               << QStringList{"a.b-c_d@x-y.example.com"};
        QTest::newRow("no dot after the at sign") << "user@localhost" << QStringList{};
        QTest::newRow("greedy, then resumes after the match")
            << "a@b.c.d@e.f" << QStringList{"a@b.c.d"};
        QTest::newRow("non-ASCII digits and letters are not part of it")
            << QString::fromUtf8("jos\u00e9@caf\u00e9.example x\u0663@y.example") << QStringList{};
    }
    void theEmailExpressionFindsWhatItShould() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Harvest h;
        h.harvester.extractEmailsFromPage(text);
        QCOMPARE(h.harvester.emails(), found);
    }

    void skippedWebsitesAreNeverVisited_data() {
        QTest::addColumn<QString>("website");
        QTest::addColumn<bool>("visited");
        QTest::newRow("first skip address") << "http://www.halvane.example/" << false;
        QTest::newRow("second skip address") << "http://www.ferrovane.example/" << false;
        QTest::newRow("a piece of the skip text") << "http://www.hal" << false;
        QTest::newRow("the same with https") << "https://www.halvane.example/" << true;
        QTest::newRow("other case") << "http://www.Halvane.example/" << true;
    }
    void skippedWebsitesAreNeverVisited() {
        QFETCH(QString, website);
        QFETCH(bool, visited);
        Harvest h;
        h.harvester.harvestWebsite(Site);
        h.downloader.pages[website] = "info@halvane.example";
        const QString result = h.harvester.harvestWebsite(website);
        QCOMPARE(h.downloader.requested.contains(website), visited);
        QCOMPARE(result.isEmpty(), !visited);
        // A skipped website leaves the last harvest's fields as they were.
        QCOMPARE(h.harvester.websiteUrl(), visited ? website : Site);
    }

    void aStopOrAFailedHomePageGivesNothing_data() {
        QTest::addColumn<QString>("stopAt"); // the address whose download sets the stop
        QTest::addColumn<bool>("homeFails");
        QTest::addColumn<int>("requests");
        QTest::newRow("home page fails") << "" << true << 1;
        QTest::newRow("stop during the home page") << Site << false << 1;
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
        h.downloader.onRequest = [&](const QString& url) -> std::optional<std::optional<QString>> {
            if (url == stopAt)
                h.state.stopRequested = true;
            return std::nullopt;
        };
        QCOMPARE(h.harvester.harvestWebsite(Site), QString());
        QCOMPARE(h.downloader.requested.size(), requests);
    }

    void switchedOffDuringTheHomePageNothingIsScanned() {
        Harvest h;
        h.downloader.pages[Site] = "home@shop.example" + anchor("/contact.html", "Contact");
        h.downloader.onRequest = [&](const QString&) -> std::optional<std::optional<QString>> {
            h.settings.ExtractEmailsEnabled = false;
            return std::nullopt;
        };
        QCOMPARE(h.harvester.harvestWebsite(Site), QString());
        QCOMPARE(h.harvester.contactPages(), QStringList{Site + "/contact.html"});
        QCOMPARE(h.downloader.requested.size(), 1);
    }
};

FERROVANE_TEST(EmailHarvesterTest)
#include "EmailHarvesterTest.moc"
