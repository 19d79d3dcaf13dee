/*
 * Tests how a proxy is chosen for a request. proxyFromRandomLine cuts a
 * "host:port[:user:password]" line into ProxySettings, or rejects it. drawRandomProxy and
 * RandomProxyDraw pick uniformly among the usable lines through an injected RandomBelow function,
 * which takes a bound and returns a value below it. RandomProxyDraw also remembers refused proxies
 * until forgetRefusals is called. proxyForRequest picks direct, single or random according to the
 * Settings flags, and singleProxy builds settings from the single-proxy fields. Randomness comes
 * from fixed seeds or constant functions, so every run draws the same.
 */
#include "engine/ProxyChoice.h"
#include "engine/RandomProxyDraw.h"

#include "common/Settings.h"
#include "support/TestMain.h"

#include <QRandomGenerator>
#include <QTest>

using namespace ferrovane;

class ProxyChoiceTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Unusable rows carry empty or zero expected values, which randomLinesAreCutAtColons never
    // reads because it returns after checking has_value.
    void randomLinesAreCutAtColons_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("authenticate");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("host and port")
            << "10.0.0.1:3128" << true << "10.0.0.1" << 3128 << false << ""
            << "";
        // A user name without a password field gives no credentials at all, and authenticate stays
        // false.
        QTest::newRow("three pieces: no credentials")
            << "proxy.example:8080:bob" << true << "proxy.example" << 8080 << false << ""
            << "";
        QTest::newRow("four pieces")
            << "proxy.example:8080:bob:pw" << true << "proxy.example" << 8080 << true << "bob"
            << "pw";
        // The password is all that follows the third ":".
        QTest::newRow("password holding colons")
            << "proxy.example:8080:bob:pa:ss:" << true << "proxy.example" << 8080 << true << "bob"
            << "pa:ss:";
        QTest::newRow("empty password")
            << "proxy.example:8080:bob:" << true << "proxy.example" << 8080 << true << "bob"
            << "";
        // An IPv6 host must be bracketed so its colons are not taken as separators; the brackets
        // are dropped from the stored host.
        QTest::newRow("IPv6 host and port") << "[::1]:8080" << true << "::1" << 8080 << false << ""
                                            << "";
        QTest::newRow("IPv6 host with credentials") << "[2001:db8::1]:3128:user:pass:word" << true
                                                    << "2001:db8::1" << 3128 << true << "user"
                                                    << "pass:word";
        QTest::newRow("IPv6 host, three pieces")
            << "[::1]:3128:user" << true << "::1" << 3128 << false << ""
            << "";
        // A missing or non-numeric port falls back to 80, but an out-of-range number makes the
        // whole line unusable.
        QTest::newRow("IPv6 host, empty port gives 80")
            << "[::1]:" << true << "::1" << 80 << false << ""
            << "";
        QTest::newRow("IPv6 host without port") << "[::1]" << false << "" << 0 << false << ""
                                                << "";
        QTest::newRow("IPv6 host, junk after the bracket")
            << "[::1]x:8080" << false << "" << 0 << false << ""
            << "";
        QTest::newRow("bracket never closed") << "[::1:8080" << false << "" << 0 << false << ""
                                              << "";
        // Brackets are accepted only around an IPv6 address: a bracketed name or empty brackets
        // reject the line.
        QTest::newRow("brackets around a name")
            << "[proxy.example]:8080" << false << "" << 0 << false << ""
            << "";
        QTest::newRow("empty brackets") << "[]:8080" << false << "" << 0 << false << ""
                                        << "";
        // Credentials need a non-empty user name; a password alone is dropped.
        QTest::newRow("empty user name: no credentials")
            << "proxy.example:8080::pw" << true << "proxy.example" << 8080 << false << ""
            << "";
        QTest::newRow("port not a number gives 80")
            << "proxy.example:http" << true << "proxy.example" << 80 << false << ""
            << "";
        QTest::newRow("empty port gives 80")
            << "proxy.example:" << true << "proxy.example" << 80 << false << ""
            << "";
        // Without a host there is no proxy to go through: the request would go direct.
        QTest::newRow("empty host, port given") << ":8080" << false << "" << 0 << false << ""
                                                << "";
        // Only ports 1 to 65535 are accepted.
        QTest::newRow("port 0") << "proxy.example:0" << false << "" << 0 << false << ""
                                << "";
        QTest::newRow("port above 65535")
            << "proxy.example:65536" << false << "" << 0 << false << ""
            << "";
        QTest::newRow("empty line") << "" << false << "" << 0 << false << ""
                                    << "";
        QTest::newRow("no colon") << "proxy.example" << false << "" << 0 << false << ""
                                  << "";
        QTest::newRow("colon only") << ":" << false << "" << 0 << false << ""
                                    << "";
        // An empty host rejects the line whatever credentials follow.
        QTest::newRow("empty host and port, credentials")
            << "::bob:pw" << false << "" << 0 << false << ""
            << "";
        // Blanks around the host and the port are no part of them; the user name and the
        // password are taken as written.
        QTest::newRow("leading blank")
            << " 127.0.0.1:8080" << true << "127.0.0.1" << 8080 << false << ""
            << "";
        QTest::newRow("leading tab, IPv6 with credentials")
            << "\t[::1]:3128:user:pw" << true << "::1" << 3128 << true << "user"
            << "pw";
        QTest::newRow("leading blank, IPv6 with credentials")
            << " [::1]:3128:user:pw" << true << "::1" << 3128 << true << "user"
            << "pw";
        // Trailing blanks after the port are trimmed as well.
        QTest::newRow("blanks around host and port, none after")
            << "  proxy.example \t: 8080 \t" << true << "proxy.example" << 8080 << false << ""
            << "";
        QTest::newRow("blanks inside and after the brackets")
            << "[ ::1 ] : 8080" << true << "::1" << 8080 << false << ""
            << "";
        // The host and port are trimmed, but " bob " and " pw " keep their blanks.
        QTest::newRow("credentials keep their blanks")
            << " proxy.example : 8080 : bob : pw " << true << "proxy.example" << 8080 << true
            << " bob "
            << " pw ";
        // A host made only of blanks is empty after trimming, so the line is unusable.
        QTest::newRow("blank host") << "  :8080" << false << "" << 0 << false << ""
                                    << "";
        QTest::newRow("blanks only") << " \t " << false << "" << 0 << false << ""
                                     << "";
    }
    // Usability must match has_value exactly; the fields are compared only when a proxy came back.
    void randomLinesAreCutAtColons() {
        QFETCH(QString, line);
        QFETCH(bool, usable);
        const std::optional<ProxySettings> proxy = proxyFromRandomLine(line);
        QCOMPARE(proxy.has_value(), usable);
        if (!usable)
            return;
        QTEST(proxy->host, "host");
        QTEST(proxy->port, "port");
        QTEST(proxy->authenticate, "authenticate");
        QTEST(proxy->userName, "user");
        QTEST(proxy->password, "password");
    }

    void theOneUsableLineAmongJunkIsAlwaysDrawn() {
        const QStringList lines{"", "junk", ":", "127.0.0.1:3128:bob:pw", "", "::x:y", "nocolon"};
        QRandomGenerator random(20240501);
        for (int i = 0; i < 200; ++i) {
            const std::optional<ProxySettings> proxy =
                drawRandomProxy(lines, [&](quint32 bound) { return random.bounded(bound); });
            QVERIFY(proxy);
            QCOMPARE(proxy->host, QString("127.0.0.1"));
            QCOMPARE(proxy->userName, QString("bob"));
        }
        // When no line is usable, or the list is empty, nothing is returned, even with a random
        // function that always returns 0.
        QVERIFY(!drawRandomProxy({"", "junk", ":", ":8080"}, [](quint32) { return 0u; }));
        QVERIFY(!drawRandomProxy({}, [](quint32) { return 0u; }));
    }

    void everyUsableLineCanBeDrawn() {
        const QStringList lines{"a:1", "b:2", "c:3"};
        QSet<QString> drawn;
        QRandomGenerator random(7);
        // Across 200 seeded draws all three hosts turn up, showing that the bound covers every
        // usable index.
        for (int i = 0; i < 200; ++i)
            drawn.insert(
                drawRandomProxy(lines, [&](quint32 bound) { return random.bounded(bound); })->host);
        QCOMPARE(drawn, (QSet<QString>{"a", "b", "c"}));
    }

    // A draw is uniform over the usable lines not refused: its bound is their number, and a
    // refused proxy (every line that gives it) is never drawn until the refusals are forgotten.
    void aDrawIsAmongTheUsableLinesNotRefused() {
        // The usable lines are a:1, b:2:u:p twice and c:3, so the bound is 4; the duplicate counts
        // twice, and "junk", "" and ":9" are skipped.
        const QStringList lines{"junk", "a:1", "", "b:2:u:p", "c:3", "b:2:u:p", ":9"};
        RandomProxyDraw draw;
        QList<quint32> bounds;
        QSet<QString> drawn;
        QRandomGenerator random(11);
        const RandomBelow randomBelow = [&](quint32 bound) {
            bounds << bound;
            return random.bounded(bound);
        };
        for (int i = 0; i < 100; ++i)
            drawn.insert(draw.draw(lines, randomBelow).proxy.host);
        QCOMPARE(drawn, (QSet<QString>{"a", "b", "c"}));
        QCOMPARE(QSet<quint32>(bounds.begin(), bounds.end()), QSet<quint32>{4});

        // Refusing b with its credentials removes both b lines, leaving a bound of 2 for a and c.
        draw.refuse({"b", 2, true, "u", "p"});
        // A refusal must match the whole ProxySettings, credentials included, so c:3 stays
        // drawable.
        draw.refuse({"c", 3, true, "u", "p"}); // not a line of the list: c:3 has no credentials
        bounds.clear();
        drawn.clear();
        for (int i = 0; i < 100; ++i)
            drawn.insert(draw.draw(lines, randomBelow).proxy.host);
        QCOMPARE(drawn, (QSet<QString>{"a", "c"}));
        QCOMPARE(QSet<quint32>(bounds.begin(), bounds.end()), QSet<quint32>{2});

        draw.refuse({"a", 1, false, {}, {}});
        draw.refuse({"c", 3, false, {}, {}});
        // Once every usable proxy is refused the outcome is AllRefused, which is kept apart from a
        // list with no usable line at all.
        QCOMPARE(draw.draw(lines, randomBelow).outcome, RandomProxyDraw::Outcome::AllRefused);
        QCOMPARE(draw.draw({"junk", ""}, randomBelow).outcome,
                 RandomProxyDraw::Outcome::NoUsableLine);

        // After the refusals are forgotten all four usable lines count again, so the next draw
        // asks for bound 4 exactly once.
        draw.forgetRefusals();
        bounds.clear();
        QCOMPARE(draw.draw(lines, randomBelow).outcome, RandomProxyDraw::Outcome::Drawn);
        QCOMPARE(bounds, QList<quint32>{4});
    }

    // The list may change between draws (the settings dialog during a run): the draw follows
    // it at once, and a refusal stays with the proxy it was for.
    void aDrawFollowsAChangedList() {
        RandomProxyDraw draw;
        // A function that always returns 0 picks the first usable line not refused.
        const RandomBelow first = [](quint32) { return 0u; };
        QStringList lines{"a:1", "b:2"};
        QCOMPARE(draw.draw(lines, first).proxy.host, QString("a"));
        draw.refuse({"a", 1, false, {}, {}});
        QCOMPARE(draw.draw(lines, first).proxy.host, QString("b"));

        lines[1] = "c:3"; // changed in place
        // The draw reads the list on every call, so a line changed in place is seen at once.
        QCOMPARE(draw.draw(lines, first).proxy.host, QString("c"));
        lines = QStringList{"x:1", "a:1"};
        // a:1 is still refused in the new list, so x is the only candidate; bound - 1 is then 0
        // and still gives x.
        QCOMPARE(draw.draw(lines, first).proxy.host, QString("x"));
        QCOMPARE(draw.draw(lines, [](quint32 bound) { return bound - 1; }).proxy.host,
                 QString("x"));
        // The refusal of a:1 outlived both list changes.
        QCOMPARE(draw.draw(QStringList{"a:1"}, first).outcome,
                 RandomProxyDraw::Outcome::AllRefused);
    }

    // Every mode names the way out; a mode that asks for a proxy and has none gives nothing,
    // never a direct request.
    void theProxyOfARequestFollowsTheMode_data() {
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("random");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected"); // "direct", "none" or the proxy's host
        // "direct" means a proxy value is returned but it is not in use; "none" means no value at
        // all.
        QTest::newRow("no proxy") << false << false << "fixed" << QStringList{"drawn:1"}
                                  << "direct";
        QTest::newRow("single") << true << false << "fixed" << QStringList{} << "fixed";
        QTest::newRow("single without host") << true << false << "" << QStringList{} << "none";
        // With both flags set, the drawn line is used and the fixed host is ignored.
        QTest::newRow("random wins over single")
            << true << true << "fixed" << QStringList{"drawn:1"} << "drawn";
        // Random mode with no usable line gives nothing and does not fall back to the single host.
        QTest::newRow("random without usable line")
            << false << true << "fixed" << QStringList{"", "junk", ":3128"} << "none";
    }
    void theProxyOfARequestFollowsTheMode() {
        QFETCH(bool, single);
        QFETCH(bool, random);
        QFETCH(QString, host);
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        Settings settings;
        settings.NoProxy = !single && !random;
        settings.UseProxy = single;
        settings.UseRandomProxy = random;
        settings.ProxyHost = host;
        settings.RandomProxyList = lines;
        const std::optional<ProxySettings> proxy =
            proxyForRequest(settings, [](quint32) { return 0u; });
        if (expected == "none")
            QVERIFY(!proxy);
        else if (expected == "direct")
            QVERIFY(proxy && !proxy->inUse());
        else
            QCOMPARE(proxy->host, expected);
    }

    void singleProxyTakesCredentialsOnlyWhenAuthenticationIsOn() {
        Settings settings;
        settings.ProxyHost = "proxy.example";
        // A leading blank in the port is accepted, and with authentication off the stored user
        // name and password are dropped.
        settings.ProxyPort = " 3128";
        settings.ProxyUserName = "alice";
        settings.ProxyPassword = "secret";
        ProxySettings proxy = singleProxy(settings);
        QCOMPARE(proxy.port, 3128);
        QVERIFY(!proxy.authenticate);
        QVERIFY(proxy.userName.isEmpty() && proxy.password.isEmpty());

        settings.ProxyAuthentication = true;
        // A port that is not a number falls back to 80, as in the random lines.
        settings.ProxyPort = "eighty";
        proxy = singleProxy(settings);
        QCOMPARE(proxy.port, 80);
        QVERIFY(proxy.authenticate);
        QCOMPARE(proxy.userName, QString("alice"));
        QCOMPARE(proxy.password, QString("secret"));

        // An IPv6 host typed as in an address bar; blanks around the host are no part of it.
        settings.ProxyHost = "[2001:db8::1]";
        QCOMPARE(singleProxy(settings).host, QString("2001:db8::1"));
        settings.ProxyHost = "\t[::1] ";
        QCOMPARE(singleProxy(settings).host, QString("::1"));
        settings.ProxyHost = " proxy.example ";
        QCOMPARE(singleProxy(settings).host, QString("proxy.example"));
        settings.ProxyHost = "  ";
        // A host of blanks only trims to empty, which isUsableProxy rejects.
        QVERIFY(!isUsableProxy(singleProxy(settings)));
        settings.ProxyHost = "[proxy.example]";
        // Unlike a random line, which is rejected, a bracketed name typed in the single-proxy host
        // is kept as typed.
        QCOMPARE(singleProxy(settings).host, QString("[proxy.example]"));
    }

    void anIPv6ProxyIsShownInBrackets_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << "proxy.example"
                              << "proxy.example:3128";
        QTest::newRow("IPv4") << "10.0.0.1"
                              << "10.0.0.1:3128";
        QTest::newRow("IPv6") << "2001:db8::1"
                              << "[2001:db8::1]:3128";
    }
    void anIPv6ProxyIsShownInBrackets() {
        QFETCH(QString, host);
        // Only the IPv6 host is bracketed, so the colon before the port stays distinct; names and
        // IPv4 addresses are shown bare.
        QTEST(proxyAddressText({host, 3128, false, {}, {}}), "shown");
    }
};

FERROVANE_TEST(ProxyChoiceTest)
#include "ProxyChoiceTest.moc"
