/*
 * Tests the settings dialog by driving its controls, found by accessible name, and checking what
 * Ok, Cancel or the close box leave in edited(). Each test builds a DialogFixture around a
 * Settings value, clicks radio buttons and check boxes or types into fields, then presses Ok. The
 * scripted message boxes record any warning instead of showing it, so a refused Ok is checked by
 * the recorded text while the dialog stays open and edited() stays empty. Other tests cover which
 * fields each proxy mode enables, how export column check boxes map to and from the stored text,
 * the radius spin box bounds, the account page kept off screen and out of the accessibility tree,
 * and the privacy button going through the launcher.
 */
#include "app/dialogs/SettingsDialog.h"
#include "platform/Shell.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace ferrovane;
using test::ScriptedMessageBoxes;

namespace {

// Warning texts the dialog must show word for word; they are compared with what the scripted boxes
// recorded.
const QString HostWarning = QStringLiteral("Please enter a valid proxy server address and port.");
const QString ListWarning = QStringLiteral("Please enter at least one valid proxy.");
const QString DelimiterWarning = QStringLiteral("Please enter a delimiter char.");
const QString UserWarning = QStringLiteral(
    "The proxy username cannot contain \":\" (Basic authentication cannot carry it).");
// Captions of the three proxy mode radio buttons, which are also their accessible names;
// RandomProxy also names the proxy list box.
const QString NoProxy = QStringLiteral("Don't use proxy");
const QString UseProxy = QStringLiteral("Use this proxy");
const QString RandomProxy =
    QStringLiteral("Use Random Proxy from the list. Enter a proxy per line.");

// Records each URL openUrl is asked for and reports success, so a test can count openings without
// starting a browser; startDetached always refuses.
class RecordingLauncher final : public Launcher {
public:
    QStringList opened;
    bool openUrl(const QString& url) override {
        opened << url;
        return true;
    }
    bool startDetached(const QString&, const QStringList&) override { return false; }
};

// The dialog on its own copy of some settings, found by what a screen reader would call it.
struct DialogFixture {
    ScriptedMessageBoxes boxes;
    RecordingLauncher launcher;
    // Declared last so the dialog is built after, and destroyed before, the boxes and launcher it
    // holds references to.
    std::unique_ptr<SettingsDialog> dialog;

    explicit DialogFixture(const Settings& settings) {
        dialog = std::make_unique<SettingsDialog>(settings, boxes, launcher);
        // Shown so a test can check that a refused Ok leaves the dialog visible.
        dialog->show();
    }

    // With page >= 0 only the widgets of that tab page are searched. The first child of type T
    // with the exact accessible name is returned; when none matches, qFatal ends the whole run, so
    // a renamed control fails loudly instead of handing back a null pointer.
    template <typename T> T* find(const QString& accessibleName, int page = -1) const {
        QWidget* root = dialog.get();
        if (page >= 0)
            root = dialog->findChild<QTabWidget*>()->widget(page);
        for (T* widget : root->findChildren<T*>()) {
            if (widget->accessibleName() == accessibleName)
                return widget;
        }
        qFatal("no control named %s", qPrintable(accessibleName));
    }
    // Text fields are looked up on the first page, the Connections tab.
    QLineEdit* edit(const QString& label) const { return find<QLineEdit>(label, 0); }
    // Buttons are searched across the whole dialog, so Ok and Cancel are found by caption.
    void click(const QString& caption) const { find<QAbstractButton>(caption)->click(); }
    void ok() const { click(QStringLiteral("Ok")); }
};

// The names, descriptions and values of everything in the accessibility tree below a.
QStringList accessibleTexts(QAccessibleInterface* a) {
    // Walks depth first: a node's own non-empty texts come before its children's, in child order,
    // and a null interface ends that branch with nothing.
    QStringList texts;
    if (a == nullptr)
        return texts;
    for (const QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
        const QString text = a->text(kind);
        if (!text.isEmpty())
            texts.append(text);
    }
    for (int i = 0; i < a->childCount(); ++i)
        texts += accessibleTexts(a->child(i));
    return texts;
}

// A default Settings with only the three mode flags set, so a test can give the dialog no mode,
// one, or several at once.
Settings withProxyMode(bool none, bool use, bool random) {
    Settings s;
    s.NoProxy = none;
    s.UseProxy = use;
    s.UseRandomProxy = random;
    return s;
}

} // namespace

class SettingsDialogTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Many fields get non-default values, including blanks around ProxyHost and ImportScriptURL
    // and an empty line in RandomProxyList, so an Ok with no edits must hand back an equal
    // Settings: nothing trimmed, dropped or reordered, and no warning.
    void okWithoutChangesHandsBackTheSameSettings() {
        Settings s = withProxyMode(false, false, true);
        s.ProxyHost = " proxy.example ";
        s.ProxyPort = "3128";
        s.ProxyAuthentication = true;
        s.ProxyUserName = "user";
        s.ProxyPassword = "secret";
        s.RandomProxyList = {"1.2.3.4:80", "", "5.6.7.8:8080:u:p"};
        s.RandomDelay = "7";
        s.ExportFields = "Category,Phone,Details Link";
        s.Delimiter = ";";
        s.ValidateZip = true;
        s.ValidateState = true;
        s.ExtractEmailsEnabled = true;
        s.SubmitResultsEnabled = true;
        s.ImportScriptURL = " http://example.com/import.php";
        s.SearchRadius = "50000";
        s.zepUsername = "zep";
        s.zepPassword = "zep secret";
        DialogFixture f(s);
        f.ok();
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QVERIFY(f.dialog->edited().has_value());
        QVERIFY(*f.dialog->edited() == s);
        QVERIFY(f.boxes.texts().isEmpty());
    }

    // Each row stores both check boxes in the opposite state, since the test clicks each once; the
    // "no proxy" row stores ProxyAuthentication false so the click turns it on.
    void enablingRulesFollowTheModeAndTheTwoCheckBoxes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("authentication");
        QTest::addColumn<bool>("submit");
        QTest::newRow("no proxy") << NoProxy << true << false;
        QTest::newRow("this proxy, no authentication") << UseProxy << false << true;
        QTest::newRow("this proxy with authentication") << UseProxy << true << false;
        QTest::newRow("random") << RandomProxy << true << true;
    }
    void enablingRulesFollowTheModeAndTheTwoCheckBoxes() {
        QFETCH(QString, mode);
        QFETCH(bool, authentication);
        QFETCH(bool, submit);
        Settings s;
        s.ProxyAuthentication = !authentication;
        s.SubmitResultsEnabled = !submit;
        DialogFixture f(s);
        // The clicks flip the boxes into the row's values, so the dialog's reaction to a toggle is
        // tested, not just its opening state.
        f.click(mode);
        f.click("Need Aunthentication");
        f.click("Submit results to your website");
        // Host, port and the authentication box follow only "Use this proxy"; user name and
        // password also need that box checked; the list follows only random mode; the import URL
        // follows the submit box whatever the mode.
        const bool use = mode == UseProxy;
        QCOMPARE(f.edit("Host:")->isEnabled(), use);
        QCOMPARE(f.edit("Port:")->isEnabled(), use);
        QCOMPARE(f.find<QCheckBox>("Need Aunthentication")->isEnabled(), use);
        QCOMPARE(f.edit("Username:")->isEnabled(), use && authentication);
        QCOMPARE(f.edit("Password:")->isEnabled(), use && authentication);
        QCOMPARE(f.find<QPlainTextEdit>(RandomProxy)->isEnabled(), mode == RandomProxy);
        QCOMPARE(f.find<QLineEdit>("Import Script URL:")->isEnabled(), submit);
    }

    // With no mode stored no radio is checked and Ok hands back all three flags false.
    void theRadioButtonsFormOneGroup() {
        DialogFixture f(withProxyMode(false, false, false));
        for (const QString& name : {NoProxy, UseProxy, RandomProxy})
            QVERIFY(!f.find<QRadioButton>(name)->isChecked());
        f.ok();
        QVERIFY(f.dialog->edited() == withProxyMode(false, false, false));

        // With NoProxy and UseProxy both stored, UseProxy shows checked; clicking another radio
        // then unchecks the rest, as one exclusive group.
        DialogFixture both(withProxyMode(true, true, false));
        QVERIFY(both.find<QRadioButton>(UseProxy)->isChecked());
        both.click(RandomProxy);
        QVERIFY(!both.find<QRadioButton>(UseProxy)->isChecked());
        QVERIFY(!both.find<QRadioButton>(NoProxy)->isChecked());
    }

    // An empty warning column means Ok must succeed; otherwise it names the one warning expected.
    void okChecksItsBoxes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("authentication");
        QTest::addColumn<QString>("user");
        QTest::newRow("empty host") << UseProxy << ""
                                    << "80"
                                    << ""
                                    << "," << HostWarning << false << "";
        // A missing port gives the same warning as a missing host.
        QTest::newRow("empty port") << UseProxy << "proxy"
                                    << ""
                                    << ""
                                    << "," << HostWarning << false << "";
        // A single space passes, so the host check is for emptiness, not whitespace.
        QTest::newRow("blank host counts as filled") << UseProxy << " "
                                                     << "80"
                                                     << ""
                                                     << ","
                                                     << "" << false << "";
        // Host and port are checked only in "Use this proxy" mode.
        QTest::newRow("empty host without the mode") << NoProxy << ""
                                                     << ""
                                                     << ""
                                                     << ","
                                                     << "" << false << "";
        QTest::newRow("empty list") << RandomProxy << ""
                                    << ""
                                    << ""
                                    << "," << ListWarning << false << "";
        // Lines holding nothing or only spaces do not count as proxies.
        QTest::newRow("only empty lines") << RandomProxy << ""
                                          << ""
                                          << "\n \n\n"
                                          << "," << ListWarning << false << "";
        // A line with no host, no port, a zero port, or only ":" is refused, so this list still
        // warns.
        QTest::newRow("no line reads as host:port") << RandomProxy << ""
                                                    << ""
                                                    << "junk\n:8080\nhost:0\n:"
                                                    << "," << ListWarning << false << "";
        // One valid line among blank ones is enough.
        QTest::newRow("one line") << RandomProxy << ""
                                  << ""
                                  << "\n1.2.3.4:80\n"
                                  << ","
                                  << "" << false << "";
        // An empty delimiter gave an export that every reader takes as one field per line.
        QTest::newRow("empty delimiter") << NoProxy << ""
                                         << ""
                                         << ""
                                         << "" << DelimiterWarning << false << "";
        // With host, port and delimiter all empty only the host warning appears, so the proxy
        // boxes are checked before the delimiter.
        QTest::newRow("proxy boxes are checked first") << UseProxy << ""
                                                       << ""
                                                       << ""
                                                       << "" << HostWarning << false << "";
        // A space is accepted as the delimiter.
        QTest::newRow("a blank delimiter") << NoProxy << ""
                                           << ""
                                           << ""
                                           << " "
                                           << "" << false << "";
        // Basic authentication sends "user:password": a ":" in the user name would move the
        // rest into the password.
        QTest::newRow("proxy user name holding a colon") << UseProxy << "proxy"
                                                         << "80"
                                                         << ""
                                                         << "," << UserWarning << true << "bob:x";
        // The colon is refused only while authentication is checked.
        QTest::newRow("colon in a user name without authentication") << UseProxy << "proxy"
                                                                     << "80"
                                                                     << ""
                                                                     << ","
                                                                     << "" << false << "bob:x";
        // And only in "Use this proxy" mode, even with authentication checked.
        QTest::newRow("colon in a user name without the mode") << NoProxy << ""
                                                               << ""
                                                               << ""
                                                               << ","
                                                               << "" << true << "bob:x";
    }
    // Every control is set whatever the row's mode, so disabled fields still carry text when Ok
    // runs.
    void okChecksItsBoxes() {
        QFETCH(QString, mode);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, list);
        QFETCH(QString, delimiter);
        QFETCH(QString, warning);
        QFETCH(bool, authentication);
        QFETCH(QString, user);
        const Settings before;
        DialogFixture f(before);
        f.click(mode);
        f.find<QCheckBox>("Need Aunthentication")->setChecked(authentication);
        f.edit("Username:")->setText(user);
        f.edit("Host:")->setText(host);
        f.edit("Port:")->setText(port);
        f.find<QPlainTextEdit>(RandomProxy)->setPlainText(list);
        f.find<QLineEdit>("Delimiter Char:", 1)->setText(delimiter);
        f.ok();
        // On success the typed texts come back as typed; the " " host keeps its space.
        if (warning.isEmpty()) {
            QVERIFY(f.boxes.texts().isEmpty());
            QVERIFY(f.dialog->edited().has_value());
            QCOMPARE(f.dialog->edited()->ProxyHost, host);
            QCOMPARE(f.dialog->edited()->Delimiter, delimiter);
            QCOMPARE(f.dialog->edited()->ProxyUserName, user);
            if (mode == RandomProxy)
                QCOMPARE(f.dialog->edited()->RandomProxyList, (QStringList{"", "1.2.3.4:80"}));
            return;
        }
        // Exactly one warning, of the Warning kind, and the dialog stays open with nothing handed
        // back.
        QCOMPARE(f.boxes.texts(), QStringList{warning});
        QCOMPARE(f.boxes.shown().first().kind, MessageBoxes::Kind::Warning);
        QVERIFY(f.dialog->isVisible());
        QVERIFY(!f.dialog->edited().has_value());
        // What was typed stays for a second try; Cancel then changes nothing.
        QCOMPARE(f.edit("Host:")->text(), host);
        f.click("Cancel");
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!f.dialog->edited().has_value());
    }

    // A refused Ok leaves the dialog usable; the second Ok reads the corrected host.
    void aWarningThenOkAgainAfterAFix() {
        Settings s = withProxyMode(false, true, false);
        DialogFixture f(s);
        QVERIFY(f.find<QRadioButton>(UseProxy)->isChecked());
        QVERIFY(f.edit("Host:")->text().isEmpty());
        f.ok();
        QCOMPARE(f.boxes.texts(), QStringList{HostWarning});
        f.edit("Host:")->setText("proxy.example");
        f.ok();
        QCOMPARE(f.dialog->edited()->ProxyHost, QStringLiteral("proxy.example"));
    }

    // The close box acts as Cancel: rejected and nothing handed back, even after the mode was
    // changed.
    void theCloseBoxChangesNothing() {
        DialogFixture f(Settings{});
        f.click(UseProxy);
        f.dialog->close();
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!f.dialog->edited().has_value());
    }

    // Switching to NoProxy disables the proxy fields but keeps their texts, and Ok stores them
    // unchanged; only the two mode flags differ from the input.
    void disabledBoxesKeepAndStoreTheirTexts() {
        Settings s = withProxyMode(false, true, false);
        s.ProxyHost = "proxy.example";
        s.ProxyAuthentication = true;
        s.ProxyUserName = "user";
        s.ProxyPassword = "secret";
        DialogFixture f(s);
        f.click(NoProxy);
        for (const char* label : {"Host:", "Port:", "Username:", "Password:"})
            QVERIFY(!f.edit(label)->isEnabled());
        QCOMPARE(f.edit("Host:")->text(), QStringLiteral("proxy.example"));
        f.ok();
        Settings expected = s;
        expected.NoProxy = true;
        expected.UseProxy = false;
        QVERIFY(f.dialog->edited() == expected);
    }

    // Stored columns are matched by contained text: "Full Address" contains "Address", so both
    // boxes are checked and Ok writes them in the dialog's column order, "Full Address,Address";
    // "Real Category" likewise gives "Category,Real Category". Matching is case-sensitive, so
    // lowercase names check nothing.
    void exportColumnsAreCheckedByContainedText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("afterOk");
        QTest::newRow("Full Address checks Address") << "Full Address"
                                                     << "Full Address,Address";
        QTest::newRow("Real Category checks Category") << "Real Category"
                                                       << "Category,Real Category";
        QTest::newRow("case matters") << "phone,website"
                                      << "";
        QTest::newRow("none") << ""
                              << "";
    }
    void exportColumnsAreCheckedByContainedText() {
        QFETCH(QString, stored);
        QFETCH(QString, afterOk);
        Settings s;
        s.ExportFields = stored;
        DialogFixture f(s);
        f.ok();
        QCOMPARE(f.dialog->edited()->ExportFields, afterOk);
    }

    // Default settings check every default column; unchecking each one makes Ok store an empty
    // text.
    void uncheckingEveryColumnStoresAnEmptyText() {
        DialogFixture f(Settings{});
        for (const QString& caption :
             Settings::defaultExportFields().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            auto* item = f.find<QCheckBox>(caption, 1);
            QVERIFY(item->isChecked());
            item->click();
        }
        f.ok();
        QCOMPARE(f.dialog->edited()->ExportFields, QString());
    }

    // One key press steps the radius by 1 and stops at 0 and 50000; at a bound the stored value
    // comes back unchanged.
    void theRadiusStepsWithinItsBounds_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("afterOk");
        QTest::newRow("up") << "1000" << int(Qt::Key_Up) << "1001";
        QTest::newRow("up at the upper bound") << "50000" << int(Qt::Key_Up) << "50000";
        QTest::newRow("down at the lower bound") << "0" << int(Qt::Key_Down) << "0";
    }
    void theRadiusStepsWithinItsBounds() {
        QFETCH(QString, stored);
        QFETCH(int, key);
        QFETCH(QString, afterOk);
        Settings s;
        s.SearchRadius = stored;
        DialogFixture f(s);
        auto* radius = f.find<QSpinBox>("Search Radius (meters):", 1);
        QTest::keyClick(radius, Qt::Key(key));
        f.ok();
        QCOMPARE(f.dialog->edited()->SearchRadius, afterOk);
    }

    // Only two tabs, Connections first and current; the account values appear in neither, yet Ok
    // hands back zepUsername and zepPassword unchanged.
    void theAccountPageIsNeitherShownNorAnnouncedAndKeepsItsValues() {
        Settings s;
        s.zepUsername = "zep user";
        s.zepPassword = "zep secret";
        DialogFixture f(s);
        auto* pages = f.dialog->findChild<QTabWidget*>();
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(0), QStringLiteral("Connections"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Data"));
        // What a screen reader can reach: no tab, label or field of the account.
        const QStringList spoken =
            accessibleTexts(QAccessible::queryAccessibleInterface(f.dialog.get()));
        QVERIFY(spoken.contains("Data"));
        for (const QString& text : spoken) {
            // No accessible text may mention "ZEP" or equal the stored account user name.
            QVERIFY2(!text.contains("ZEP"), qPrintable(text));
            QVERIFY2(text != s.zepUsername, qPrintable(text));
        }
        f.ok();
        QCOMPARE(f.dialog->edited()->zepUsername, s.zepUsername);
        QCOMPARE(f.dialog->edited()->zepPassword, s.zepPassword);
    }

    // Buttons, plain text edits, spin boxes and line edits must have accessible names; a line edit
    // whose parent is a spin box is that spin box's own editor, so it is skipped and the spin box
    // is checked instead.
    void everyControlHasAnAccessibleNameAndPasswordsAreHidden() {
        DialogFixture f(Settings{});
        const QList<QWidget*> controls = f.dialog->findChildren<QWidget*>();
        for (QWidget* control : controls) {
            if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QPlainTextEdit*>(control) ||
                qobject_cast<QAbstractSpinBox*>(control) ||
                (qobject_cast<QLineEdit*>(control) &&
                 !qobject_cast<QAbstractSpinBox*>(control->parentWidget())))
                QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
        }
        QCOMPARE(f.edit("Password:")->echoMode(), QLineEdit::Password);
    }

    // The button opens exactly one URL through the launcher and leaves the dialog open.
    void theIpProtectionButtonOpensThePrivacyPage() {
        DialogFixture f(Settings{});
        f.click("How to protect your IP?");
        QCOMPARE(f.launcher.opened.size(), 1);
        QVERIFY(f.dialog->isVisible());
    }
};

FERROVANE_TEST(SettingsDialogTest)
#include "SettingsDialogTest.moc"
