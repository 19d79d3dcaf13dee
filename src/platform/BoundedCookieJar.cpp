#include "platform/BoundedCookieJar.h"

#include <QDateTime>
#include <QNetworkCookie>

#include <algorithm>

namespace ferrovane {

BoundedCookieJar::BoundedCookieJar(qsizetype maximum)
    : m_maximum(std::max<qsizetype>(1, maximum)) {}

bool BoundedCookieJar::insertCookie(const QNetworkCookie& cookie) {
    // The base class puts a new or replaced cookie at the end, so the front holds the cookies
    // set longest ago.
    if (!QNetworkCookieJar::insertCookie(cookie))
        return false;
    if (allCookies().size() <= m_maximum)
        return true;
    QList<QNetworkCookie> kept = allCookies();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    kept.removeIf([&now](const QNetworkCookie& c) {
        return !c.isSessionCookie() && c.expirationDate() < now;
    });
    if (kept.size() > m_maximum)
        kept.erase(kept.begin(), kept.begin() + (kept.size() - m_maximum));
    setAllCookies(kept);
    return true;
}

} // namespace ferrovane
