#pragma once

#include "platform/HttpTypes.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace ferrovane {

struct Settings;

// How the requests of the download routine leave the machine. Random wins when the settings
// hold both proxy modes.
enum class ProxyMode { None, Single, Random };
ProxyMode proxyModeOf(const Settings& settings);

// A proxy port as the settings hold it: a whole number, 80 when the text is not one.
int proxyPortOf(const QString& text);

// Whether a proxy can be gone through: a host, and a port from 1 to 65535. A proxy without a
// host would be no proxy at all, and the request would go straight to the server.
bool isUsableProxy(const ProxySettings& proxy);

// The fixed proxy of the settings, with Basic credentials when ProxyAuthentication is set.
ProxySettings singleProxy(const Settings& settings);

// A line of the random proxy list: host:port or host:port:user:password, cut at ":"; an IPv6
// host is written in brackets ([::1]:8080). Usable when it has a host and a port piece and
// gives a usable proxy (a port that is not a number reads as 80); credentials when it has a
// user name and a password piece, the password being all that follows the third ":". Blanks
// before the line and around the host and the port are ignored; the user name and the password
// are taken as written.
std::optional<ProxySettings> proxyFromRandomLine(const QString& line);

// host:port as users write it, an IPv6 host in brackets.
QString proxyAddressText(const ProxySettings& proxy);

// randomBelow(n) gives a whole number from 0 to n - 1, each equally likely.
using RandomBelow = std::function<quint32(quint32 bound)>;

// One draw among the usable lines, each with the same chance; nothing when no line is usable.
// It reads the whole list: a run draws through a RandomProxyDraw, which reads it once.
std::optional<ProxySettings> drawRandomProxy(const QStringList& lines,
                                             const RandomBelow& randomBelow);

// The proxy one request of the download routine goes through: none in no-proxy mode (a
// ProxySettings that is not in use), the single proxy, or a fresh draw from the random list.
// Nothing when the mode asks for a proxy and none is usable: such a request is not sent.
std::optional<ProxySettings> proxyForRequest(const Settings& settings,
                                             const RandomBelow& randomBelow);

// What the user is told when proxyForRequest finds nothing for the mode.
QString noUsableProxyText(ProxyMode mode);

} // namespace ferrovane
