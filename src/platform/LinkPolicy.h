#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace ferrovane {

// Where a host lies, told from its name alone, without asking DNS: literal IPv4 and IPv6
// addresses (in any form QUrl accepts, "127.1" and "0x7f000001" included, IPv4-mapped IPv6
// classed by their IPv4 part), "localhost" and names under it, and the names that only the
// user's own network can resolve (a single label such as "router", and names under .local,
// .lan, .home.arpa, .internal, .intranet). Every other name counts as Public here; the link
// rule below looks such names up.
enum class HostKind {
    Public,
    Loopback,  // 127.0.0.0/8, 0.0.0.0/8, ::1, ::, localhost
    Private,   // 10/8, 172.16/12, 192.168/16, 100.64/10, fc00::/7, fec0::/10, local-only names
    LinkLocal, // 169.254/16, fe80::/10
};

HostKind classifyHost(const QString& host);
HostKind classifyAddress(const QHostAddress& address);

// The addresses a host name stands for now; empty when they are not known.
using HostAddressLookup = std::function<QList<QHostAddress>(const QString& host)>;

// Whether a link handed over by `site` (a page's link, a redirect, a website a service names)
// may be followed to `target`: a public target always; a loopback, private or link-local one
// only from a site of that same kind (the user's own services and the loopback test sites
// link among themselves), never from a public site. A name that is not local by its form is
// looked up, and counts by every address it has: one loopback address among public ones is
// enough to refuse it from a public site, and one public address makes a site public. A name
// whose addresses are not known counts as public.
bool mayFollowLink(const QUrl& site, const QUrl& target, const HostAddressLookup& lookUp);

} // namespace ferrovane
