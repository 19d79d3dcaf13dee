#pragma once

#include <QString>
#include <QUrl>

namespace ferrovane {

// Where a host lies, told from its name alone, without asking DNS: literal IPv4 and IPv6
// addresses (in any form QUrl accepts, "127.1" and "0x7f000001" included, IPv4-mapped IPv6
// classed by their IPv4 part), "localhost" and names under it, and the names that only the
// user's own network can resolve (a single label such as "router", and names under .local,
// .lan, .home.arpa, .internal, .intranet). Every other name counts as Public: it is not
// resolved, so a public name that DNS points at a private address is not caught here.
enum class HostKind {
    Public,
    Loopback,  // 127.0.0.0/8, 0.0.0.0/8, ::1, ::, localhost
    Private,   // 10/8, 172.16/12, 192.168/16, 100.64/10, fc00::/7, fec0::/10, local-only names
    LinkLocal, // 169.254/16, fe80::/10
};

HostKind classifyHost(const QString& host);

// Whether the harvester may follow a link from a page of `site` to `target`: a public target
// always; a loopback, private or link-local one only from a site of that same kind (the
// loopback test sites link among themselves), never from a public site.
bool mayFollowLink(const QUrl& site, const QUrl& target);

} // namespace ferrovane
