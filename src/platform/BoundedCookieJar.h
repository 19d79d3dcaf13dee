#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace ferrovane {

// A cookie store that keeps at most a number of cookies: a client that lives as long as the
// program visits thousands of websites, and each may set cookies of its own. Past the maximum,
// expired cookies go first, then the ones set longest ago.
class BoundedCookieJar final : public QNetworkCookieJar {
public:
    static constexpr qsizetype DefaultMaximum = 3000;

    explicit BoundedCookieJar(qsizetype maximum = DefaultMaximum);

    bool insertCookie(const QNetworkCookie& cookie) override;
    qsizetype count() const { return allCookies().size(); }

private:
    qsizetype m_maximum;
};

} // namespace ferrovane
