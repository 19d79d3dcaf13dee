/*
 * Sorts hosts into public, loopback, private and link-local kinds and applies the link rule with
 * them. classifyHost judges a name by its form, passing literal addresses to classifyAddress;
 * kindsOf looks up names that seem public and gathers the kinds of all their addresses as a bit
 * set, which mayFollowLink compares for target and site.
 */
#include "platform/LinkPolicy.h"

#include <QHostAddress>
#include <QStringList>

namespace ferrovane {

namespace {

HostKind classifyIPv4(quint32 a) {
    const auto in = [a](quint32 network, int bits) {
        return (a >> (32 - bits)) == (network >> (32 - bits));
    };
    if (in(0x7F000000, 8) || in(0x00000000, 8))
        return HostKind::Loopback; // 0.0.0.0 reaches this machine too
    if (in(0xA9FE0000, 16))
        return HostKind::LinkLocal;
    if (in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x64400000, 10))
        return HostKind::Private;
    return HostKind::Public;
}

} // namespace

HostKind classifyAddress(const QHostAddress& address) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return classifyIPv4(address.toIPv4Address());
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return classifyIPv4(v4);
    const Q_IPV6ADDR six = address.toIPv6Address();
    bool zero = true;
    for (int i = 0; i < 15; ++i)
        zero = zero && six[i] == 0;
    if (zero && (six[15] == 0 || six[15] == 1))
        return HostKind::Loopback; // :: and ::1
    if (six[0] == 0xFE && (six[1] & 0xC0) == 0x80)
        return HostKind::LinkLocal; // fe80::/10
    if ((six[0] & 0xFE) == 0xFC || (six[0] == 0xFE && (six[1] & 0xC0) == 0xC0))
        return HostKind::Private; // fc00::/7, fec0::/10
    return HostKind::Public;
}

HostKind classifyHost(const QString& rawHost) {
    QString host = rawHost.toLower();
    // Trailing dots and IPv6 brackets go first, so "localhost." and "[::1]" are classed like their
    // plain forms.
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty())
        return HostKind::Loopback; // no host: nothing outside this machine
    QHostAddress address;
    if (address.setAddress(host))
        return classifyAddress(address);
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return HostKind::Loopback;
    if (!host.contains(QLatin1Char('.')))
        return HostKind::Private; // a single label resolves only in the local network
    static const QStringList localSuffixes = {
        QStringLiteral(".local"), QStringLiteral(".lan"), QStringLiteral(".home.arpa"),
        QStringLiteral(".internal"), QStringLiteral(".intranet")};
    for (const QString& suffix : localSuffixes) {
        if (host.endsWith(suffix))
            return HostKind::Private;
    }
    return HostKind::Public;
}

namespace {

// The kinds of address a host stands for, one bit per HostKind.
using KindSet = unsigned;

constexpr KindSet bit(HostKind kind) {
    return 1u << unsigned(kind);
}

KindSet kindsOf(const QString& host, const HostAddressLookup& lookUp) {
    const HostKind byName = classifyHost(host);
    // Only names that look public are looked up; a local-looking name, or an empty resolver,
    // yields the kind of its form alone.
    if (byName != HostKind::Public || !lookUp)
        return bit(byName);
    // A literal public address needs no lookup; QUrl has already made any form of it plain.
    if (QHostAddress literal; literal.setAddress(host))
        return bit(HostKind::Public);
    KindSet kinds = 0;
    for (const QHostAddress& address : lookUp(host))
        kinds |= bit(classifyAddress(address));
    // An empty lookup leaves kinds at 0, which becomes Public so the set always has at least one
    // bit.
    return kinds == 0 ? bit(HostKind::Public) : kinds;
}

} // namespace

bool mayFollowLink(const QUrl& site, const QUrl& target, const HostAddressLookup& lookUp) {
    const KindSet to = kindsOf(target.host(), lookUp);
    // The target is checked first, so a purely public target never costs a lookup of the site.
    if (to == bit(HostKind::Public))
        return true;
    const KindSet from = kindsOf(site.host(), lookUp);
    if ((from & bit(HostKind::Public)) != 0)
        return false;
    // Every non-public kind of the target must also be a kind of the site: from a private site, a
    // target resolving to private and loopback addresses keeps the loopback bit and is refused.
    return (to & ~(from | bit(HostKind::Public))) == 0;
}

} // namespace ferrovane
