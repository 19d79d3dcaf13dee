#pragma once

#include "fakes/FakeHttpServer.h"
#include "fakes/PlacesWorld.h"
#include "fakes/TestPki.h"

#include <QHash>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace ferrovane::fakes {

// One decoded form: its pairs in the order they came, names and values as the script's
// standard form decoding gives them.
using FakeForm = QList<std::pair<QString, QString>>;

// Decodes an application/x-www-form-urlencoded body: pairs split at "&" and "=", "+" as a
// blank, "%XX" as a byte, the bytes read as UTF-8.
FakeForm DecodeForm(const QByteArray& body);

// The outside services of a run, on 127.0.0.1: the key service, the geocoder and the places
// service over HTTPS (their certificates signed by a CA made at start, written to a PEM file
// the program is told to trust), business websites and the user's import script over HTTP.
// The geocoder and the places service answer from the world.
//
//   PlacesWorld world;
//   FakePlacesServices services(world);
//   QVERIFY(services.start());
//   services.applyEnvironment(); // before the window or the engine parts are made
//   world.addLocation(...); world.addPlace(...);
class FakePlacesServices final {
public:
    explicit FakePlacesServices(PlacesWorld& world);
    ~FakePlacesServices();
    FakePlacesServices(const FakePlacesServices&) = delete;
    FakePlacesServices& operator=(const FakePlacesServices&) = delete;

    bool start();

    // The FERROVANE_* variables that point the program at the stand-ins, and the CA file.
    QList<std::pair<QByteArray, QByteArray>> environment() const;
    // Sets them until the stand-ins end; then the values from before come back, so a later
    // test meets no address or CA file of stand-ins that are gone.
    void applyEnvironment();

    QString keyServiceUrl() const;
    QString geocoderHost() const;
    QString placesHost() const;
    QString caFile() const;
    QString importScriptUrl() const;

    // Serves a business website under http://127.0.0.1:<port>/<slug>/: the page "" is its
    // home page, other pages sit below it ("contact.html" at .../<slug>/contact.html), so
    // relative links reach them. "{site}" in a page stands for the site's address (ending in
    // "/"). Returns the site's address.
    QString addWebsite(const QString& slug, const QList<std::pair<QString, QByteArray>>& pages);
    QString websiteUrl(const QString& slug) const;

    // Every answer waits this long (the demo makes a run watchable with it).
    void setReplyDelay(int milliseconds) { m_replyDelay = milliseconds; }

    // What the stand-ins were asked.
    int detailsRequests(const QString& placeId) const { return m_detailsRequests.value(placeId); }
    int locationDetailsRequests() const { return m_locationDetailsRequests; }
    QStringList websiteRequests() const; // paths asked of the web server, in order
    QList<FakeForm> importedForms() const;
    void clearRecords();

    FakeHttpServer& keys() { return m_keys; }
    FakeHttpServer& geocoder() { return m_geocoder; }
    FakeHttpServer& places() { return m_places; }
    FakeHttpServer& web() { return m_web; }
    FakeHttpServer& importScript() { return m_importScript; }

    static const QString KeyServicePath;
    static const QString ImportScriptPath;

private:
    struct ReplacedVariable {
        QByteArray name;
        QByteArray ours;
        std::optional<QByteArray> before;
    };
    QList<ReplacedVariable> m_replaced;

    FakeResponse delayed(FakeResponse response) const;
    FakeResponse placesAnswer(const FakeRequest& request, int status, const QByteArray& json) const;
    FakeResponse answerGeocode(const FakeRequest& request) const;
    FakeResponse answerBrowse(const FakeRequest& request);
    FakeResponse answerDetails(const FakeRequest& request);
    bool credentialsMatch(const FakeRequest& request) const;

    PlacesWorld& m_world;
    std::unique_ptr<TestAuthority> m_ca;
    QTemporaryDir m_dir;
    FakeHttpServer m_keys;
    FakeHttpServer m_geocoder;
    FakeHttpServer m_places;
    FakeHttpServer m_web;
    FakeHttpServer m_importScript;
    int m_replyDelay = 0;
    int m_flow = 0;
    QHash<QString, int> m_detailsRequests;
    int m_locationDetailsRequests = 0;
};

} // namespace ferrovane::fakes
