/*
 * Tracks one website's remaining time in milliseconds, where -1 means no budget, and caches what
 * that site's host names resolved to. Callers ask for a limit before each step (requestDeadline,
 * takePause, lookupWait) and report the time spent afterwards (spendOnRequest, spendOnLookup). set
 * starts each website afresh.
 */
#include "engine/SiteBudget.h"

#include <algorithm>

namespace ferrovane {

void SiteBudget::set(qint64 milliseconds) {
    m_left = milliseconds;
    m_lastCut = false;
    m_addresses.clear();
}

qint64 SiteBudget::requestDeadline(qint64 configured) const {
    if (!active())
        return configured;
    // A spent budget still gives 1 ms rather than 0. With configured 30000 and 12000 left, the
    // deadline is 12000.
    const qint64 left = std::max<qint64>(1, m_left);
    return configured > 0 ? std::min(configured, left) : left;
}

void SiteBudget::spendOnRequest(const HttpResult& page, qint64 deadline, qint64 configured,
                                qint64 elapsed) {
    m_lastCut = false;
    if (!active())
        return;
    // A deadline that differs from the configured one came from the budget, so its passing ends
    // the site's time outright.
    if (page.failure == HttpFailure::DeadlinePassed && deadline != configured) {
        m_left = 0;
        m_lastCut = true;
    } else {
        m_left = std::max<qint64>(0, m_left - elapsed);
    }
}

qint64 SiteBudget::takePause(qint64 pause) {
    if (!active())
        return pause;
    // With 2000 ms left, a 5000 ms pause shrinks to 2000 and the budget reaches 0.
    pause = std::min(pause, m_left);
    m_left -= pause;
    return pause;
}

int SiteBudget::lookupWait(int limit) const {
    return active() ? int(std::min<qint64>(limit, m_left)) : limit;
}

void SiteBudget::spendOnLookup(qint64 elapsed, bool found) {
    if (!active())
        return;
    m_left = std::max<qint64>(0, m_left - elapsed);
    // A name server still silent when the budget ran out: the site's time is over, as when a
    // request is cut.
    if (!found && m_left == 0)
        m_lastCut = true;
}

std::optional<QList<QHostAddress>> SiteBudget::knownAddresses(const QString& host) const {
    const auto known = m_addresses.constFind(host.toLower());
    if (known == m_addresses.cend())
        return std::nullopt;
    return *known;
}

void SiteBudget::rememberAddresses(const QString& host, const QList<QHostAddress>& addresses) {
    if (active())
        m_addresses.insert(host.toLower(), addresses);
}

} // namespace ferrovane
