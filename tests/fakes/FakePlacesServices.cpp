/*
 * Stands in for the key service, the geocoder, the places service, business websites and an import
 * script, each on its own loopback FakeHttpServer, with answers built from the shared PlacesWorld.
 * start() makes a fresh CA, gives the three HTTPS servers certificates from it, installs every
 * route and then starts listening; applyEnvironment() afterwards points the program at them and
 * the destructor undoes that. Every reply goes through delayed(), so setReplyDelay() affects every
 * answer built after it is called. The records kept here (details counters) and the servers'
 * exchanges are reset together by clearRecords().
 */
#include "fakes/FakePlacesServices.h"

#include "common/Config.h"
#include "fakes/PlacesReplies.h"

#include <QUrlQuery>

namespace ferrovane::fakes {

const QString FakePlacesServices::KeyServicePath = "/getkeys.php";
const QString FakePlacesServices::ImportScriptPath = "/import.php";

namespace {

const QByteArray JsonType = "application/json;charset=utf-8";
const QByteArray ScriptType = "application/javascript;charset=utf-8";

// '+' becomes a blank before percent-decoding, so an encoded plus still comes out as '+':
// "a+b%2Bc" gives "a b+c".
QByteArray percentDecoded(const QByteArray& text) {
    QByteArray plus = text;
    plus.replace('+', ' ');
    return QByteArray::fromPercentEncoding(plus);
}

// Replies echo the host the client actually used, so links inside them lead back to this server;
// without a Host header the loopback address and the server's port are used.
QString hostOf(const FakeRequest& request, const FakeHttpServer& server) {
    const QByteArray host = request.header("Host");
    return host.isEmpty() ? QString("127.0.0.1:%1").arg(server.port()) : QString::fromLatin1(host);
}

// Query items of the part of the target after "?", decoded the way a web server does.
QString queryValue(const FakeRequest& request, const QString& name) {
    return request.query().queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

// Empty pairs, as from "a=1&&b=2" or a trailing "&", are skipped. A pair without "=" gives an
// empty value, and only the first "=" splits, so "k=a=b" gives name "k" and value "a=b".
FakeForm DecodeForm(const QByteArray& body) {
    FakeForm form;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        form.append(
            {QString::fromUtf8(percentDecoded(name)), QString::fromUtf8(percentDecoded(value))});
    }
    return form;
}

FakePlacesServices::FakePlacesServices(PlacesWorld& world)
    : m_world(world) {}

// Only variables that still hold the value set here are restored; one that was changed since is
// left as it is. A variable that was absent before is unset again.
FakePlacesServices::~FakePlacesServices() {
    for (const ReplacedVariable& variable : m_replaced) {
        if (qgetenv(variable.name.constData()) != variable.ours)
            continue; // set again since, by a test or by other stand-ins
        if (variable.before)
            qputenv(variable.name.constData(), *variable.before);
        else
            qunsetenv(variable.name.constData());
    }
}

// The places service wraps its JSON in the callback that the query names.
FakeResponse FakePlacesServices::placesAnswer(const FakeRequest& request, int status,
                                              const QByteArray& json) const {
    const QString callback = queryValue(request, "callback");
    FakeResponse response =
        FakeResponse::ok(WithCallback(json, callback), callback.isEmpty() ? JsonType : ScriptType);
    // Overrides the 200 that ok() sets, so error replies keep the callback wrapping and content
    // type.
    response.status = status;
    return delayed(response);
}

FakeResponse FakePlacesServices::delayed(FakeResponse response) const {
    // Replaces any delay already in the response; m_replyDelay is read when each answer is built.
    response.delayMs = m_replyDelay;
    return response;
}

bool FakePlacesServices::start() {
    // A new CA is made on every start; its certificate is written into the temporary directory so
    // the program can be told to trust it.
    m_ca = std::make_unique<TestAuthority>("Ferrovane Stand-in CA");
    // Fails before any route or listening if the CA, the temporary directory or the PEM file
    // cannot be made.
    if (!m_ca->isValid() || !m_dir.isValid() || !m_ca->writeCertificate(caFile()))
        return false;
    // Only these three servers get TLS, and useTls() must precede their start(); the website and
    // import script servers stay plain HTTP.
    for (FakeHttpServer* server : {&m_keys, &m_geocoder, &m_places})
        server->useTls(m_ca->issue({"IP:127.0.0.1", "DNS:localhost"}));

    m_keys.route(KeyServicePath, [this](const FakeRequest&) {
        return delayed(FakeResponse::ok((m_world.appId + "," + m_world.appCode + "\r\n").toUtf8(),
                                        "text/html; charset=UTF-8"));
    });
    m_geocoder.route("/6.2/geocode.json",
                     [this](const FakeRequest& request) { return answerGeocode(request); });
    m_places.routePrefix("/places/v1/browse",
                         [this](const FakeRequest& request) { return answerBrowse(request); });
    m_places.routePrefix("/places/v1/places/",
                         [this](const FakeRequest& request) { return answerDetails(request); });
    m_importScript.route(ImportScriptPath, [this](const FakeRequest&) {
        return delayed(FakeResponse::ok("<html><body>Record received</body></html>"));
    });
    // Stops at the first server that cannot listen, so the later ones are then not started.
    return m_keys.start() && m_geocoder.start() && m_places.start() && m_web.start() &&
           m_importScript.start();
}

QString FakePlacesServices::keyServiceUrl() const {
    // The query is part of the URL handed out, but routing ignores it, so the key route still
    // matches.
    return m_keys.url(KeyServicePath + "?product=Ferrovane&version=4.21");
}

QString FakePlacesServices::geocoderHost() const {
    return QString("127.0.0.1:%1").arg(m_geocoder.port());
}

QString FakePlacesServices::placesHost() const {
    return QString("127.0.0.1:%1").arg(m_places.port());
}

QString FakePlacesServices::caFile() const {
    return m_dir.filePath("stand-in-ca.pem");
}

QString FakePlacesServices::importScriptUrl() const {
    return m_importScript.url(ImportScriptPath);
}

QList<std::pair<QByteArray, QByteArray>> FakePlacesServices::environment() const {
    using config::Setting;
    return {
        {config::envName(Setting::KeyServiceUrl), keyServiceUrl().toUtf8()},
        {config::envName(Setting::GeocoderHost), geocoderHost().toUtf8()},
        {config::envName(Setting::PlacesHost), placesHost().toUtf8()},
        {config::envName(Setting::ExtraCaCertificates), caFile().toUtf8()},
    };
}

void FakePlacesServices::applyEnvironment() {
    for (const auto& [name, value] : environment()) {
        if (qgetenv(name.constData()) == value)
            continue;
        // The earlier value, or its absence, is saved before overwriting so the destructor can put
        // it back. Variables that already hold our value are skipped and recorded nowhere.
        std::optional<QByteArray> before;
        if (qEnvironmentVariableIsSet(name.constData()))
            before = qgetenv(name.constData());
        m_replaced.append({name, value, before});
        qputenv(name.constData(), value);
    }
}

// A site's address is its folder, so its pages' relative links resolve into it as a browser
// resolves them.
QString FakePlacesServices::websiteUrl(const QString& slug) const {
    return m_web.url("/" + slug + "/");
}

QString FakePlacesServices::addWebsite(const QString& slug,
                                       const QList<std::pair<QString, QByteArray>>& pages) {
    const QString site = websiteUrl(slug);
    for (const auto& [page, html] : pages) {
        QByteArray body = html;
        body.replace("{site}", site.toUtf8());
        const QString path = "/" + slug + "/" + page;
        // The body, with "{site}" already filled in, is captured by value, so the caller's list
        // need not outlive the call.
        m_web.route(path, [this, body](const FakeRequest&) {
            return delayed(FakeResponse::ok(body, "text/html; charset=utf-8"));
        });
    }
    return site;
}

QStringList FakePlacesServices::websiteRequests() const {
    QStringList paths;
    for (const FakeExchange& exchange : m_web.exchanges())
        paths << exchange.request.path();
    return paths;
}

QList<FakeForm> FakePlacesServices::importedForms() const {
    QList<FakeForm> forms;
    for (const FakeExchange& exchange : m_importScript.exchanges())
        if (exchange.request.method == "POST" && exchange.request.path() == ImportScriptPath)
            forms << DecodeForm(exchange.request.body);
    return forms;
}

void FakePlacesServices::clearRecords() {
    for (FakeHttpServer* server : {&m_keys, &m_geocoder, &m_places, &m_web, &m_importScript})
        server->clearRecords();
    m_detailsRequests.clear();
    // m_flow is not reset, so flow ids keep counting across clears.
    m_locationDetailsRequests = 0;
}

bool FakePlacesServices::credentialsMatch(const FakeRequest& request) const {
    return queryValue(request, "app_id") == m_world.appId &&
           queryValue(request, "app_code") == m_world.appCode;
}

FakeResponse FakePlacesServices::answerGeocode(const FakeRequest& request) const {
    if (!credentialsMatch(request)) {
        // Wrong credentials get a 401 whose body names the app_id that was sent; an unknown search
        // text instead gets a 200 with the no-match reply.
        FakeResponse refused =
            FakeResponse::ok(GeocoderCredentialsError(queryValue(request, "app_id")), JsonType);
        refused.status = 401;
        return delayed(refused);
    }
    const FakeLocation* location = m_world.locationByText(queryValue(request, "searchtext"));
    return delayed(FakeResponse::ok(
        location != nullptr ? GeocoderReply(*location) : GeocoderNoMatchReply(), JsonType));
}

FakeResponse FakePlacesServices::answerBrowse(const FakeRequest& request) {
    const auto answer = [&](int status, const QByteArray& json) {
        return placesAnswer(request, status, json);
    };
    if (!credentialsMatch(request))
        return answer(401, PlacesError(401, "Invalid app_id app_code combination"));

    BrowsePage page;
    page.host = hostOf(request, m_places);
    page.appId = m_world.appId;
    page.appCode = m_world.appCode;
    page.pageSize = m_world.pageSize;
    // A later page carries the search in the context part of its path.
    const QString path = request.path();
    const qsizetype context = path.indexOf(";context=");
    if (context >= 0) {
        // ";context=" is 9 characters, so everything after it is the encoded search state. Its
        // "size" replaces the world's page size; when it is missing toInt() gives 0 and the
        // request is refused as invalid paging.
        const QUrlQuery state(DecodeContext(path.mid(context + 9)));
        page.query = state.queryItemValue("q", QUrl::FullyDecoded);
        page.in = state.queryItemValue("in", QUrl::FullyDecoded);
        page.offset = state.queryItemValue("offset").toInt();
        page.pageSize = state.queryItemValue("size").toInt();
        page.flowId = state.queryItemValue("flow-id");
    } else {
        page.query = queryValue(request, "q");
        page.in = queryValue(request, "in");
        // A new flow id is made only for a first page, e.g. "00000001-flow" for the first search;
        // later pages carry theirs in the context.
        page.flowId = QString("%1-flow").arg(++m_flow, 8, 10, QChar('0'));
    }
    if (page.pageSize <= 0 || page.offset < 0)
        return answer(400, PlacesError(400, "Invalid paging"));
    // "in" must start with "lat,lon" before its first ';' and contain ";r=", as in
    // "52.5,13.4;r=1500".
    const QStringList centre = page.in.section(';', 0, 0).split(',');
    if (centre.size() != 2 || !page.in.contains(";r="))
        return answer(400, PlacesError(400, "Parameter 'in' is invalid"));
    const FakeLocation* location = m_world.locationByPosition(centre.at(0), centre.at(1));
    // A position that matches no location still gets a 200, with an empty list of places.
    const QStringList ids =
        location != nullptr ? m_world.placesFor(location->searchText, page.query) : QStringList();
    return answer(200, BrowseReply(page, m_world, ids, location));
}

FakeResponse FakePlacesServices::answerDetails(const FakeRequest& request) {
    const auto answer = [&](int status, const QByteArray& json) {
        return placesAnswer(request, status, json);
    };
    if (!credentialsMatch(request))
        return answer(401, PlacesError(401, "Invalid app_id app_code combination"));
    // The id is the path after the fixed prefix up to the first ';', so any ";context=..." part is
    // dropped.
    const QString id = request.path().mid(QString("/places/v1/places/").size()).section(';', 0, 0);
    if (id.startsWith("loc-")) {
        ++m_locationDetailsRequests;
        // "loc-" is 4 characters; the rest decodes to two name=value pairs split by ';', the first
        // giving the latitude and the second the longitude.
        const QString position = DecodeContext(id.mid(4));
        const QString latitude = position.section(';', 0, 0).section('=', 1);
        const QString longitude = position.section(';', 1, 1).section('=', 1);
        if (const FakeLocation* location = m_world.locationByPosition(latitude, longitude))
            return answer(200, LocationDetailsReply(*location, hostOf(request, m_places),
                                                    m_world.appId, m_world.appCode));
        return answer(404, PlacesError(404, "Place not found"));
    }
    // Counted before the lookup, so ids of unknown places are counted as well.
    ++m_detailsRequests[id];
    const FakePlace* place = m_world.place(id);
    if (place == nullptr)
        return answer(404, PlacesError(404, "Place not found"));
    return answer(200,
                  DetailsReply(*place, hostOf(request, m_places), m_world.appId, m_world.appCode));
}

} // namespace ferrovane::fakes
