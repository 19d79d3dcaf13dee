#include "engine/ProxyChoice.h"

#include "common/Settings.h"
#include "common/Utilities.h"
#include "common/WholeNumber.h"

namespace ferrovane {

int proxyPortOf(const QString& text) {
    return ReadWholeNumber(text).value_or(80);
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
    if (pieces.size() < 2 || (pieces.at(0).isEmpty() && pieces.at(1).isEmpty()))
        return std::nullopt;
    ProxySettings proxy;
    proxy.host = pieces.at(0);
    proxy.port = proxyPortOf(pieces.at(1));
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

} // namespace ferrovane
