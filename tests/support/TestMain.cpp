#include "support/TestMain.h"

#include "common/Config.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>
#include <string>

namespace ferrovane::test {

namespace {

std::map<std::string, TestFactory>& registry() {
    static std::map<std::string, TestFactory> tests;
    return tests;
}

QString& homeFolder() {
    static QString folder;
    return folder;
}

// Every test runs offscreen, in a home of its own, with no proxy taken from the environment.
void prepareEnvironment(const QString& home) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.toLocal8Bit());
    const QDir root(home);
    const auto setDir = [&](const char* variable, const QString& sub) {
        root.mkpath(sub);
        qputenv(variable, root.filePath(sub).toLocal8Bit());
    };
    setDir("XDG_DATA_HOME", QStringLiteral(".local/share"));
    setDir("XDG_CONFIG_HOME", QStringLiteral(".config"));
    setDir("XDG_CACHE_HOME", QStringLiteral(".cache"));
    setDir("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setDir("XDG_DOCUMENTS_DIR", QStringLiteral("Documents"));
    // Every outside address points at a closed port on loopback, so no request of a test can
    // leave 127.0.0.1; a test that needs a service starts a stand-in and points the address at
    // it.
    using config::Setting;
    const QString closed = QStringLiteral("127.0.0.1:9");
    const std::pair<Setting, QString> addresses[] = {
        {Setting::KeyServiceUrl, "http://" + closed + "/getkeys.php"},
        {Setting::GeocoderHost, closed},
        {Setting::PlacesHost, closed},
        {Setting::UpdateUrl, "http://" + closed + "/updates/"},
        {Setting::HelpUrl, "http://" + closed + "/tutorial.php"},
        {Setting::MakeMoneyUrl, "http://" + closed + "/affiliates"},
        {Setting::PrivacyUrl, "http://" + closed + "/privacy.php"},
        {Setting::CollectionServiceUrl, "https://" + closed + "/"},
        {Setting::MapServiceHost, closed},
    };
    for (const auto& [setting, address] : addresses)
        qputenv(config::envName(setting), address.toUtf8());
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                              "ALL_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(proxy);
}

} // namespace

bool registerTest(const char* name, TestFactory factory) {
    registry().emplace(name, std::move(factory));
    return true;
}

QString testHome() {
    return homeFolder();
}

} // namespace ferrovane::test

int main(int argc, char* argv[]) {
    using namespace ferrovane::test;
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home folder\n");
        return 2;
    }
    homeFolder() = home.path();
    prepareEnvironment(home.path());

    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    // The first argument, when it names a registered class, selects that class; the rest go
    // to Qt Test (function names, -v2, ...).
    QStringList arguments = app.arguments();
    std::string only;
    if (arguments.size() > 1 && registry().count(arguments.at(1).toStdString()) != 0) {
        only = arguments.at(1).toStdString();
        arguments.removeAt(1);
    }
    int failures = 0;
    for (const auto& [name, factory] : registry()) {
        if (!only.empty() && name != only)
            continue;
        std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), arguments);
    }
    return failures == 0 ? 0 : 1;
}
