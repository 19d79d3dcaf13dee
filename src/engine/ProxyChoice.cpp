#include "engine/ProxyChoice.h"

#include "common/Settings.h"
#include "common/WholeNumber.h"

#include <QHostAddress>

namespace ferrovane {

namespace {

// The address inside "[...]" when it is an IPv6 address, as users write one before a port.
std::optional<QString> bracketedIPv6(const QString& text) {
    if (!text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return std::nullopt;
    const QString address = text.mid(1, text.size() - 2);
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
    // Qt takes an IPv6 proxy without its brackets.
    proxy.host = bracketedIPv6(settings.ProxyHost).value_or(settings.ProxyHost);
    proxy.port = proxyPortOf(settings.ProxyPort);
    if (settings.ProxyAuthentication) {
        proxy.authenticate = true;
        proxy.userName = settings.ProxyUserName;
        proxy.password = settings.ProxyPassword;
    }
    return proxy;
}

std::optional<ProxySettings> proxyFromRandomLine(const QString& line) {
    QString host;
    QString rest; // what follows the host's ":"
    if (line.startsWith(QLatin1Char('['))) {
        // An IPv6 address is written in brackets, as in an address bar.
        const qsizetype close = line.indexOf(QLatin1Char(']'));
        const std::optional<QString> address = bracketedIPv6(line.left(close + 1));
        if (close < 0 || !address || line.mid(close + 1, 1) != QStringLiteral(":"))
            return std::nullopt;
        host = *address;
        rest = line.mid(close + 2);
    } else {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return std::nullopt;
        host = line.left(colon);
        rest = line.mid(colon + 1);
    }
    // Port, user name, and the password: all that follows, ":" included.
    const QStringList pieces = rest.split(QLatin1Char(':'));
    ProxySettings proxy;
    proxy.host = host;
    proxy.port = proxyPortOf(pieces.at(0));
    if (!isUsableProxy(proxy))
        return std::nullopt;
    if (pieces.size() >= 3 && !pieces.at(1).isEmpty()) {
        proxy.authenticate = true;
        proxy.userName = pieces.at(1);
        proxy.password = rest.section(QLatin1Char(':'), 2);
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
    QList<qsizetype> left;
    left.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        left.append(i);
    while (!left.isEmpty()) {
        const qsizetype pick = qsizetype(randomBelow(quint32(left.size())) % quint32(left.size()));
        const qsizetype line = left.takeAt(pick);
        if (std::optional<ProxySettings> proxy = proxyFromRandomLine(lines.at(line)))
            return proxy;
    }
    return std::nullopt;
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
