#pragma once

#include "platform/HttpTypes.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace ferrovane {

struct Settings;

// A proxy port as the settings hold it: a whole number, 80 when the text is not one.
int proxyPortOf(const QString& text);

// The fixed proxy of the settings, with Basic credentials when ProxyAuthentication is set.
ProxySettings singleProxy(const Settings& settings);

// A line of the random proxy list: host:port or host:port:user:password, cut at ":". Usable
// when it has at least two pieces and a host or a port; credentials when it has at least four
// pieces and a user name (pieces after the fourth are ignored).
std::optional<ProxySettings> proxyFromRandomLine(const QString& line);

// randomBelow(n) gives a whole number from 0 to n - 1, each equally likely.
using RandomBelow = std::function<quint32(quint32 bound)>;

// Draws lines at random, none twice, skipping unusable ones; the first usable line's proxy,
// or nothing when no line is usable.
std::optional<ProxySettings> drawRandomProxy(const QStringList& lines,
                                             const RandomBelow& randomBelow);

} // namespace ferrovane
