#include "engine/ProxyChoice.h"

#include "common/Settings.h"
#include "common/Utilities.h"
#include "common/WholeNumber.h"

namespace ferrovane {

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
    proxy.host = settings.ProxyHost;
    proxy.port = proxyPortOf(settings.ProxyPort);
    if (settings.ProxyAuthentication) {
        proxy.authenticate = true;
        proxy.userName = settings.ProxyUserName;
        proxy.password = settings.ProxyPassword;
    }
    return proxy;
}

std::optional<ProxySettings> proxyFromRandomLine(const QString& line) {
    const QStringList pieces = Split(line, QStringLiteral(":"));
    if (pieces.size() < 2)
        return std::nullopt;
    ProxySettings proxy;
    proxy.host = pieces.at(0);
    proxy.port = proxyPortOf(pieces.at(1));
    if (!isUsableProxy(proxy))
        return std::nullopt;
    if (pieces.size() >= 4 && !pieces.at(2).isEmpty()) {
        proxy.authenticate = true;
        proxy.userName = pieces.at(2);
        proxy.password = pieces.at(3);
    }
    return proxy;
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
