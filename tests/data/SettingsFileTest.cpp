/*
 * Tests the settings file. Each setting is written as a line "<%%key%%>value<%%/key%%>" in a fixed
 * order, with booleans as -1 or 0. The proxy password, the zep password and the random proxy list
 * are stored as "enc1:" values made by a DataProtection object. A read starts from defaults and
 * finds tags anywhere in the text, applying keys in its own order; certain bad values end it with
 * an error Status, keeping what was applied before. Protected values that cannot be opened read as
 * empty and, with a StoredSecrets, are kept and written back unchanged until replaced.
 */
#include "data/SettingsFile.h"
#include "DataTestHelpers.h"
#include "common/AppError.h"
#include "platform/DataProtection.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// Every setting as text, by its name, so tables can name what they expect.
QString field(const Settings& s, const QString& name) {
    // Booleans become "true" or "false" so the tables can state every setting as plain text.
    const auto b = [](bool v) { return v ? QString("true") : QString("false"); };
    if (name == "NoProxy")
        return b(s.NoProxy);
    if (name == "UseProxy")
        return b(s.UseProxy);
    if (name == "UseRandomProxy")
        return b(s.UseRandomProxy);
    if (name == "ProxyAuthentication")
        return b(s.ProxyAuthentication);
    if (name == "ProxyHost")
        return s.ProxyHost;
    if (name == "ProxyPort")
        return s.ProxyPort;
    if (name == "ProxyUserName")
        return s.ProxyUserName;
    if (name == "ProxyPassword")
        return s.ProxyPassword;
    // Joining with "|" puts a list in one table string; an empty entry shows up as a trailing "|".
    if (name == "RandomProxyList")
        return s.RandomProxyList.join('|');
    if (name == "RandomDelay")
        return s.RandomDelay;
    if (name == "ExportFields")
        return s.ExportFields;
    if (name == "Delimiter")
        return s.Delimiter;
    if (name == "ValidateZip")
        return b(s.ValidateZip);
    if (name == "ValidateCity")
        return b(s.ValidateCity);
    if (name == "ValidateState")
        return b(s.ValidateState);
    if (name == "ExtractEmailsEnabled")
        return b(s.ExtractEmailsEnabled);
    if (name == "SubmitResultsEnabled")
        return b(s.SubmitResultsEnabled);
    if (name == "ImportScriptURL")
        return s.ImportScriptURL;
    if (name == "SearchRadius")
        return s.SearchRadius;
    if (name == "zepUsername")
        return s.zepUsername;
    if (name == "zepPassword")
        return s.zepPassword;
    // An unknown name returns a text that no table expects, so a misspelled name fails its
    // comparison instead of passing.
    return "?unknown setting " + name;
}

// Sets all 21 settings to chosen values; loadText starts each load from this object, so a field
// that a load leaves untouched stands out against the expected defaults.
Settings everythingChanged() {
    Settings s;
    s.NoProxy = false;
    s.UseProxy = true;
    s.UseRandomProxy = true;
    s.ProxyAuthentication = true;
    s.ProxyHost = "proxy.local";
    s.ProxyPort = "3128";
    s.ProxyUserName = "proxy user";
    s.ProxyPassword = "Proxy-Secret-9";
    s.RandomProxyList = {"10.0.0.1:8080", "user:pw@10.0.0.2:3128", "10.0.0.3:80"};
    s.RandomDelay = "7";
    s.ExportFields = "Business Name,Phone";
    s.Delimiter = ";";
    s.ValidateZip = true;
    s.ValidateCity = true;
    s.ValidateState = true;
    s.ExtractEmailsEnabled = true;
    s.SubmitResultsEnabled = true;
    s.ImportScriptURL = "http://127.0.0.1/import.php";
    s.SearchRadius = "2500";
    s.zepUsername = QString::fromUtf8("zép");
    s.zepPassword = "Zep-Secret-7";
    return s;
}

} // namespace

class SettingsFileTest final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The key file lives in a subfolder of the temporary folder and is tied to the machine name
    // given; the same key file under another machine name, or another key file, cannot open these
    // values.
    DataProtection m_protection{m_dir.filePath("config/protection.key"), "machine-1"};

    QString path() const { return m_dir.filePath("settings.dat"); }
    // The error text is filled in only when the read fails, so has_value() tells the table's
    // "stops" apart.
    Settings loadText(const QByteArray& bytes, std::optional<QString>* error = nullptr) {
        writeBytes(path(), bytes);
        Settings s = everythingChanged(); // a load must start from the defaults
        const Status result = readSettingsFile(path(), s, m_protection);
        if (error)
            *error = result.ok() ? std::nullopt : std::optional<QString>(result.errorText());
        return s;
    }

private Q_SLOTS:
    void everySettingSurvivesSaveAndLoad() {
        const Settings saved = everythingChanged();
        writeSettingsFile(path(), saved, m_protection);
        Settings loaded;
        QVERIFY(readSettingsFile(path(), loaded, m_protection).ok());
        // Comparing setting by setting makes a failure name the field; the == check afterwards
        // covers anything field() does not list.
        for (const char* name : {"NoProxy",
                                 "UseProxy",
                                 "UseRandomProxy",
                                 "ProxyAuthentication",
                                 "ProxyHost",
                                 "ProxyPort",
                                 "ProxyUserName",
                                 "ProxyPassword",
                                 "RandomProxyList",
                                 "RandomDelay",
                                 "ExportFields",
                                 "Delimiter",
                                 "ValidateZip",
                                 "ValidateCity",
                                 "ValidateState",
                                 "ExtractEmailsEnabled",
                                 "SubmitResultsEnabled",
                                 "ImportScriptURL",
                                 "SearchRadius",
                                 "zepUsername",
                                 "zepPassword"})
            QCOMPARE(field(loaded, name), field(saved, name));
        QVERIFY(loaded == saved);

        // And the defaults, booleans false and empty texts included.
        writeSettingsFile(path(), Settings{}, m_protection);
        QVERIFY(readSettingsFile(path(), loaded, m_protection).ok());
        QVERIFY(loaded == Settings{});
    }

    void theFileHasOneTaggedLinePerSettingInWritingOrder() {
        writeSettingsFile(path(), everythingChanged(), m_protection);
        const QByteArray bytes = readBytes(path());
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        // 21 CRLF-ended lines, one per setting, because the multi-line proxy list is stored as one
        // protected value.
        QCOMPARE(bytes.count("\r\n"), 21); // the proxy list is one protected line
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        const QList<QByteArray> lines = bytes.split('\n');
        // True is written as -1 and false as 0.
        QCOMPARE(lines.at(0), QByteArray("<%%rUseProxy%%>-1<%%/rUseProxy%%>\r"));
        QCOMPARE(lines.at(1), QByteArray("<%%rNoProxy%%>0<%%/rNoProxy%%>\r"));
        QVERIFY(lines.at(10).startsWith("<%%eRandomProxies%%>enc1:"));
        QVERIFY(lines.at(10).endsWith("<%%/eRandomProxies%%>\r"));
        // Splitting after the final CRLF leaves an empty last element, so the file ends right
        // after the last setting.
        QCOMPARE(lines.at(21), QByteArray());
        QCOMPARE(lines.at(20), QByteArray("<%%eRadius%%>2500<%%/eRadius%%>\r"));
        QStringList keys;
        for (const QByteArray& line : lines) {
            // Opening tags start with "<%%" but not "<%%/"; the name runs from the fourth
            // character to the first "%%>".
            if (line.startsWith("<%%") && !line.startsWith("<%%/"))
                keys.append(QString::fromLatin1(line.mid(3, line.indexOf("%%>") - 3)));
        }
        QCOMPARE(keys, (QStringList{"rUseProxy",      "rNoProxy",       "rAuthentification",
                                    "eHost",          "ePort",          "eUserName",
                                    "ePassword",      "eExportFields",  "eRandom",
                                    "rRandomProxy",   "eRandomProxies", "cValidateZip",
                                    "cValidateCity",  "cValidateState", "cExtractEmails",
                                    "zepUsername",    "zepPassword",    "eDelimiter",
                                    "cSubmitResults", "eImportScript",  "eRadius"}));
    }

    void anEmptyProxyListPutsBothTagsOnOneLine() {
        writeSettingsFile(path(), Settings{}, m_protection);
        // With nothing to protect, no "enc1:" value is written and the two tags sit side by side.
        QVERIFY(readBytes(path()).contains("\r\n<%%eRandomProxies%%><%%/eRandomProxies%%>\r\n"));
    }

    // No file is not an error and gives Settings{}: a radius of "1000" and 17 export field names
    // separated by 16 commas.
    void noFileGivesTheDefaults() {
        Settings s = everythingChanged();
        QVERIFY(readSettingsFile(m_dir.filePath("none.dat"), s, m_protection).ok());
        QVERIFY(s == Settings{});
        QCOMPARE(s.SearchRadius, QString("1000"));
        QCOMPARE(s.ExportFields.count(','), 16);
    }

    void readingRules_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("stops");
        QTest::addColumn<QStringList>("expected"); // "Setting=value"

        // An empty file differs from no file: the read gives a radius of 10000, not the 1000 of
        // Settings{}, together with port 80, delay 3 and the "," delimiter.
        QTest::newRow("empty file")
            << QByteArray() << false << QStringList{"NoProxy=true",     "Delimiter=,",
                                                    "ImportScriptURL=", "SearchRadius=10000",
                                                    "RandomDelay=3",    "ProxyPort=80"};
        // Only the delimiter, import script and radius tags are found in upper case; rNoProxy and
        // eHost are not, so those two keep their defaults.
        QTest::newRow("tags in upper case")
            << QByteArray("<%%RNOPROXY%%>0<%%/RNOPROXY%%>\r\n<%%EHOST%%>h<%%/EHOST%%>\r\n"
                          "<%%EDELIMITER%%>;<%%/EDELIMITER%%>\r\n<%%EIMPORTSCRIPT%%>http://x/"
                          "<%%/EIMPORTSCRIPT%%>\r\n<%%ERADIUS%%>500<%%/ERADIUS%%>\r\n")
            << false
            << QStringList{"NoProxy=true", "ProxyHost=", "Delimiter=;", "ImportScriptURL=http://x/",
                           "SearchRadius=500"};
        // 1, -1, 17 and any case of "true" all read as true; 0 and "false" read as false.
        QTest::newRow("booleans 1, True, TRUE, 0, false")
            << QByteArray("<%%rNoProxy%%>0<%%/rNoProxy%%><%%rUseProxy%%>1<%%/rUseProxy%%>"
                          "<%%rAuthentification%%>True<%%/rAuthentification%%>"
                          "<%%rRandomProxy%%>TRUE<%%/rRandomProxy%%>"
                          "<%%cValidateZip%%>false<%%/cValidateZip%%>"
                          "<%%cValidateCity%%>-1<%%/cValidateCity%%>"
                          "<%%cValidateState%%>17<%%/cValidateState%%>")
            << false
            << QStringList{"NoProxy=false",       "UseProxy=true",     "ProxyAuthentication=true",
                           "UseRandomProxy=true", "ValidateZip=false", "ValidateCity=true",
                           "ValidateState=true"};
        // The key order of the reader is not the file's: rNoProxy, later in the file, is applied,
        // while eHost, earlier in the file, is not, and "yes" fails the read.
        QTest::newRow("yes ends the load at that key")
            << QByteArray("<%%eHost%%>h<%%/eHost%%>\r\n<%%rUseProxy%%>yes<%%/rUseProxy%%>\r\n"
                          "<%%rNoProxy%%>0<%%/rNoProxy%%>")
            << true << QStringList{"NoProxy=false", "UseProxy=false", "ProxyHost="};
        // An empty rNoProxy fails the read before any other key is applied, so eHost and eRadius
        // keep their defaults.
        QTest::newRow("an invalid rNoProxy leaves every default")
            << QByteArray("<%%rNoProxy%%><%%/rNoProxy%%>\r\n<%%eHost%%>h<%%/eHost%%>\r\n"
                          "<%%eRadius%%>5<%%/eRadius%%>")
            << true << QStringList{"NoProxy=true", "ProxyHost=", "SearchRadius=1000"};
        // The delimiter is applied before the bad boolean, while the import script and radius,
        // which come later, keep their defaults.
        QTest::newRow("an invalid cSubmitResults stops after the delimiter")
            << QByteArray("<%%eDelimiter%%>;<%%/eDelimiter%%>\r\n"
                          "<%%cSubmitResults%%>maybe<%%/cSubmitResults%%>\r\n"
                          "<%%eImportScript%%>http://x/<%%/eImportScript%%>\r\n"
                          "<%%eRadius%%>5<%%/eRadius%%>")
            << true
            << QStringList{"Delimiter=;", "ImportScriptURL=", "SearchRadius=1000",
                           "SubmitResultsEnabled=false"};
        // The bare key name inside eHost's value is enough to fail the boolean read, after
        // ProxyHost was set and before eRadius.
        QTest::newRow("a Boolean key only inside a value ends the load")
            << QByteArray("<%%eHost%%>cExtractEmails<%%/eHost%%>\r\n<%%eRadius%%>5<%%/eRadius%%>")
            << true << QStringList{"ProxyHost=cExtractEmails", "SearchRadius=1000"};
        // When the proxy list is present but eRandom is not, the delay reads as empty, unlike the
        // "3" an empty file gives.
        QTest::newRow("a proxy list without its delay empties the delay")
            << QByteArray("<%%eRandomProxies%%>a:1\r\nb:2\r\n<%%/eRandomProxies%%>\r\n") << false
            << QStringList{"RandomDelay=", "RandomProxyList=a:1|b:2"};
        // CR, LF and CRLF each split entries; a single trailing break adds nothing, but the blank
        // line before the closing tag adds one empty entry.
        QTest::newRow("proxy lines split at every kind of break")
            << QByteArray("<%%eRandomProxies%%>a:1\rb:2\nc:3\r\n\r\n<%%/eRandomProxies%%>") << false
            << QStringList{"RandomProxyList=a:1|b:2|c:3|"};
        QTest::newRow("values kept with their blanks")
            << QByteArray("<%%eDelimiter%%> ; <%%/eDelimiter%%><%%eHost%%> h <%%/eHost%%>") << false
            << QStringList{"Delimiter= ; ", "ProxyHost= h "};
        // Ordinary values keep their blanks, but a delimiter, import script or radius made only of
        // blanks is replaced by ",", an empty text or 10000.
        QTest::newRow("blank special values take their replacements")
            << QByteArray("<%%eDelimiter%%>  \t<%%/eDelimiter%%><%%eImportScript%%> "
                          "<%%/eImportScript%%><%%eRadius%%>\t<%%/eRadius%%>")
            << false << QStringList{"Delimiter=,", "ImportScriptURL=", "SearchRadius=10000"};
        // The value ends at the first closing tag of its own key, and the rest is ignored.
        QTest::newRow("a value holding its own closing tag is cut there")
            << QByteArray("<%%eHost%%>a<%%/eHost%%>b<%%/eHost%%>") << false
            << QStringList{"ProxyHost=a"};
        // Text outside tags is ignored, the first occurrence of a key wins, and a value may span
        // line breaks, as the host does here.
        QTest::newRow("tags in any order, on any line, first one counts")
            << QByteArray("junk <%%eRadius%%>42<%%/eRadius%%> <%%ePort%%>8080<%%/ePort%%>\r\n"
                          "<%%ePort%%>9<%%/ePort%%><%%eHost%%>h\r\n<%%/eHost%%>")
            << false << QStringList{"SearchRadius=42", "ProxyPort=8080", "ProxyHost=h\r\n"};
        // Tags nested inside another key's value are skipped, so the standalone eRadius and
        // cSubmitResults further on are the ones applied.
        QTest::newRow("a tag inside another value overrides nothing")
            << QByteArray("<%%eHost%%>x<%%eRadius%%>7<%%/eRadius%%><%%/eHost%%>\r\n"
                          "<%%eExportFields%%>Phone<%%cSubmitResults%%>-1<%%/cSubmitResults%%>"
                          "<%%/eExportFields%%>\r\n"
                          "<%%cSubmitResults%%>0<%%/cSubmitResults%%>\r\n"
                          "<%%eRadius%%>5<%%/eRadius%%>\r\n")
            << false
            << QStringList{"ProxyHost=x<%%eRadius%%>7<%%/eRadius%%>", "SearchRadius=5",
                           "ExportFields=Phone<%%cSubmitResults%%>-1<%%/cSubmitResults%%>",
                           "SubmitResultsEnabled=false"};
        // An opening tag with no closing tag gives an empty value, not the text after it and not
        // the default.
        QTest::newRow("a missing closing tag gives empty text")
            << QByteArray("<%%ePort%%>8080") << false << QStringList{"ProxyPort="};
        // Unclosed later occurrences do not replace values already read from closed pairs.
        QTest::newRow("a second tag left open keeps the first value")
            << QByteArray("<%%ePort%%>8080<%%/ePort%%>\r\n<%%eHost%%>h<%%/eHost%%>\r\n"
                          "<%%ePort%%>9\r\n<%%EHOST%%>")
            << false << QStringList{"ProxyPort=8080", "ProxyHost=h"};
        // Stray "<%%" fragments are not an error; both keys read as empty.
        QTest::newRow("open tags only") << QByteArray("<%%<%%eHost%%><%%<%%%%><%%ePort%%>") << false
                                        << QStringList{"ProxyHost=", "ProxyPort="};
        // A value without "enc1:" is taken as the plain password.
        QTest::newRow("a clear password of an older file is the password")
            << QByteArray("<%%ePassword%%>old secret<%%/ePassword%%>"
                          "<%%zepPassword%%>zep<%%/zepPassword%%>")
            << false << QStringList{"ProxyPassword=old secret", "zepPassword=zep"};
        // A file that is not valid UTF-8 is decoded from the code page.
        QTest::newRow("code page 1252")
            << QByteArray("<%%eHost%%>M\xFCnchen<%%/eHost%%>\r\n") << false
            << QStringList{QString::fromUtf8("ProxyHost=München")};
        const QString utf16 = "<%%ePort%%>9<%%/ePort%%>";
        // The FF FE mark makes the rest read as UTF-16LE.
        QTest::newRow("UTF-16 with its mark")
            << QByteArray("\xFF\xFE") +
                   QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)
            << false << QStringList{"ProxyPort=9"};
    }
    void readingRules() {
        QFETCH(QByteArray, file);
        QFETCH(bool, stops);
        QFETCH(QStringList, expected);
        std::optional<QString> error;
        const Settings s = loadText(file, &error);
        QCOMPARE(error.has_value(), stops);
        for (const QString& pair : expected) {
            // The name is the text before the first "="; rebuilding "name=value" from the loaded
            // settings makes a failure print both strings.
            const QString name = pair.section('=', 0, 0);
            QCOMPARE(name + "=" + field(s, name), pair);
        }
    }

    void passwordsAndProxyListAreNeverWrittenInClear() {
        writeSettingsFile(path(), everythingChanged(), m_protection);
        const QByteArray bytes = readBytes(path());
        // Neither password nor any proxy entry appears as plain text.
        QVERIFY(!bytes.contains("Proxy-Secret-9"));
        QVERIFY(!bytes.contains("Zep-Secret-7"));
        QVERIFY(!bytes.contains("10.0.0.1"));
        QVERIFY(!bytes.contains("user:pw"));
        for (const char* key : {"ePassword", "zepPassword", "eRandomProxies"}) {
            const QByteArray open = QByteArray("<%%") + key + "%%>";
            // The value runs from just after the opening tag up to the next "<%%/"; each must be
            // an "enc1:" form on one line, even for the multi-entry list.
            const qsizetype from = bytes.indexOf(open) + open.size();
            const QByteArray value = bytes.mid(from, bytes.indexOf("<%%/", from) - from);
            QVERIFY(value.startsWith("enc1:"));
            QVERIFY(!value.contains('\n'));
        }
    }

    // What the settings dialog takes is what the next start reads, a leading U+FEFF included;
    // a lone surrogate (which no UTF encodes) reads back as U+FFFD, as from every file writer.
    void protectedValuesReadBackAsSaved_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("readBack");
        const QString feff(QChar(0xFEFF));
        const QString fffd(QChar(0xFFFD));
        QTest::newRow("U+FEFF first") << feff + "secret" << feff + "secret";
        QTest::newRow("U+FEFF twice") << feff + feff << feff + feff;
        QTest::newRow("lone high surrogate") << "se" + QString(QChar(0xD800)) + "cret"
                                             << "se" + fffd + "cret";
        QTest::newRow("lone low surrogate first")
            << QString(QChar(0xDC00)) + "secret" << fffd + "secret";
    }
    void protectedValuesReadBackAsSaved() {
        QFETCH(QString, password);
        QFETCH(QString, readBack);
        Settings saved;
        saved.ProxyPassword = password;
        saved.zepPassword = password;
        // The proxy list entries carry the same characters, so the list's protection is checked
        // alongside the two passwords.
        saved.RandomProxyList = {"10.0.0.1:80:me:" + password, password};
        writeSettingsFile(path(), saved, m_protection);
        Settings loaded;
        QVERIFY(readSettingsFile(path(), loaded, m_protection).ok());
        QCOMPARE(loaded.ProxyPassword, readBack);
        QCOMPARE(loaded.zepPassword, readBack);
        QCOMPARE(loaded.RandomProxyList, (QStringList{"10.0.0.1:80:me:" + readBack, readBack}));
    }

    // A plain password read from the file is protected by the next save and still reads back as
    // the same text.
    void aClearPasswordIsWrittenProtectedAtTheNextSave() {
        Settings s = loadText("<%%ePassword%%>old secret<%%/ePassword%%>");
        QCOMPARE(s.ProxyPassword, QString("old secret"));
        writeSettingsFile(path(), s, m_protection);
        QVERIFY(!readBytes(path()).contains("old secret"));
        Settings again;
        QVERIFY(readSettingsFile(path(), again, m_protection).ok());
        QCOMPARE(again.ProxyPassword, QString("old secret"));
    }

    void aClearProxyListIsWrittenProtectedAtTheNextSave() {
        // The CRLF before the closing tag ends the single entry and adds no empty one.
        Settings s = loadText("<%%eRandomProxies%%>10.0.0.9:80:me:pw\r\n<%%/eRandomProxies%%>");
        QCOMPARE(s.RandomProxyList, QStringList{"10.0.0.9:80:me:pw"});
        writeSettingsFile(path(), s, m_protection);
        QVERIFY(!readBytes(path()).contains("me:pw"));
        Settings again;
        QVERIFY(readSettingsFile(path(), again, m_protection).ok());
        QCOMPARE(again.RandomProxyList, QStringList{"10.0.0.9:80:me:pw"});
    }

    void aValueHoldingTagsSurvivesTheNextLoad() {
        Settings saved = everythingChanged();
        // The values contain tag text, including a radius tag and a "yes" boolean that would fail
        // a read; the saved form must come back exactly, with no tag taken from it and no failure.
        saved.ProxyHost = "<%%eRadius%%>1<%%/eRadius%%><%%rNoProxy%%>yes<%%/rNoProxy%%>";
        saved.ExportFields = "<%%eDelimiter%%>|<%%/eDelimiter%%>";
        writeSettingsFile(path(), saved, m_protection);
        Settings loaded;
        QVERIFY(readSettingsFile(path(), loaded, m_protection).ok());
        QVERIFY(loaded == saved);
    }

    void theSettingsAndTheKeyFileAreReadableByTheUserOnly() {
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner |
                                                   QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                   QFileDevice::WriteUser;
        writeBytes(path(), "older file");
        // The existing file is first made readable by group and others; the save must leave it
        // owner-only all the same.
        QVERIFY(QFile::setPermissions(path(), QFile::permissions(path()) | QFileDevice::ReadOther |
                                                  QFileDevice::ReadGroup));
        writeSettingsFile(path(), everythingChanged(), m_protection);
        QCOMPARE(QFile::permissions(path()), ownerOnly);
        QCOMPARE(QFile::permissions(m_protection.keyFile()), ownerOnly);
    }

    // The file is read with another key file, as another user's would be.
    void aFileCopiedToAnotherUserYieldsNoPassword() {
        writeSettingsFile(path(), everythingChanged(), m_protection);
        QTemporaryDir other;
        QVERIFY(QFile::copy(path(), other.filePath("settings.dat")));
        DataProtection otherUser(other.filePath("config/protection.key"), "machine-1");
        // Protecting something first creates that user's own key, so the read meets a key that
        // does not match rather than no key.
        QVERIFY(otherUser.protect("their own")); // that user has a key of their own
        Settings s;
        // Unreadable protected values still give ok(); only those fields come out empty.
        QVERIFY(readSettingsFile(other.filePath("settings.dat"), s, otherUser).ok());
        QCOMPARE(s.ProxyPassword, QString());
        QCOMPARE(s.zepPassword, QString());
        QCOMPARE(s.ProxyUserName, QString("proxy user")); // the rest still reads
        QCOMPARE(s.SearchRadius, QString("2500"));
    }

    // What cannot be opened here is kept in its stored form and written back, until the
    // setting is given a value of its own.
    void unreadableProtectedValuesAreKeptUntilReplaced() {
        writeSettingsFile(path(), everythingChanged(), m_protection);
        const QByteArray original = readBytes(path());
        // The same key file under another machine name cannot open the stored values.
        DataProtection otherMachine(m_protection.keyFile(), "machine-2");
        StoredSecrets unreadable;
        Settings s;
        QVERIFY(readSettingsFile(path(), s, otherMachine, &unreadable).ok());
        // The three protected tags whose values could not be opened are recorded under their tag
        // names.
        QCOMPARE(unreadable.keys(), (QStringList{"ePassword", "eRandomProxies", "zepPassword"}));
        QVERIFY(s.ProxyPassword.isEmpty() && s.zepPassword.isEmpty());
        QVERIFY(s.RandomProxyList.isEmpty());

        writeSettingsFile(path(), s, otherMachine, &unreadable);
        // With their stored forms kept, the save reproduces the earlier file byte for byte.
        QCOMPARE(readBytes(path()), original);

        s.zepPassword = "typed anew";
        // A newly typed zep password is protected on this machine and drops its kept form from
        // unreadable.
        writeSettingsFile(path(), s, otherMachine, &unreadable);
        QCOMPARE(unreadable.keys(), (QStringList{"ePassword", "eRandomProxies"}));
        Settings back; // on the machine that wrote them, the kept values still open
        // The first machine still opens the two kept values, but not the zep password protected on
        // machine-2, which only machine-2 can read.
        QVERIFY(readSettingsFile(path(), back, m_protection).ok());
        QCOMPARE(back.ProxyPassword, everythingChanged().ProxyPassword);
        QCOMPARE(back.RandomProxyList, everythingChanged().RandomProxyList);
        QCOMPARE(back.zepPassword, QString());
        QVERIFY(readSettingsFile(path(), back, otherMachine).ok());
        QCOMPARE(back.zepPassword, QString("typed anew"));
    }

    void aPasswordThatCannotBeProtectedStopsTheSave() {
        writeBytes(path(), "old");
        // A plain file named "blocked" means the key file under it cannot be created, so
        // protecting a value fails.
        writeBytes(m_dir.filePath("blocked"), "a file, not a folder");
        DataProtection broken(m_dir.filePath("blocked/protection.key"), "m");
        // The failed protection throws AppError before the file is touched, so "old" stays.
        QVERIFY_THROWS_EXCEPTION(AppError, writeSettingsFile(path(), everythingChanged(), broken));
        QCOMPARE(readBytes(path()), QByteArray("old"));
        Settings noPasswords = everythingChanged();
        noPasswords.ProxyPassword.clear();
        noPasswords.zepPassword.clear();
        noPasswords.RandomProxyList.clear();
        // With all three protected values empty, nothing needs the key, so the save succeeds even
        // with this DataProtection.
        writeSettingsFile(path(), noPasswords, broken); // nothing to protect, nothing to fail
        QVERIFY(readBytes(path()).contains("<%%ePassword%%><%%/ePassword%%>"));
    }
};

FERROVANE_TEST(SettingsFileTest)
#include "SettingsFileTest.moc"
