#include "engine/ProxyChoice.h"

#include "common/Settings.h"
#include "common/WholeNumber.h"
#include "engine/RandomProxyDraw.h"

#include <QHostAddress>

namespace ferrovane {

namespace {

// The address inside "[...]" when it is an IPv6 address, as users write one before a port.
std::optional<QString> bracketedIPv6(QStringView text) {
    if (!text.startsWith(u'[') || !text.endsWith(u']'))
        return std::nullopt;
    const QString address = text.mid(1, text.size() - 2).trimmed().toString();
    if (QHostAddress(address).protocol() != QAbstractSocket::IPv6Protocol)
        return std::nullopt;
    return address;
}

} // namespace

ProxyMode proxyModeOf(const Settings& settings) {
    if (settings.UseRandomProxy)
        return ProxyMode::Random;
    return settings.UseProxy ? ProxyMode::Single : ProxyMode::None;
}

int proxyPortOf(const QString& text) {
    return readWholeNumber(text).value_or(80);
}

bool isUsableProxy(const ProxySettings& proxy) {
    return !proxy.host.isEmpty() && proxy.port >= 1 && proxy.port <= 65535;
}

ProxySettings singleProxy(const Settings& settings) {
    ProxySettings proxy;
    // Blanks typed around the host are no part of it. Qt takes an IPv6 proxy without its
    // brackets.
    const QString host = settings.ProxyHost.trimmed();
    proxy.host = bracketedIPv6(host).value_or(host);
    proxy.port = proxyPortOf(settings.ProxyPort);
    if (settings.ProxyAuthentication) {
        proxy.authenticate = true;
        proxy.userName = settings.ProxyUserName;
        proxy.password = settings.ProxyPassword;
    }
    return proxy;
}

std::optional<ProxySettings> proxyFromRandomLine(const QString& written) {
    // Read in place: a list of 100,000 lines is read whole after every change. Blanks around
    // the host and the port are no part of them; the user name and the password are taken as
    // written.
    QStringView line(written);
    while (!line.isEmpty() && line.front().isSpace())
        line = line.mid(1);
    // An IPv6 address is written in brackets, as in an address bar: its host ends at the first
    // ":" after the "]".
    const qsizetype colon =
        line.indexOf(u':', line.startsWith(u'[') ? qMax<qsizetype>(0, line.indexOf(u']')) : 0);
    if (colon < 0)
        return std::nullopt;
    ProxySettings proxy;
    const QStringView host = line.left(colon).trimmed();
    if (host.startsWith(u'[')) {
        std::optional<QString> address = bracketedIPv6(host);
        if (!address)
            return std::nullopt;
        proxy.host = std::move(*address);
    } else {
        proxy.host = host.toString();
    }
    // Port, user name, and the password: all that follows, ":" included.
    const QStringView rest = line.mid(colon + 1);
    const qsizetype portEnd = rest.indexOf(u':');
    proxy.port = proxyPortOf((portEnd < 0 ? rest : rest.left(portEnd)).toString());
    if (!isUsableProxy(proxy))
        return std::nullopt;
    const QStringView credentials = portEnd < 0 ? QStringView() : rest.mid(portEnd + 1);
    if (const qsizetype userEnd = credentials.indexOf(u':'); userEnd > 0) {
        proxy.authenticate = true;
        proxy.userName = credentials.left(userEnd).toString();
        proxy.password = credentials.mid(userEnd + 1).toString();
    }
    return proxy;
}

QString proxyAddressText(const ProxySettings& proxy) {
    const QString host = proxy.host.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + proxy.host + QLatin1Char(']')
                             : proxy.host;
    return host + QLatin1Char(':') + QString::number(proxy.port);
}

std::optional<ProxySettings> drawRandomProxy(const QStringList& lines,
                                             const RandomBelow& randomBelow) {
    const RandomProxyDraw::Draw draw = RandomProxyDraw().draw(lines, randomBelow);
    if (draw.outcome != RandomProxyDraw::Outcome::Drawn)
        return std::nullopt;
    return draw.proxy;
}

std::optional<ProxySettings> proxyForRequest(const Settings& settings,
                                             const RandomBelow& randomBelow) {
    switch (proxyModeOf(settings)) {
    case ProxyMode::None:
        return ProxySettings{};
    case ProxyMode::Single: {
        const ProxySettings proxy = singleProxy(settings);
        if (!isUsableProxy(proxy))
            return std::nullopt;
        return proxy;
    }
    case ProxyMode::Random:
        return drawRandomProxy(settings.RandomProxyList, randomBelow);
    }
    return std::nullopt;
}

QString noUsableProxyText(ProxyMode mode) {
    if (mode == ProxyMode::Random)
        return QStringLiteral("The random proxy list holds no usable proxy. Enter one proxy per "
                              "line as host:port or host:port:user:password.");
    return QStringLiteral("Please enter a valid proxy server address and port.");
}

} // namespace ferrovane
