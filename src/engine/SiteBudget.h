#pragma once

#include "platform/HttpTypes.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

namespace ferrovane {

// The time one website may still take: its requests, its host lookups and the program's pauses
// between its tries (not the user's random wait), and what its names were found to stand for,
// so that each name is looked up once per website, a silent one included. Lifted, it counts
// nothing and knows no names.
class SiteBudget final {
public:
    static constexpr qint64 None = -1;

    // Milliseconds for the website now in hand, or None; forgets the names of the last one.
    void set(qint64 milliseconds);
    bool active() const { return m_left >= 0; }
    bool spent() const { return m_left == 0; }
    // Whether the budget ran out on the last request or lookup: the site's time is over,
    // whatever else that request might have met.
    bool lastCutByBudget() const { return m_lastCut; }

    // The deadline of one request: the configured one, or what is left when that is less.
    qint64 requestDeadline(qint64 configured) const;
    // Takes a request's time off. A request cut at what was left spends it all, also when a
    // coarse timer ended it a little early.
    void spendOnRequest(const HttpResult& page, qint64 deadline, qint64 configured, qint64 elapsed);
    // How long the pause after a failed try may be; that much is taken off.
    qint64 takePause(qint64 pause);
    // The longest a lookup may wait.
    int lookupWait(int limit) const;
    // Takes a lookup's time off; one that found nothing while the budget ran out cuts the site.
    void spendOnLookup(qint64 elapsed, bool found);

    std::optional<QList<QHostAddress>> knownAddresses(const QString& host) const;
    void rememberAddresses(const QString& host, const QList<QHostAddress>& addresses);

private:
    qint64 m_left = None;
    bool m_lastCut = false;
    QHash<QString, QList<QHostAddress>> m_addresses; // by lower-case name
};

} // namespace ferrovane
